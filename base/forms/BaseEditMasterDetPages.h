// TfBaseEditMasterDetPages (unit uBaseEditMasterDetPages): a card whose detail grid sits on the page TabSheet1
// ("Служебна информация ") of the information pager pcTabInformation under the master. It shares the rights,
// state and delete logic of TfBaseEditMasterDetail (BaseEditMasterDetail.h); it has no footer aggregates, grid
// printing or grid clicks, and a missing update right refuses a line edit also while a field change is written.
#pragma once

#include "base/forms/BaseEditMaster.h"

class TPageControl;

class STEMWERK_API TfBaseEditMasterDetPages : public TfBaseEditMaster {
public:
    using TfBaseEditMaster::TfBaseEditMaster;

    CORVAN_DECLARED(TPanel, pDetailHolder);
    CORVAN_DECLARED(TPanel, pDetailPanel);
    CORVAN_DECLARED(TPageControl, pcTabInformation);
    CORVAN_DECLARED(TTabSheet, TabSheet1);
    CORVAN_DECLARED(TwwDBGrid, dbgDetail);
    CORVAN_DECLARED(TDataSource, dsDetail);
    CORVAN_DECLARED(TIncClientDataSet, cdsDetail);
    CORVAN_DECLARED(TAction, acToggleMasterDetail);
    CORVAN_DECLARED(TAction, acChooseReasonsNotCalcVAT);

    void acInsertRecordExecute(TObject *Sender) override;
    void acDeleteRecordExecute(TObject *Sender) override;
    virtual void dsDetailStateChange(TObject *Sender);
    virtual void cdsMasterAfterScroll(TDataSet *DataSet);
    virtual void cdsDetailAfterOpen(TDataSet *DataSet);
    virtual void cdsDetailAfterEdit(TDataSet *DataSet);
    virtual void cdsDetailAfterInsert(TDataSet *DataSet);
    virtual void cdsDetailAfterDelete(TDataSet *DataSet);
    virtual void acToggleMasterDetailExecute(TObject *Sender);
    virtual void acChooseReasonsNotCalcVATExecute(TObject *Sender);

    // The TfBaseEditMaster step, then acReCalcDocument is always enabled.
    void CustomUpdateActionState() override;
    void InitGridColumns() override;
    // Operation templates: the master and cdsDetail only.
    void LoadOperationTemplateDataSets(const QString &TemplateId) override;
    void SaveOperationTemplateDataSets(const QString &TemplateId, bool OnlyLines) override;
};
