// The accounting journal (FormID 2040) and the currency revaluation journal (808): general journal lines
// (G_LJournalLine) of the batches of journal type 4 in the grid of the journal base, posted on the server by
// PostPayJournal (which refuses a posting date in the closed period).
//
// Accounting journal: a line moves an amount between an account and a balancing account. The amount in the line's
// currency and in local currency follow each other by the line's rate; the debit or credit column follows the
// amount's sign, or, when the local amount is typed, the kinds of account; a typed debit or credit sets the amount;
// a change of currency keeps the local value; a payment term gives the due date; a customer or vendor may not stand
// on both sides.
// Revaluation journal: the same lines carrying only local-currency differences: the amount and the rate stay 0,
// the local amount, debit and credit are kept as typed; the total of the local amounts is shown under the grid.
#pragma once

#include "accounting/LedgeronExport.h"
#include "base/formbases/BaseEditGridJournal.h"

class TAction;
class TEdit;
class TGroupBox;

class LEDGERON_API TfAccountingJournal : public TfBaseEditGridJournal {
public:
    using TfBaseEditGridJournal::TfBaseEditGridJournal;

    CORVAN_DECLARED(TMenuItem, miPostAndPrint);

    void FormCreate(TObject *Sender) override;
    void FormShow(TObject *Sender) override;
    void GetFormSettings() override;
    Variant BuildTabFilter(Variant &Filter) override;
    virtual void dbcbBatchNameDropDown(TObject *Sender);
    void cdsMasterAfterInsert(TDataSet *DataSet) override;
    void AttachDynamicEvents(TDataSet *DS) override;

    // Field handlers (bound by AttachDynamicEvents when the field exists).
    virtual void FieldAmountOnChange(TField *Sender);
    virtual void FieldAmountLCYOnChange(TField *Sender);
    virtual void FieldDebitAmountOnChange(TField *Sender);
    virtual void FieldCreditAmountOnChange(TField *Sender);
    virtual void CurrencyOnChange(TField *Sender);
    virtual void FieldPayTermOnChange(TField *Sender);
    virtual void FieldAccountTypeOnValidate(TField *Sender);
    virtual void FieldBalAccountTypeOnValidate(TField *Sender);

    void acPostDocumentExecute(TObject *Sender) override;
    void acPostAndPrintDocumentExecute(TObject *Sender) override;
    Variant BuildRaveFilter(const QString &FilterKey, int Form_Id, const QString &Doc_Id) override;

    // The FormID of the posted journal whose print right the post-and-print checks.
    int pblPostForm_id = 2100;

protected:
    // The documents the post-and-print in progress created (Null at all other times).
    Variant prtPostedDocuments = Variant::Null();
    // The common steps of posting after the base's prologue; true when the server posted the batch.
    bool postBatch(bool Print);
    // Called after a posting the server made and after the lines changed.
    virtual void LinesChanged() {}
};

class LEDGERON_API TfCurrRevaluationJournal : public TfAccountingJournal {
public:
    using TfAccountingJournal::TfAccountingJournal;

    CORVAN_DECLARED(TGroupBox, gbxBottomInfo);
    CORVAN_DECLARED(TEdit, edtTotalValue);

    void FormShow(TObject *Sender) override;
    Variant BuildTabFilter(Variant &Filter) override;
    void AttachDynamicEvents(TDataSet *DS) override;
    void cdsMasterAfterOpen(TDataSet *DataSet) override;
    virtual void cdsMasterAfterPost(TDataSet *DataSet);
    void acDeleteRecordExecute(TObject *Sender) override;

    void FieldAmountOnChange(TField *Sender) override;
    void FieldAmountLCYOnChange(TField *Sender) override;
    void FieldDebitAmountOnChange(TField *) override {}
    void FieldCreditAmountOnChange(TField *) override {}
    void CurrencyOnChange(TField *Sender) override;

    // Shows the total of the local amounts (the aggregate Agg_TotalAmount) in edtTotalValue.
    void UpdateAggControls();

protected:
    void LinesChanged() override { UpdateAggControls(); }
};
