// The payment journal (unit uPaymentJournal): the lines of one batch of payment journal lines (G_LJournalLine) in
// the grid of the journal base. FormID 830 takes cash receipts from customers (journal type 1, the customer on the
// balancing side, posted lines on 960), 1040 pays invoices of vendors (journal type 0, the vendor on the account
// side, posted lines on 1100); under 960 and 1100 the lines are read only.
//
// A line's amount in its currency and in local currency follow each other by the line's rate; the debit or credit
// side follows the amount's sign; a currency's rate is read on the document's date; a payment term gives the due
// date; a contragent may not stand on both sides. The batch's total (local currency) is shown under the grid.
// Lines are filled from the open entries of the line's contragent (Ctrl+G: the payment generation screen, 980 or
// 982) or from an operation template ("Функции"). Posting checks the cashier rule, lines without amount and documents paid above their open amount, posts the
// batch on the server (PostPayJournal), shows the cash dialog for lines settled in cash and, on 830, prints the
// fiscal receipts of the cash receipts and reports them to the server.
#pragma once

#include "base/formbases/BaseEditLinesJournal.h"

class TAction;
class TEdit;
class TGroupBox;

class STEMWERK_API TfPaymentJournal : public TfBaseEditLinesJournal {
public:
    using TfBaseEditLinesJournal::TfBaseEditLinesJournal;

    CORVAN_DECLARED(TAction, acSetCurrencyFactor);
    CORVAN_DECLARED(TAction, acGenPayment);
    CORVAN_DECLARED(TAction, acApplEntries);
    CORVAN_DECLARED(TPopupMenu, pupFunctions);
    CORVAN_DECLARED(TMenuItem, miSetCurrencyFactor);
    CORVAN_DECLARED(TMenuItem, miGenPayment);
    CORVAN_DECLARED(TMenuItem, miApplEntries);
    CORVAN_DECLARED(TMenuItem, miTemplateSeparator);
    CORVAN_DECLARED(TMenuItem, miLoadOperationTemplate);
    CORVAN_DECLARED(TMenuItem, miSaveOperationTemplate);
    CORVAN_DECLARED(TPopupMenu, pupAccount);
    CORVAN_DECLARED(TMenuItem, miAccountCard);
    CORVAN_DECLARED(TMenuItem, miAccountEntries);
    CORVAN_DECLARED(TAdvGlowButton, btnAccount);
    CORVAN_DECLARED(TAdvGlowButton, btnFunctions);
    CORVAN_DECLARED(TMenuItem, miPostAndPrint);
    CORVAN_DECLARED(TGroupBox, gbTotal);
    CORVAN_DECLARED(TEdit, edtTotalValue);

    void FormCreate(TObject *Sender) override;
    void FormShow(TObject *Sender) override;
    // 1 (cash receipts) on 830 and 960, 0 (payments of invoices) on 1040 and 1100.
    int ScreenJournalType() const override;
    virtual void dbcbBatchNameDropDown(TObject *Sender);
    void AttachDynamicEvents(TDataSet *DS) override;
    // The batch total goes to edtTotalValue.
    TEdit *BatchTotalEdit() const override;
    bool CheckDataModification(bool CheckEdit, bool CheckDelete, bool CheckInsert) override;

    // Field handlers (bound by AttachDynamicEvents when the field exists).
    void FieldAmountOnChange(TField *Sender) override;
    void FieldAmountLCYOnChange(TField *Sender) override;
    void CurrencyOnChange(TField *Sender) override;
    virtual void FieldPostDateOnChange(TField *Sender);
    virtual void FieldVatAmountLCYOnChange(TField *) {}
    void FieldAccountTypeOnValidate(TField *Sender) override;
    void FieldBalAccountTypeOnValidate(TField *Sender) override;

    virtual void acSetCurrencyFactorExecute(TObject *Sender);
    virtual void acApplEntriesExecute(TObject *Sender);
    virtual void acGenPaymentExecute(TObject *Sender);
    bool ProcessMarkedRecords(const TSelectionList &Records, const TShowOption &ShowOption) override;
    bool ProcessSelectedRecords(const TSelectionList &inSelectedRecords, const TShowOption &inShowOption,
                                bool inSelectorWithoutClose) override;
    // An operation template's lines become new lines of the batch, numbered after its last line as the journal
    // numbers a new one, each once: a line that pays a document a saved line of the batch pays already is not added
    // again (the user is told which). A new line being entered takes the first of them.
    void LoadOperationTemplateDataSets(const QString &TemplateId) override;

    // Posting.
    void acPostDocumentExecute(TObject *Sender) override;
    void acPostAndPrintDocumentExecute(TObject *Sender) override;
    void GetPrintDocument(Variant &Doc) override;

    // Fills or extends Payments with one element per document the batch's lines pay: [document, sum of the amounts
    // (a credit memo's negated), its open amount, its number, its type].
    void GetGeneratedPayments(Variant &Payments);

protected:
private:
    // The debit/credit split of the current line from its amount.
    void splitAmount(TDataSet *ds);
    // The common steps of posting after the base's prologue; true when the server posted the batch.
    bool postBatch(bool Print);
};
