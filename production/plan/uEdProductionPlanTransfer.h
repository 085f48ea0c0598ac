// The transfer of a production plan line's components (FormID 12030, opened from the plan, 3790, on its current
// line): the plan line, the components its recipe needs for its quantity ("Суровини") and, for the current
// component, the stores other than the session's that hold it, with their free quantity ("Наличности"); the user
// types the quantities to move (QtyToTransfer) and "Генериране на трансфер" writes them under one generation id and
// has the server make the inventory's unposted transfers of them into the session's store
// (usp_CreateTransferFromPlan, which checks the free quantity again and leaves nothing of a refused generation).
// Lines are neither added nor deleted here; the save numbers a plan line without a number from the purchases
// setup's series and needs its contragent.
#pragma once

#include "base/forms/BaseEditMasterDetail.h"
class TAdvPanel;
class TAdvGlowButton;
#include "production/FabricoExport.h"

class FABRICO_API TfEdProductionPlanTransfer : public TfBaseEditMasterDetail {
public:
    using TfBaseEditMasterDetail::TfBaseEditMasterDetail;
    ~TfEdProductionPlanTransfer() override;

    CORVAN_DECLARED(TIncClientDataSet, cdsDetailRelation);
    CORVAN_DECLARED(TDataSource, dsDetailRelation);
    CORVAN_DECLARED(TwwDBGrid, dbgDetailRelation);
    CORVAN_DECLARED(TAdvPanel, pDetailRelation);
    CORVAN_DECLARED(TAction, acGenTransfer);
    CORVAN_DECLARED(TAction, acLoadLineDetail);
    CORVAN_DECLARED(TAdvGlowButton, btnGenTransfer);

    TModalResult DoShowForm(int Form_Id, const TShowOption &ShowOption, const Variant &Filter,
                            const Variant &RestrictFilter, TSelectionList &SelectedRecords,
                            const TDefaultValues &DefValues, const Variant &Params) override;
    void FormShow(TObject *Sender) override;
    void FormClose(TObject *Sender, TCloseAction &Action) override;
    void acRefreshExecute(TObject *Sender) override;
    void acSaveExecute(TObject *Sender) override;
    void cdsDetailAfterScroll(TDataSet *DataSet) override;
    void CustomUpdateActionState() override;
    bool CheckDataModification(bool ForEdit, bool ForDelete, bool ForInsert) override { return ForEdit; }
    virtual void cdsDetailRelationAfterOpen(TDataSet *DataSet);
    virtual void acLoadLineDetailExecute(TObject *Sender);
    virtual void acGenTransferExecute(TObject *Sender);
};
