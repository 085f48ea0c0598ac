// The purchase document screens of the other kinds, each the invoice's list and card writing its own kind of
// D_PurchHeader (DocumentType) from its company's own series:
//   - offers (10060, 10061; kind 0, series POF...): not posted; "Създай поръчка" and "Създай доставка" of the card's
//     document menu have the server turn the offer into an order or an invoice under the same Id with a number of
//     that kind's series (ConvertPurchOffer), the typed changes saved first when the user says so (a save that
//     fails converts nothing); the converted document's card opens at once and the offer's card closes (the
//     record is no offer any more); a refusal is said and the offer stays;
//   - debit memos (10070, 10071; kind 4, series PDM...): posted with the invoices' PostPurchase, by steps of their own
//     (no analytic dimensions, no change dialog); the card names the invoice the memo corrects (ToInvoiceNo /
//     InvoiceDate);
//   - credit memos (10180, 10181; kind 3, series PCM...): posted with PostPurchCrMemo after the user chose, in the
//     posting's choice (str_PurchCrMemoOptions), whether the memo is applied to the posted invoice it corrects
//     (AppliesToDoc_Id; the first option) or not; Cancel posts nothing. The card says the memo was posted and closes.
#pragma once

#include "purchase/EmptoraExport.h"
#include "purchase/documents/uBrPurchase.h"
#include "purchase/documents/uEdPurchase.h"

class EMPTORA_API TfEdPurchOffer : public TfEdPurchase {
public:
    using TfEdPurchase::TfEdPurchase;
    CORVAN_DECLARED(TAction, acCreateOrder);
    CORVAN_DECLARED(TAction, acCreatePurch);
    int DocumentKind() const override { return 0; }
    QString SeriesPrefix() const override { return QStringLiteral("POF"); }
    // The side panel as the offer lays it out: the vendor's four items, the item's eight.
    void FormCreate(TObject *Sender) override;
    // An offer is not posted.
    void CustomUpdateActionState() override;
    // "Създай поръчка" (kind 1, the order card 10201) and "Създай доставка" (kind 2, the invoice card 10011).
    virtual void acCreateOrderExecute(TObject *Sender);
    virtual void acCreatePurchExecute(TObject *Sender);

private:
    void convertTo(int Kind, int CardFormId);
};

class EMPTORA_API TfBrPurchOffer : public TfBrPurchase {
public:
    using TfBrPurchase::TfBrPurchase;
    // An offer moves no goods: it is not sent to the warehouse check.
    int CheckDocumentKind() const override { return -1; }
};

class EMPTORA_API TfEdPurchDebitMemo : public TfEdPurchase {
public:
    using TfEdPurchase::TfEdPurchase;
    int DocumentKind() const override { return 4; }
    QString SeriesPrefix() const override { return QStringLiteral("PDM"); }
    // A debit memo keeps its lines' prices: a vendor changed asks nothing and re-prices nothing (the lines take the
    // vendor's groups, currency and VAT), an item code changed looks up no price.
    void ContragentFieldOnChange(TField *Sender) override;
    void CodeOnChange(TField *Sender) override;
    // Posting (PostPurchase): the purchase document's first posting step (the warehouse check's gate first), then the
    // server's posting; no analytic dimensions, no change dialog. A refusal of the server is said; posted, the memo
    // is said with its number and its card closes; the caller is read again whatever came of it. With printing the
    // posted memo prints with the posted invoices' form (10020).
    void acPostDocumentExecute(TObject *Sender) override;
    void acPostAndPrintDocumentExecute(TObject *Sender) override;

private:
    void postDebitMemo(bool AndPrint, TObject *Sender);
};

class EMPTORA_API TfBrPurchDebitMemo : public TfBrPurchase {
public:
    using TfBrPurchase::TfBrPurchase;
};

class EMPTORA_API TfEdPurchCrMemo : public TfEdPurchase {
public:
    using TfEdPurchase::TfEdPurchase;
    int DocumentKind() const override { return 3; }
    QString SeriesPrefix() const override { return QStringLiteral("PCM"); }
    // The side panel as the memo lays it out (the vendor's four items, the item's eight); the memo's attachments are
    // filed under their own type (11).
    void FormCreate(TObject *Sender) override;
    // The posted memo's print rights are those of the posted memos' card (10041).
    void FormShow(TObject *Sender) override;
    // A credit memo keeps its lines' prices: a vendor, quantity or unit changed re-prices nothing (a vendor changed
    // asks nothing), an item code changed looks up no price and recalculates the line's VAT.
    void ContragentFieldOnChange(TField *Sender) override;
    void CodeOnChange(TField *Sender) override;
    void QuantityOnChange(TField *Sender) override;
    void MeasureOnChange(TField *Sender) override;
    // A new unit size: its price follows it (factor 0 taken as 1), the base quantity is quantity x factor, then the
    // line is worked out again.
    void QtyPerUnitOfMeasureOnChange(TField *Sender) override;
    // A line's price basis (PriceIncludingVAT) set apart from the header's goes back to the header's, its price
    // turned from gross to net or net to gross at the line's VAT.
    void DetailPriceIncudingVATOnChange(TField *Sender);
    void AttachDynamicEvents(TDataSet *DS) override;
    // A sub-type chosen for a memo naming the vendor's invoice (ToInvoiceNo) must agree with that invoice on the VAT
    // ledger (DoNotIncInVATLedger; no such invoice, an annulled or a global one counts as 0): otherwise the choice is
    // cleared and err_IncompatibleSubDocType said.
    void SubDocTypeFieldOnChange(TField *Sender) override;
    // The posting's choice asked first: Cancel posts nothing (answered -1, nothing shown).
    int PostOnServer(const QString &Id, Variant &Created) override;
    QString PostedPrintForm() const override { return QStringLiteral("10040"); }
    // A credit memo's cash is the money the vendor pays back: its total as it stands.
    double ChangeAmount(double TotalVatLcy) const override { return TotalVatLcy; }
    // A posted memo is said as a credit memo with its number (the card then closes: the record it showed is gone).
    QString PostedText(const QString &Number) const override;
    // "Функции" drops its menu (a descendant's declaration binds the button again).
    virtual void PopUpButtonClick(TObject *Sender) { TfEdPurchase::PopUpButtonClick(Sender); }

private:
    bool m_clearingSubType = false;
};

class EMPTORA_API TfBrPurchCrMemo : public TfBrPurchase {
public:
    using TfBrPurchase::TfBrPurchase;
    int CheckDocumentKind() const override { return 1; }
    // The posted memos print with the posted memos' form (10040; 11270 for the list opened as 11200); the window
    // takes the catalogue's caption of the list it was opened as.
    void FormShow(TObject *Sender) override;
    // The posting's choice is asked once for the run; Cancel posts nothing.
    bool BeforePostDocuments() override;
    int PostOnServer(const QString &Id, Variant &Created) override;
    // A credit memo's cash is the money the vendor pays back: its total as it stands.
    double ChangeAmount(double TotalVatLcy) const override { return TotalVatLcy; }

private:
    bool m_apply = false;
};

// The credit memo posting's choice (str_PurchCrMemoOptions, the first option preselected): 1 applied to the invoice
// the memo corrects (the first option), 0 not applied (any other), -1 cancelled.
EMPTORA_API int AskPurchCrMemoOption(TComponent *Owner);
