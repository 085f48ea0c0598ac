/*
 * Posts one sale document through the server and then does the client's part. PostDocumentOutcome
 * reads the header record, passes the gates in a fixed order, settles the payment rows and calls
 * PostSale; the receipt and the optional print come after it. Before the server has posted, a
 * failure ends the run with its own outcome; afterwards the posting stands and failures only join
 * the text told to the user. The guards of TPostGuard share one set of document ids, which the
 * posting functions do not consult, so the caller must hold a guard around them.
 */
#include "sales/documents/SalePosting.h"

#include "base/connection/DataModule.h"
#include "base/connection/LocalData.h"
#include "base/connection/uServerMethods.h"
#include "base/formbases/uWMSUtils.h"
#include "base/forms/Base.h"
#include "platform/data/ClientDataSet.h"
#include "base/utils/FilterRows.h"
#include "base/utils/ErrLogUtils.h"
#include "base/utils/uCorvanUtilsMessages.h"
#include "platform/data/DataSet.h"
#include "platform/data/Field.h"

#include <QtCore/QSet>

namespace SalePosting {

namespace {

// The posted sale invoices: their list (whose print forms a posted invoice prints with) and card.
constexpr int kPostedSaleListFormId = 10120;
constexpr int kPostedSaleCardFormId = 10121;

QSet<QString> &postingNow()
{
    // Built on first use and shared by all guards of the process; it has no lock, so guards belong
    // on one thread.
    static QSet<QString> ids;
    return ids;
}

// A value of blanks reads as empty too, so an Id of spaces counts as no document.
QString text(TDataSet *ds, const char *name)
{
    TField *f = ds->FindField(QString::fromLatin1(name));
    return f && !f->IsNull() ? f->AsString().trimmed() : QString();
}

double number(TDataSet *ds, const char *name)
{
    TField *f = ds->FindField(QString::fromLatin1(name));
    return f && !f->IsNull() ? f->AsFloat() : 0.0;
}

// One text serves the log and the dialog: the message, the number after a blank, the reason on a
// new line. An empty part is left out with its separator.
void refuse(const QString &docNo, const QString &reason, const QString &procName)
{
    QString msg =
        MessageTextOr(QStringLiteral("err_PostingDocument"), QStringLiteral("Грешка при осчетоводяване на документ!"));
    if (!docNo.isEmpty()) msg += QLatin1Char(' ') + docNo;
    if (!reason.isEmpty()) msg += QLatin1Char('\n') + reason;
    TELException(msg, procName);
    MessageDlgEx(msg, mtError, MsgButtons({mbOK}), 0);
}

}   // namespace

TSaleDoc ReadSaleDoc(TDataSet *Header)
{
    TSaleDoc d;
    // The default record has an empty Id, the sign by which PostDocumentOutcome stops.
    if (!Header || !Header->Active() || Header->IsEmpty()) return d;
    d.Id = text(Header, "Id");
    d.DocumentNo = text(Header, "DocumentNo");
    d.PayMethod_Id = text(Header, "PayMethod_Id");
    d.TotalVAT_LCY = number(Header, "TotalVAT_LCY");
    d.DirectPay = int(number(Header, "DirectPay"));
    d.PayTypeFisCheck = int(number(Header, "PayTypeFisCheck"));
    d.N_Print_Check = int(number(Header, "N_Print_Check"));
    return d;
}

Variant PaymentRows(const Variant &Payments, const TSaleDoc &Doc)
{
    if (VarIsArray(Payments)) return Payments;
    // The row sits in an outer array of one, so a single payment has the same shape as a list of
    // rows.
    return VarArrayOf({VarArrayOf(
        {Variant(Doc.PayMethod_Id), Variant(Doc.TotalVAT_LCY), Variant(Doc.DirectPay), Variant(Doc.PayTypeFisCheck)})});
}

Variant ResultElement(const Variant &Result, int Index)
{
    if (!VarIsArray(Result)) return Variant::Null();
    // Index counts from 0 whatever the lower bound: with bounds 1 to 4, Index 2 reads element 3,
    // and Index 4 gives Null because 1 + 4 is past 4.
    const int low = VarArrayLowBound(Result);
    if (Index < 0 || low + Index > VarArrayHighBound(Result)) return Variant::Null();
    return Result[low + Index];
}

TPostGuard::TPostGuard(const QString &DocId) : m_docId(DocId)
{
    // An empty id is not entered, or documents without one would block each other.
    if (m_docId.isEmpty() || postingNow().contains(m_docId)) return;
    postingNow().insert(m_docId);
    m_held = true;
}

TPostGuard::~TPostGuard()
{
    // Only the guard that made the entry removes it; otherwise a refused second guard would
    // release the document while the first still posts.
    if (m_held) postingNow().remove(m_docId);
}

bool TPostGuard::IsPosting(const QString &DocId)
{
    return postingNow().contains(DocId);
}

bool PostSale(const TSaleDoc &Doc, const Variant &Payments, Variant &Result, const QString &ProcName)
{
    Result = Variant::Null();
    if (!DM || !DM->GetServerMethods()) return false;
    int answer = -1;
    try {
        answer = DM->GetServerMethods()->PostSale(Doc.Id, Result, Payments);
    } catch (const EAbort &) {
        // An abort goes on to the caller with no message or log entry, so this handler must stand
        // before the general one.
        throw;
    } catch (const std::exception &e) {
        refuse(Doc.DocumentNo, QString::fromUtf8(e.what()).trimmed(), ProcName);
        Result = Variant::Null();
        return false;
    }
    // An answer of 0 counts as posted; a negative one brings no reason text.
    if (answer < 0) {
        refuse(Doc.DocumentNo, QString(), ProcName);
        Result = Variant::Null();
        return false;
    }
    return true;
}

Variant PostedInvoicePrintDocuments()
{
    if (!DM || !DM->GetServerMethods()) return Variant::Null();
    Variant rows;
    // The forms are looked up under the list's id, while the rows built below name the card's id.
    const Variant filter =
        FilterRows()
            .Where(QStringLiteral("S_AppPrintForms.Comp_Id"), QStringLiteral("="), LocalData.CompanyID)
            .And(QStringLiteral("S_AppPrintForms.Form_Id"), QStringLiteral("="), kPostedSaleListFormId)
            .And(QStringLiteral("S_AppPrintForms.PF_Type"), QStringLiteral("="), 0)
            .And(QStringLiteral("S_AppPrintForms.isLabelForm"), QStringLiteral("="), 0)
            .And(QStringLiteral("S_AppPrintForms.DefaultPF"), QStringLiteral("="), 1);
    if (DM->GetServerMethods()->RequestValue(0, QStringLiteral("S_AppPrintForms"), QStringLiteral("PrintForm_Id"),
                                             filter, rows, true) <= 0 ||
        !VarIsArray(rows))
        return Variant::Null();
    TVariantArray out;
    for (int i = VarArrayLowBound(rows); i <= VarArrayHighBound(rows); ++i) {
        const Variant row = rows[i];
        const Variant id = VarIsArray(row) ? row[VarArrayLowBound(row)] : row;
        out << VarArrayOf({id, Variant(kPostedSaleCardFormId), Variant(1), Variant(0), Variant(2)});
    }
    return out.isEmpty() ? Variant::Null() : VarArrayOf(out);
}

bool PostDocument(TfBase *Screen, TDataSet *Header, bool AndPrint, const QString &ProcName, Variant &Result,
                  QStringList *Told, const QString &PrintForm)
{
    return PostDocumentOutcome(Screen, Header, AndPrint, ProcName, Result, Told, PrintForm) == TPostOutcome::Posted;
}

TPostOutcome PostDocumentOutcome(TfBase *Screen, TDataSet *Header, bool AndPrint, const QString &ProcName,
                                 Variant &Result, QStringList *Told, const QString &PrintForm,
                                 const std::function<bool()> &BeforePayment)
{
    Result = Variant::Null();
    TSaleDoc doc = ReadSaleDoc(Header);
    if (doc.Id.isEmpty()) return TPostOutcome::HeldBack;
    // A document under the warehouse check is not posted (the gate says so).
    if (auto *cds = dynamic_cast<TClientDataSet *>(Header); cds && !DocumentCheckIsDone(cds))
        return TPostOutcome::UnderCheck;
    if (!Screen->CheckSaleDocument(true, doc.DirectPay, 0, true, false, true)) return TPostOutcome::HeldBack;
    if (BeforePayment) {
        if (!BeforePayment()) return TPostOutcome::HeldBack;
        // The step may have changed the header; without a second reading the payment and the
        // receipt would use the old total or payment method.
        doc = ReadSaleDoc(Header);
        if (doc.Id.isEmpty()) return TPostOutcome::HeldBack;
    }
    Variant payments = Variant::Null();
    if (!Screen->DistributeDocumentPaymant(doc.TotalVAT_LCY, doc.PayMethod_Id, doc.DirectPay, payments))
        return TPostOutcome::NotDistributed;
    // A distribution that succeeds without giving an array falls back to the document's own row.
    // The same rows go to the server and to the receipt.
    payments = PaymentRows(payments, doc);
    if (!PostSale(doc, payments, Result, ProcName)) return TPostOutcome::Refused;
    // The server answers [invoice id, shipment id or empty, invoice number, payment document ids joined by ";"].
    const QString invoiceNo = VarToStr(ResultElement(Result, 2));
    QStringList failures;
    // An exception let through here would make a posted document look unposted to the caller. An
    // abort adds no failure text.
    try {
        Screen->DoCashPrint(VarToStr(ResultElement(Result, 0)), VarToStr(ResultElement(Result, 3)), invoiceNo, payments,
                            doc.N_Print_Check, false);
    } catch (const EAbort &) {
    } catch (const std::exception &e) {
        const QString why = QString::fromUtf8(e.what()).trimmed();
        TELException(why, ProcName);
        failures << QStringLiteral("Фискалният бон не е отпечатан: %1").arg(why);
    }
    if (AndPrint) {
        // Tried even when the receipt failed. The copy is counted after the print in the same
        // block, so a print that throws is not counted.
        try {
            Screen->PrintPostedDocument(Result,
                                        PrintForm.isEmpty() ? QString::number(kPostedSaleCardFormId) : PrintForm);
            // One more printed copy of the posted invoice.
            DM->SetDocCopiesPrinted(QStringLiteral("D_SaleInvoiceHeader"), VarToStr(ResultElement(Result, 0)),
                                    QStringLiteral("CopiesPrinted"));
        } catch (const EAbort &) {
        } catch (const std::exception &e) {
            const QString why = QString::fromUtf8(e.what()).trimmed();
            TELException(why, ProcName);
            failures << QStringLiteral("Фактурата не е отпечатана: %1").arg(why);
        }
    }
    // A debit memo (kind 4) is posted as a sale document of its own kind, and named so.
    TField *kind = Header->FindField(QStringLiteral("DocumentType"));
    const bool debit = kind && !kind->IsNull() && kind->AsInteger() == 4;
    const QString told = PostedText(doc.DocumentNo, invoiceNo, failures.join(QLatin1Char('\n')),
                                    debit ? QStringLiteral("дебитно известие") : QStringLiteral("фактура"));
    if (Told)
        *Told << told;
    else
        MessageDlgEx(told, failures.isEmpty() ? mtInformation : mtWarning, MsgButtons({mbOK}), 0);
    return TPostOutcome::Posted;
}

QString PostedText(const QString &DocumentNo, const QString &InvoiceNo, const QString &Failure, const QString &What)
{
    // One call fills in all three values, so a "%1" inside a document number stays plain text.
    // Document 15 posted as invoice 200 reads "Документ 15 е осчетоводен: фактура № 200."
    QString text = QStringLiteral("Документ %1 е осчетоводен: %2 № %3.").arg(DocumentNo, What, InvoiceNo);
    if (!Failure.isEmpty()) text += QLatin1Char('\n') + Failure;
    return text;
}

}   // namespace SalePosting
