// The accounting journal (FormID 2040) and the currency revaluation journal (808): general journal lines
// (G_LJournalLine) of the batches of journal type 4 in the grid of the journal base, posted on the server by
// PostPayJournal (which refuses a posting date in the closed period).
//
// Accounting journal: a line moves an amount between an account and a balancing account. The amount in the line's
// currency and in local currency follow each other by the line's rate; the debit or credit column follows the
// amount's sign, or, when the local amount is typed, the kinds of account; a typed debit or credit sets the amount;
// a change of currency keeps the local value; a payment term gives the due date; a customer or vendor may not stand
// on both sides; a fixed asset's line takes the asset's default depreciation book and, by its fixed-asset posting
// type, the balancing account of the asset's posting group.
// "Функции" fills lines: the rate of the line (dialog), payments of the open sale or purchase documents of the
// line's contragent (980 / 982), depreciation lines (3610), currency differences (4140, 4270) and the monthly or
// yearly closing operations (4260). "Сметка" opens the card or the records of the line's account and loads or
// saves an operation template. Under the grid the "Детайли" panel (collapsed at first) shows the batch's totals per
// account (query dataset 10 of the screen, under the lines' filter; dataset 1 for the current line's batch), each
// grid with its own footer totals ("dbgTotals_<field>" entries for the totals grid).
// Posting asks first when the lines pay a document more than is open on it (once, for the first such document),
// then refuses lines whose account requires an account dimension that they do not name (post only; post and print
// does not check dimensions).
// Revaluation journal: the same lines carrying only local-currency differences: the amount and the rate stay 0,
// the local amount, debit and credit are kept as typed; the total of the local amounts is shown under the grid; it
// has no details panel and posts without the overpayment and dimension checks.
#pragma once

#include "accounting/LedgeronExport.h"
#include "base/formbases/BaseEditLinesJournal.h"

class TAction;
class TAdvGlowButton;
class TAdvPanel;
class TDataSource;
class TMenuItem;
class TPopupMenu;
class TEdit;
class TGroupBox;
class TIncClientDataSet;
class TSplitter;
class TwwDBGrid;

// The kind of the documents a generated payment pays.
enum TPaymentType { ptSale, ptPurch };

class LEDGERON_API TfAccountingJournal : public TfBaseEditLinesJournal {
public:
    using TfBaseEditLinesJournal::TfBaseEditLinesJournal;

    CORVAN_DECLARED(TMenuItem, miPostAndPrint);
    CORVAN_DECLARED(TAction, acSetCurrencyFactor);
    CORVAN_DECLARED(TAction, acGenerateSalePayment);
    CORVAN_DECLARED(TAction, acGeneratePurchPayment);
    CORVAN_DECLARED(TAction, acGenerateCurrencyDiff);
    CORVAN_DECLARED(TAction, acCurrencyCorrection);
    CORVAN_DECLARED(TAction, acMonthlyPostingOperations);
    CORVAN_DECLARED(TAction, acYearlyPostingOperations);
    CORVAN_DECLARED(TPopupMenu, pupFunction);
    CORVAN_DECLARED(TMenuItem, miSetCurrencyFactor);
    CORVAN_DECLARED(TMenuItem, miFunctionSeparator);
    CORVAN_DECLARED(TMenuItem, miGenerateSalePayment);
    CORVAN_DECLARED(TMenuItem, miGeneratePurchPayment);
    CORVAN_DECLARED(TMenuItem, miDepreciate);
    CORVAN_DECLARED(TMenuItem, miGenerateCurrencyDiff);
    CORVAN_DECLARED(TMenuItem, miCurrencyCorrection);
    CORVAN_DECLARED(TMenuItem, miPostingOperations);
    CORVAN_DECLARED(TMenuItem, miMonthlyPostingOperations);
    CORVAN_DECLARED(TMenuItem, miYearlyPostingOperations);
    CORVAN_DECLARED(TAdvGlowButton, btnFunctions);
    CORVAN_DECLARED(TAdvGlowButton, btnAccount);
    CORVAN_DECLARED(TMenuItem, miTemplateSeparator);
    CORVAN_DECLARED(TMenuItem, miLoadOperationTemplate);
    CORVAN_DECLARED(TMenuItem, miSaveOperationTemplate);
    CORVAN_DECLARED(TAdvPanel, pDetails);
    CORVAN_DECLARED(TSplitter, spDetails);
    CORVAN_DECLARED(TIncClientDataSet, cdsTotals);
    CORVAN_DECLARED(TDataSource, dsTotals);
    CORVAN_DECLARED(TwwDBGrid, dbgTotals);

    void FormCreate(TObject *Sender) override;
    void FormShow(TObject *Sender) override;
    // The accounting journal type (4).
    int ScreenJournalType() const override;
    virtual void dbcbBatchNameDropDown(TObject *Sender);
    void AttachDynamicEvents(TDataSet *DS) override;
    bool ProcessMarkedRecords(const TSelectionList &Records, const TShowOption &ShowOption) override;
    void cdsMasterAfterOpen(TDataSet *DataSet) override;
    void SetPblFilter(const Variant &Filter, const Variant &varParams, bool doGetAllFilter) override;
    void acSaveExecute(TObject *Sender) override;

    // The details panel and the footers of its totals grid.
    virtual void cdsTotalsAfterOpen(TDataSet *DataSet);
    virtual void pDetailsCaptionClick(TObject *Sender);
    virtual void pDetailsMaximize(TObject *Sender);
    virtual void pDetailsMinimize(TObject *Sender);
    void acGetDetailsExecute(TObject *Sender) override;
    void acAggFunctionExecute(TObject *Sender) override;
    void acRemoveFuncExecute(TObject *Sender) override;
    void acRemoveAllFuncExecute(TObject *Sender) override;
    void dbgMasterUpdateFooter(TObject *Sender) override;
    // The grid in focus (an editor inside a grid counts as its grid); left as it was when no grid has the focus.
    virtual void GetActiveGrid(TwwDBGrid *&dbgAggregate);
    // Puts the values of the grid's footer aggregates under their columns ("|-|" for Null).
    virtual void UpdateFooter(TwwDBGrid *dbgAggregate);
    // True while the details panel is open.
    bool DetailsShown() const;

    // Field handlers (bound by AttachDynamicEvents when the field exists).
    void FieldAmountOnChange(TField *Sender) override;
    void FieldAmountLCYOnChange(TField *Sender) override;
    virtual void FieldDebitAmountOnChange(TField *Sender);
    virtual void FieldCreditAmountOnChange(TField *Sender);
    void CurrencyOnChange(TField *Sender) override;
    void FieldAccountTypeOnValidate(TField *Sender) override;
    void FieldBalAccountTypeOnValidate(TField *Sender) override;
    // A fixed asset's line (AccountType 4) takes the asset's default depreciation book.
    virtual void FieldAccountIdOnChange(TField *Sender);
    virtual void FieldBalAccountIdOnChange(TField *) {}
    // A fixed asset's posting type picks the balancing account from the asset's posting group (5: the asset moves to
    // the balancing side and its gain account takes the account side).
    virtual void FieldFAPostingTypeOnChange(TField *Sender);

    // "Функции".
    virtual void acSetCurrencyFactorExecute(TObject *Sender);
    virtual void acGenerateSalePaymentExecute(TObject *Sender);
    virtual void acGeneratePurchPaymentExecute(TObject *Sender);
    virtual void GeneratePayment(TPaymentType PaymentType);
    virtual void miDepreciateClick(TObject *Sender);
    virtual void acGenerateCurrencyDiffExecute(TObject *Sender);
    virtual void acCurrencyCorrectionExecute(TObject *Sender);
    virtual void acMonthlyPostingOperationsExecute(TObject *Sender);
    virtual void acYearlyPostingOperationsExecute(TObject *Sender);

    // The payments of the batch per document they pay: [document, sum of the amounts, |open amount|, its number,
    // its type] for the lines of a customer or vendor against a cash or bank account, in order of first appearance.
    Variant PaymentSummary();
    // True when no document is paid above its open amount, or the user goes on anyway (asked once).
    bool ConfirmOverpayments();

    void acPostDocumentExecute(TObject *Sender) override;
    void acPostAndPrintDocumentExecute(TObject *Sender) override;

    // The FormID of the posted journal whose print right the post-and-print checks.
    int pblPostForm_id = 2100;

protected:
    // The common steps of posting after the base's prologue; true when the server posted the batch.
    bool postBatch(bool Print);
    // Called after a posting the server made and after the lines changed.
    virtual void LinesChanged() { ReloadTotals(); }

public:
    // Reads the batch's totals (dataset 10 of the screen, under the lines' filter) while the details panel is open.
    virtual void ReloadTotals();

protected:
    // Opens a suggestion screen as a selector into the lines (the current line in edit first when InEdit).
    void suggestionSelector(int FormId, const QString &Source, const QString &Target, bool InEdit, bool NewLine,
                            const char *Where);
    void closingOperations(int PostingType);

private:
    bool bLoadDetailGridProperties = false;
    void collapseDetails();
};

class LEDGERON_API TfCurrRevaluationJournal : public TfAccountingJournal {
public:
    using TfAccountingJournal::TfAccountingJournal;

    CORVAN_DECLARED(TGroupBox, gbxBottomInfo);
    CORVAN_DECLARED(TEdit, edtTotalValue);

    void FormCreate(TObject *Sender) override;
    void FormShow(TObject *Sender) override;
    Variant BuildTabFilter(Variant &Filter) override;
    void AttachDynamicEvents(TDataSet *DS) override;
    // The total of the local amounts goes to edtTotalValue.
    TEdit *BatchTotalEdit() const override;

    void FieldAmountOnChange(TField *Sender) override;
    void FieldAmountLCYOnChange(TField *Sender) override;
    void FieldDebitAmountOnChange(TField *) override {}
    void FieldCreditAmountOnChange(TField *) override {}
    void CurrencyOnChange(TField *Sender) override;
    // The rate dialog: whatever is typed, the line's rate stays 0.
    void acSetCurrencyFactorExecute(TObject *Sender) override;
    // The payments' remaining amounts land in Amount, which this journal keeps at 0.
    void GeneratePayment(TPaymentType PaymentType) override;
    void miDepreciateClick(TObject *Sender) override;
    void acPostDocumentExecute(TObject *Sender) override;
    void acPostAndPrintDocumentExecute(TObject *Sender) override;
    void ReloadTotals() override {}

protected:
    void LinesChanged() override { UpdateAggControls(); }
};
