// The physical inventory journal (FormID 641): the lines of one batch of journal type 2, each an item's book quantity
// in the user's business group (Qty_Calculated, read when the item is chosen), its counted quantity
// (Qty_Phys_Inventory, typed or scanned) and their difference (Quantity, counted - book), a positive (entry type 2)
// or negative (3) adjustment whose general business posting group comes from the batch by its sign. The batch total
// of the amounts shows below the grid. Posting (the journal base's prologue: finish right of 641, pending changes
// saved, the question) hands the batch to PostItemJournal with journal type 2; the posted documents print under 2530.
#pragma once

#include "inventory/StockvaneExport.h"
#include "base/formbases/BaseEditGridJournal.h"

class TEdit;
class TField;
class TGroupBox;

class STOCKVANE_API TfPhysInventoryJournal : public TfBaseEditGridJournal {
public:
    using TfBaseEditGridJournal::TfBaseEditGridJournal;

    CORVAN_DECLARED(TGroupBox, gbTotal);
    CORVAN_DECLARED(TEdit, edtTotalValue);
    CORVAN_DECLARED(TMenuItem, miPostAndPrintPhysInv);

    static constexpr int kJournalType = 2;
    // The documents the last post-and-print created, kept for the print filter while it prints (Null otherwise).
    Variant prtPostedDocuments = Variant::Null();

    void FormCreate(TObject *Sender) override;
    void FormShow(TObject *Sender) override;
    void cdsMasterAfterInsert(TDataSet *DataSet) override;
    void cdsMasterAfterOpen(TDataSet *DataSet) override;
    virtual void cdsMasterAfterPost(TDataSet *DataSet);
    virtual void cdsMasterAfterCancel(TDataSet *DataSet);
    void acPostDocumentExecute(TObject *Sender) override;
    void acPostAndPrintDocumentExecute(TObject *Sender) override;
    void acCancelExecute(TObject *Sender) override;
    void acDeleteRecordExecute(TObject *Sender) override;
    virtual void dbcbBatchNameDropDown(TObject *Sender);
    virtual void acShowCardExecute(TObject *Sender);
    virtual void acItemRecordsExecute(TObject *Sender);

    // The counting rules, bound where the lines have the field; they share the screen's pblInCalcField: each does
    // nothing while it is set, raises it for its work and lowers it before calling the next rule.
    void AttachDynamicEvents(TDataSet *DS) override;
    virtual void ItemOnChange(TField *Sender);
    virtual void QtyCalculatedOnChange(TField *Sender);
    virtual void QtyPhysInvertoryOnChange(TField *Sender);
    virtual void FieldQuantityOnChange(TField *Sender);
    virtual void FieldQtyPerUnitOnChange(TField *Sender);
    virtual void EntryTypeOnChange(TField *Sender);

    // The batch total (Agg_TotalAmount, the sum of the lines' amounts) into edtTotalValue.
    void UpdateAggControls();

    // A scanned code counts one more of its item (or the weight a weight label gives) into the counted quantity.
    void BarcodeCallBack(const QString &Barcode, double Quantity, int CodeType) override;

    Variant BuildTabFilter(Variant &Filter) override;
    Variant BuildRaveFilter(const QString &FilterKey, int Form_Id, const QString &Doc_Id) override;

    // The book quantity of the item in the session's business group (0 when it has none).
    double BookQuantity(const QString &Item);

private:
    bool postBatch(Variant &Created);
};
