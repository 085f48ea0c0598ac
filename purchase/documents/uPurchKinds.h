// The purchase document screens of the other kinds, each the invoice's list and card writing its own kind of
// D_PurchHeader (DocumentType) from its company's own series:
//   - offers (10060, 10061; kind 0, series POF...): not posted; "Превърни във фактура" on the card saves the offer
//     first (Ctrl+F6 as well; a save that fails converts nothing), asks, and has the server turn it into an invoice under the same Id
//     with a number of the invoices' series (ConvertPurchOffer);
//   - debit memos (10070, 10071; kind 4, series PDM...): posted as the invoices are (PostPurchase);
//   - credit memos (10180, 10181; kind 3, series PCM...): posted with PostPurchCrMemo; a memo that names the posted
//     invoice it corrects (AppliesToDoc_Id) is applied to that invoice's payable when the user says so.
#pragma once

#include "purchase/EmptoraExport.h"
#include "purchase/documents/uBrPurchase.h"
#include "purchase/documents/uEdPurchase.h"

class EMPTORA_API TfEdPurchOffer : public TfEdPurchase {
public:
    using TfEdPurchase::TfEdPurchase;
    CORVAN_DECLARED(TAction, acConvertToInvoice);
    int DocumentKind() const override { return 0; }
    QString SeriesPrefix() const override { return QStringLiteral("POF"); }
    // An offer is not posted.
    void CustomUpdateActionState() override;
    virtual void acConvertToInvoiceExecute(TObject *Sender);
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
    int PostOnServer(const QString &Id, Variant &Created) override;
    QString PostedPrintForm() const override { return QStringLiteral("10040"); }
};

class EMPTORA_API TfBrPurchCrMemo : public TfBrPurchase {
public:
    using TfBrPurchase::TfBrPurchase;
    int CheckDocumentKind() const override { return 1; }
    int PostOnServer(const QString &Id, Variant &Created) override;
};

// Whether a credit memo is applied to the invoice it names: asked when it names one (que_ApplyPurchCrMemo).
EMPTORA_API bool AskApplyPurchCrMemo(TDataSet *Header);
