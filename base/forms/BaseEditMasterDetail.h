// TfBaseEditMasterDetail (unit uBaseEditMasterDetail): a card whose master sits on the pager of TfBaseEditMaster
// and whose lines (cdsDetail, and any further detail dataset) are shown in grids under it. The lines are loaded
// when the screen opens and whenever the master moves to another record; moving away from posted but unsaved line
// changes asks first (TfBaseEdit). Typing into a line puts the master into edit (or starts a new master when
// there is none); the user's rights per detail dataset (its index in pblUsedCDS, held in its Tag) are enforced,
// the user SYSADMIN being exempt. Deleting works on the grid in focus (its selected rows, else the current one),
// or on the master with a question. The detail grids keep footer aggregates that the user defines per column and
// that are stored in the user's screen settings; the grid in focus can be printed.
//
// TfBaseEditMasterDetPages (BaseEditMasterDetPages.h) shares the rights, state and delete logic.
#pragma once

#include "base/forms/BaseEditMaster.h"

class TAdvOfficePager;
class TStringList;

class STEMWERK_API TfBaseEditMasterDetail : public TfBaseEditMaster {
public:
    using TfBaseEditMaster::TfBaseEditMaster;
    ~TfBaseEditMasterDetail() override;

    CORVAN_DECLARED(TAdvOfficePager, pDetailHolder);
    CORVAN_DECLARED(TTabSheet, pDetailPanel);
    CORVAN_DECLARED(TwwDBGrid, dbgDetail);
    CORVAN_DECLARED(TDataSource, dsDetail);
    CORVAN_DECLARED(TIncClientDataSet, cdsDetail);
    CORVAN_DECLARED(TAction, acToggleMasterDetail);
    CORVAN_DECLARED(TAction, acChooseReasonsNotCalcVAT);
    CORVAN_DECLARED(TAction, acAggFunction);
    CORVAN_DECLARED(TAction, acRemoveFunc);
    CORVAN_DECLARED(TAction, acRemoveAllFunc);
    CORVAN_DECLARED(TAction, acPrintGrid);
    CORVAN_DECLARED(TAction, acAppendDetail);
    CORVAN_DECLARED(TMenuItem, miAppendDetail);
    CORVAN_DECLARED(TMenuItem, miPrintGrid);
    CORVAN_DECLARED(TMenuItem, miAggFunction);
    CORVAN_DECLARED(TMenuItem, miRemoveFunc);
    CORVAN_DECLARED(TMenuItem, miRemoveAllFunc);

    // The footer aggregates of the screen's grids: "<grid>_<field>=<expression>"; the dataset's aggregate that
    // computes an entry is named "agg<grid>_<field>".
    TStringList *slAggregates = nullptr;
    // Free for descendants.
    TStringList *s = nullptr;

    void FormCreate(TObject *Sender) override;
    void FormDestroy(TObject *Sender) override;
    void FormActivate(TObject *Sender) override;
    void acInsertRecordExecute(TObject *Sender) override;
    void acDeleteRecordExecute(TObject *Sender) override;

    virtual void dsDetailStateChange(TObject *Sender);
    virtual void cdsDetailAfterOpen(TDataSet *DataSet);
    virtual void cdsDetailAfterInsert(TDataSet *DataSet);
    virtual void cdsDetailAfterEdit(TDataSet *DataSet);
    virtual void cdsDetailAfterDelete(TDataSet *DataSet);
    virtual void cdsDetailAfterScroll(TDataSet *DataSet);
    virtual void cdsMasterBeforeInsert(TDataSet *DataSet);
    virtual void cdsMasterAfterInsert(TDataSet *DataSet);
    virtual void cdsMasterAfterScroll(TDataSet *DataSet);
    virtual void dbgDetailDblClick(TObject *Sender);
    virtual void dbgDetailMouseDown(TObject *Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    virtual void acToggleMasterDetailExecute(TObject *Sender);
    virtual void acChooseReasonsNotCalcVATExecute(TObject *Sender);
    virtual void acAggFunctionExecute(TObject *Sender);
    virtual void acRemoveFuncExecute(TObject *Sender);
    virtual void acRemoveAllFuncExecute(TObject *Sender);
    virtual void acPrintGridExecute(TObject *Sender);
    virtual void acAppendDetailExecute(TObject *Sender);

    // The grid the aggregate actions work on: dbgDetail here; screens with several grids answer the one in focus.
    virtual void GetActiveGrid(TwwDBGrid *&dbgAggregate);
    // Shows the grid's footer aggregates ("|-|" for a Null value).
    virtual void UpdateFooter(TwwDBGrid *dbgAggregate);

    // The root step, then the footers of the lines loaded.
    void acGetDetailsExecute(TObject *Sender) override;
    void GetFormSettings() override;
    void RefreshGrid() override;
    void InitGridColumns() override;
    void LoadOperationTemplateDataSets(const QString &TemplateId) override;
    void SaveOperationTemplateDataSets(const QString &TemplateId, bool OnlyLines) override;

protected:
    // The grid of the screen that shows DataSet (nullptr when none does).
    TwwDBGrid *gridOf(TDataSet *DataSet) const;
    // The footers follow a posted line.
    void detailAfterPost(TDataSet *DataSet);
    QList<TDataSetNotifyEvent> m_oldAfterPost;
};
