// The item journal (FormID 790): the lines of one batch of item journal lines (journal type 0) in the grid of the
// journal base, the batch chosen in the batch control above it (the batch list, FormID 810). A new line takes the
// batch and the batch's numbering series; lines are saved with the edit base's save and the whole batch is posted
// on the server (PostItemJournal) after the journal base's posting prologue. Lines shown from the archive of
// posted lines cannot be changed. Other journals of the same lines derive from it with their own journal type.
#pragma once

#include "inventory/StockvaneExport.h"
#include "base/formbases/BaseEditGridJournal.h"

class TField;

class STOCKVANE_API TfItemJournal : public TfBaseEditGridJournal {
public:
    using TfBaseEditGridJournal::TfBaseEditGridJournal;

    CORVAN_DECLARED(TMenuItem, miPostAndPrint);

    // The journal type of the screen's batches and of its posting; FormCreate sets it, descendants change it.
    int prtJournalType = 0;
    // The FormID whose print right the post-and-print checks.
    int prtPostFormId = 792;
    // The documents the last post-and-print created, kept for the print filter while it prints (Null otherwise).
    Variant prtPostedDocuments = Variant::Null();

    void FormCreate(TObject *Sender) override;
    void FormShow(TObject *Sender) override;
    void cdsMasterAfterInsert(TDataSet *DataSet) override;
    void acPostDocumentExecute(TObject *Sender) override;
    void acPostAndPrintDocumentExecute(TObject *Sender) override;
    virtual void dbcbBatchNameDropDown(TObject *Sender);
    virtual void acShowCardExecute(TObject *Sender);
    virtual void acItemRecordsExecute(TObject *Sender);

    // The line rules: Quantity and UnitAmount (DependantFieldAmountOnChange), Amount, QtyPerUnit and Item_Id, bound
    // where the lines have the field; they share the screen's pblInCalcField and round nothing.
    void AttachDynamicEvents(TDataSet *DS) override;
    virtual void DependantFieldAmountOnChange(TField *Sender);
    virtual void FieldAmountOnChange(TField *Sender);
    virtual void FielQtyPerUnitOnChange(TField *Sender);
    virtual void ItemOnChange(TField *Sender);

    Variant BuildTabFilter(Variant &Filter) override;
    Variant BuildRaveFilter(const QString &FilterKey, int Form_Id, const QString &Doc_Id) override;
    bool CheckDataModification(bool ForEdit, bool ForDelete, bool ForInsert) override;

    // The text of the posted documents of a posting's result (its last row is not read), empty when none.
    static QString PostedDocumentsText(const Variant &Created, const QString &Heading);

private:
    // Posts the batch on the server; true when the server posted it.
    bool postBatch(Variant &Created);
};
