// The posting of one unposted sale document (D_SaleHeader) through the server's PostSale, shared by the sale
// document card (10111) and the sale document list (10110): the payment distribution handed to the server, the
// guard that lets one document be posted only once at a time in this client, and the refusal shown with the
// server's reason.
#pragma once

#include <functional>

#include "sales/VendaraExport.h"
#include "platform/rtl/Variant.h"

#include <QtCore/QString>
#include <QtCore/QStringList>

class TDataSet;
class TfBase;

namespace SalePosting {

// The values of the header record a posting needs.
struct TSaleDoc {
    QString Id;
    QString DocumentNo;
    QString PayMethod_Id;
    double TotalVAT_LCY = 0;
    int DirectPay = 0;
    int PayTypeFisCheck = 0;
    int N_Print_Check = 0;
};

// The values of the current record of a header dataset (a missing or empty field reads as empty or 0).
VENDARA_API TSaleDoc ReadSaleDoc(TDataSet *Header);

// The distribution handed to PostSale: Payments when it is an array of rows, else the one row
// [PayMethod_Id, TotalVAT_LCY, DirectPay, PayTypeFisCheck] of the document itself.
VENDARA_API Variant PaymentRows(const Variant &Payments, const TSaleDoc &Doc);

// Element Index of a posting result, Null when the result has none.
VENDARA_API Variant ResultElement(const Variant &Result, int Index);

// Holds a document as being posted in this client for its lifetime; Held() is false when another guard already
// holds it (a second click while the first posting still waits for the server), and then nothing is posted.
class VENDARA_API TPostGuard {
public:
    explicit TPostGuard(const QString &DocId);
    ~TPostGuard();
    TPostGuard(const TPostGuard &) = delete;
    TPostGuard &operator=(const TPostGuard &) = delete;
    bool Held() const { return m_held; }
    // Whether a posting of the document runs in this client now.
    static bool IsPosting(const QString &DocId);

private:
    QString m_docId;
    bool m_held = false;
};

// Calls PostSale for the document with the distribution. True with Result filled when the server posted it; a
// negative answer or a refusal of the server shows err_PostingDocument with the server's reason (when it gave one)
// and logs it under ProcName; nothing is posted then.
VENDARA_API bool PostSale(const TSaleDoc &Doc, const Variant &Payments, Variant &Result, const QString &ProcName);

// The posted sale card's print forms of a posted invoice: one row [PrintForm_Id, 10121, 1, 0, 2] per default report
// form of the posted sale list (10120) of the company; Null when there is none.
VENDARA_API Variant PostedInvoicePrintDocuments();

// Posts the document of the current record of Header from Screen (whose guards the caller holds): the warehouse
// check gate (DocumentCheckIsDone), the sale checks
// (CheckSaleDocument: unit costs, the document's DirectPay, option 0, cashier, its own total, credit), the payment
// distribution (DistributeDocumentPaymant), PostSale, then the fiscal receipt (DoCashPrint) and, when AndPrint, the
// posted invoice's print (PrintPostedDocument with form 10121), counted as one more printed copy of it. True with Result ([invoice id, shipment id or
// empty, invoice number, payment document ids]) when the server posted it. The receipt carries the invoice's number and is confirmed with
// the payment documents' ids. A receipt or print that fails after the server posted does not undo the posting: the
// document counts as posted and the failure is told. The user is told of the posting with the invoice's number: at
// once, or, when Told is given (a list posting several), by a line added to it.
// PrintForm: the form the posted invoice is printed with (the posted sale card's, 10121, when empty).
VENDARA_API bool PostDocument(TfBase *Screen, TDataSet *Header, bool AndPrint, const QString &ProcName, Variant &Result,
                              QStringList *Told = nullptr, const QString &PrintForm = QString());

// How PostDocumentOutcome ended: posted; held back before the server was asked, each having said why: under the
// warehouse check (UnderCheck), by the sale checks (HeldBack), by the payment distribution (NotDistributed); or
// refused by the server.
enum class TPostOutcome { Posted, UnderCheck, HeldBack, NotDistributed, Refused };

// PostDocument, telling a document the checks held back (a list goes on with its next one) from one the server
// refused (a list may stop there).
// BeforePayment, when given, runs after the sale checks and before the payment distribution (a list's date step);
// false holds the document back.
VENDARA_API TPostOutcome PostDocumentOutcome(TfBase *Screen, TDataSet *Header, bool AndPrint, const QString &ProcName,
                                             Variant &Result, QStringList *Told = nullptr,
                                             const QString &PrintForm = QString(),
                                             const std::function<bool()> &BeforePayment = {});

// The text that tells of a posted document: its number, what it was posted as (What: "фактура", "дебитно известие")
// with that one's number and, when the receipt or the print failed after the posting, what failed.
VENDARA_API QString PostedText(const QString &DocumentNo, const QString &InvoiceNo, const QString &Failure,
                               const QString &What = QStringLiteral("фактура"));

}   // namespace SalePosting
