// The posting of sale documents on the stand-in server: the package routines behind the server methods PostSale,
// AnnulDocument, GetCountOfDocs, RequestFiscalPrinterData, RequestFiscalPrinterDataNotInvoiced, FiscalCheckPrinted
// and InvoiceFiscalCheckPrinted (srv_<Method>). The server calls each with the session's company, business group,
// user and session id followed by the method's in and var parameters, inside one unit of work that it commits when
// the routine returns and rolls back when it raises: a refusal raises with its reason (the texts of this folder's
// rows.sql) and leaves every table as it was. Each answers one row: the method's result, then its out values.
//
// Posting a sale document (D_SaleHeader / D_SaleLine) runs on the posting kit (base/server/PostingKit.h): it writes
// the posted invoice (D_SaleInvoiceHeader / Line) with the next number of the posted series (the sub-document's,
// else the company's posting setup's), per item line an item entry and its value entry in the document's store, the
// general-ledger entries (the receivable of the customer's posting group debit the total with VAT, the sales account
// of each line's general posting setup credit its net value, the sales VAT account of each rate's VAT posting setup
// credit its VAT; the chart's 411, 702 and 4532 where the company has no setup row), one VAT entry per VAT rate, the
// contragent's receivable, and per cash row of the payment split a payment document (G_LJnlLine_Archive) with its
// ledger entries (cash debit, receivable credit) and the contragent's payment; the document itself is then removed
// from D_SaleHeader.
#include "Penalties.h"
#include "PostSale.h"

#include "sales/charges/server/ItemChargePosting.h"

#include "base/server/PostingKit.h"

#include "appserver/db/Database.h"
#include "appserver/db/ProcedureRegistry.h"
#include "appserver/db/RoutineChecks.h"

#include <QtCore/QMap>

#include <cmath>

namespace {

using namespace PostingKit;

bool hasRelation(Database &db, const QString &name)
{
    return !db.Query(QStringLiteral("SELECT 1 FROM sqlite_master WHERE type IN ('table', 'view') AND name = ?1 "
                                    "COLLATE NOCASE"),
                     {Variant(name)})
                .rows.isEmpty();
}

// ---- the payment split ---------------------------------------------------------------------------------------------

struct TPaymentRow {
    QString method;
    qint64 cents = 0;
    bool direct = false;
    int fiscalType = 0;
};

// The payment split of a posting: the rows the client sent ([method, amount, direct-pay flag, fiscal payment type]
// each), or Null for the document's own payment method and amount (cash as the document's DirectPay says). A row of
// the split pays in cash when its method does.
QList<TPaymentRow> paymentRows(Database &db, const Variant &split, const QString &company, const QString &group,
                               const QString &method, bool direct, qint64 totalCents)
{
    QList<TPaymentRow> rows;
    if (split.IsNull() || split.IsEmpty()) {
        TPaymentRow row;
        row.method = method;
        row.cents = totalCents;
        row.direct = direct;
        if (DatabaseHasTable(db, QStringLiteral("N_CashBankOperation"))) {
            const SqlResult r = db.Query(QStringLiteral("SELECT PayTypeFisCheck FROM N_CashBankOperation "
                                                        "WHERE Comp_Id = ?1 AND PaymentMethod_Id = ?2 LIMIT 1"),
                                         {Variant(company), Variant(method)});
            if (!r.rows.isEmpty()) row.fiscalType = int(NumberOf(r.rows[0][0]));
        }
        rows.append(row);
        return rows;
    }
    const QString bad = QStringLiteral("Разпределението на плащането не е списък от редове [начин на плащане, сума, "
                                       "плащане в брой, вид плащане].");
    if (!split.IsArray()) Refuse(db, "err_PostSale_BadPaymentSplit", bad);
    for (const Variant &e : split.Elements()) {
        if (!e.IsArray() || e.Elements().size() < 2) Refuse(db, "err_PostSale_BadPaymentSplit", bad);
        const TVariantArray &v = e.Elements();
        bool ok = false;
        const double amount = NumberOf(v[1], &ok);
        if (!ok || amount < 0) Refuse(db, "err_PostSale_BadPaymentSplit", bad);
        TPaymentRow row;
        row.method = VarToStr(v[0]).trimmed();
        row.cents = qRound64(amount * 100.0);
        row.direct =
            PaymentMethodTakesCash(db, company, group, row.method,
                                   v.size() > 2 && !v[2].IsNull() && VarToStr(v[2]).trimmed() == QLatin1String("1"));
        row.fiscalType = v.size() > 3 ? int(NumberOf(v[3])) : 0;
        rows.append(row);
    }
    return rows;
}

// ---- the VAT ledgers' documents --------------------------------------------------------------------------------------

// How the sales VAT ledger counts a posted invoice's base (G_VATDocument.VATKind), from its bases by rate (cents by
// hundredths of a percent). The ledger counts each VAT entry in the columns of its rate; the kind tells what its 0 %
// base is: "VOD" (an intra-Community supply) for a customer of the EU's VAT business group and "0" for any other.
// An invoice without a 0 % base is of the kind of its largest base's rate ("20", "9").
QString saleVATKind(Database &db, const QString &company, const QString &contragent, const QMap<qint64, qint64> &bases)
{
    qint64 rate = 2000, largest = -1;
    for (auto it = bases.cbegin(); it != bases.cend(); ++it)
        if (qAbs(it.value()) > largest) {
            largest = qAbs(it.value());
            rate = it.key();
        }
    if (bases.value(0) != 0) rate = 0;
    if (rate == 2000) return QStringLiteral("20");
    if (rate != 0) return QString::number(double(rate) / 100.0, 'g', 6);
    const SqlResult g = db.Query(QStringLiteral("SELECT VATBus_PostingGroup FROM N_Contragent WHERE Comp_Id = ?1 AND "
                                                "Id = ?2"),
                                 {Variant(company), Variant(contragent)});
    return !g.rows.isEmpty() && VarToStr(g.rows[0][0]).trimmed().compare(QStringLiteral("ЕС"), Qt::CaseInsensitive) == 0
        ? QStringLiteral("VOD")
        : QStringLiteral("0");
}

// Lists a posted sale invoice for the sales VAT ledger (G_VATDocument of the accounting package, when the database
// has it): an invoice (01) with its number and date, the customer's VAT number (else its BULSTAT) and name, and the
// kind of its base. An invoice marked DoNotIncInVATLedger stays out.
void writeVATDocument(Database &db, const QString &company, const QString &invoice, const QString &contragent,
                      const QMap<qint64, qint64> &bases, const QString &docType)
{
    const SqlResult h = db.Query(QStringLiteral("SELECT DocumentNo, DocumentDate, DoNotIncInVATLedger FROM "
                                                "D_SaleInvoiceHeader WHERE Comp_Id = ?1 AND Id = ?2"),
                                 {Variant(company), Variant(invoice)});
    if (h.rows.isEmpty() || h.rows[0][2].ToInt() == 1) return;
    const bool goods = !db.Query(QStringLiteral("SELECT 1 FROM D_SaleInvoiceLine WHERE Comp_Id = ?1 AND Master_Id = ?2 "
                                                "AND Type = 1 LIMIT 1"),
                                 {Variant(company), Variant(invoice)})
                            .rows.isEmpty();
    WriteVATDocument(db, company, invoice, 1, VarToStr(h.rows[0][0]), h.rows[0][1], contragent, goods,
                     saleVATKind(db, company, contragent, bases), docType);
}

// ---- the additional currency -------------------------------------------------------------------------------------

// The company's additional currency (C_CompanySetup.Currency_ACY) at its rate of a day (N_CurrencyRate, the latest
// row on or before the day; the local currency is 1): local amounts in it, rounded to the cent. Null for a company
// without one, or without a rate of it by that day.
struct TAdditionalCurrency {
    qint64 rate = 0;   // millionths of the local currency per unit
    TAdditionalCurrency(Database &db, const QString &company, const QString &day)
    {
        const SqlResult c = db.Query(QStringLiteral("SELECT ifnull(trim(Currency_ACY), ''), ifnull(trim(Currency_LCY), "
                                                    "'') FROM C_CompanySetup WHERE Id = ?1"),
                                     {Variant(company)});
        if (c.rows.isEmpty()) return;
        const QString currency = VarToStr(c.rows[0][0]);
        if (currency.isEmpty()) return;
        if (currency.compare(VarToStr(c.rows[0][1]), Qt::CaseInsensitive) == 0) {
            rate = 1000000;
            return;
        }
        const SqlResult r = db.Query(QStringLiteral("SELECT Rate FROM N_CurrencyRate WHERE Comp_Id = ?1 AND "
                                                    "Currency_Id = ?2 AND StartingDate <= ?3 ORDER BY StartingDate "
                                                    "DESC LIMIT 1"),
                                     {Variant(company), Variant(currency), Variant(day)});
        if (!r.rows.isEmpty()) rate = qRound64(NumberOf(r.rows[0][0]) * 1000000.0);
    }
    Variant money(qint64 localCents) const
    {
        return rate > 0 ? Money(DivRound(__int128(localCents) * 1000000, rate)) : Variant::Null();
    }
};

// ---- srv_PostSale ---------------------------------------------------------------------------------------------------

struct TLine {
    QString lineId;
    int lineNo = 0;
    int type = 1;
    QString code, description;
    qint64 qty = 0;     // thousandths
    qint64 value = 0;   // cents, without VAT
    qint64 rate = 0;    // hundredths of a percent
    qint64 cost = 0;    // ten-thousandths, per unit
    // The document currency's net value and VAT base (cents); the base counts when it was set by hand (it differs
    // from the net value).
    qint64 docValue = 0, docBase = 0;
    bool handSetBase() const { return docBase != docValue; }
    // The line's posting groups (the line's own, else the item's and the customer's).
    QString genBus, genProd, vatBus, vatProd;
    // A general-ledger line (Type 2) kept under an analytic dimension of its account (Code): the customer's advance
    // payment, which a line above 0 takes (an advance invoice) and a line below 0 deducts.
    QString dimension;
    bool advance() const { return type == 2 && !dimension.isEmpty(); }
};

// srv_PostSale(company, bgroup, user, session, Doc_Id, inPaymentDistrib): [1, [invoice id, shipment id (empty: the
// invoice's own item entries take the goods out), invoice number, payment document ids joined by ";"]]. Refused, with nothing written: a document the company does not have, one posted
// already (also by another session: the server's unit of work takes the write lock first, so the second posting
// waits for the first and then finds the document posted), one without lines, dated in the company's closed period,
// a document of another kind than a sale invoice (DocumentType 2, the refusal names the kind), an item line above the
// stock of the document's store where the company does not allow negative stock (naming the
// item and the store), totals that do not match the lines, a payment split that does not add up to the total, no
// posted series or one whose numbers are used up, a posting setup row without its account; and a user without the
// finish right of the sale document screens, a document whose warehouse check is under way, a line with a quantity
// or value below 0, a cash row (direct, above 0) of a user who is not the company's cashier (err_NotCashier). The
// server's recalculation of the document runs first (its figures are posted); entries are
// dated by the document's day; item lines go out at the item's cost.
// Marks the job entries the invoice's lines name as invoiced by it. Refused naming the line: an entry the company
// does not have, one named by an earlier line of the invoice, one invoiced already, one of another customer than the
// invoice's; the entries' own rule refuses one not posted or not chargeable.
void markJobEntries(Database &db, const QString &company, const QString &invoice, const QString &docNo,
                    const QString &contragent)
{
    const SqlResult named = db.Query(QStringLiteral("SELECT Line_No, trim(JobEntry_Id) FROM D_SaleInvoiceLine "
                                                    "WHERE Comp_Id = ?1 AND Master_Id = ?2 AND JobEntry_Id IS NOT NULL "
                                                    "AND trim(JobEntry_Id) <> '' ORDER BY Line_No"),
                                     {Variant(company), Variant(invoice)});
    if (named.rows.isEmpty()) return;
    const bool jobs = hasRelation(db, QStringLiteral("G_LJobEntry"));
    QMap<QString, QString> lineOf;   // entry (upper case) -> the line that named it first
    for (const auto &row : named.rows) {
        const QString entry = VarToStr(row[1]), line = VarToStr(row[0]);
        const SqlResult e = jobs
            ? db.Query(QStringLiteral("SELECT ifnull(Invoiced, 0), ifnull(trim(SaleInvoice_Id), ''), "
                                      "ifnull(trim(Contragent_Id), ''), ifnull(DocumentNo, Id) FROM G_LJobEntry WHERE "
                                      "Comp_Id = ?1 AND Id = ?2"),
                       {Variant(company), Variant(entry)})
            : SqlResult();
        if (e.rows.isEmpty())
            Refuse(db, "err_PostSale_NoJobEntry",
                   QStringLiteral("Документ %1, ред %2: фирмата няма запис за проект \"%3\"."), {docNo, line, entry});
        const QString key = entry.toUpper();
        if (lineOf.contains(key))
            Refuse(db, "err_PostSale_JobEntryTwice",
                   QStringLiteral("Документ %1, ред %2: записът за проект \"%3\" е вече на ред %4 на документа: "
                                  "един запис се фактурира веднъж. Документът не е осчетоводен."),
                   {docNo, line, VarToStr(e.rows[0][3]), lineOf.value(key)});
        lineOf.insert(key, line);
        if (e.rows[0][0].ToInt() != 0 || !VarToStr(e.rows[0][1]).isEmpty()) {
            const QString by = VarToStr(e.rows[0][1]);
            const SqlResult no = db.Query(QStringLiteral("SELECT DocumentNo FROM D_SaleInvoiceHeader WHERE Comp_Id = "
                                                         "?1 AND Id = ?2"),
                                          {Variant(company), Variant(by)});
            Refuse(db, "err_PostSale_JobEntryInvoiced",
                   QStringLiteral("Документ %1, ред %2: записът за проект \"%3\" е фактуриран вече (%4). "
                                  "Документът не е осчетоводен."),
                   {docNo, line, VarToStr(e.rows[0][3]), no.rows.isEmpty() ? by : VarToStr(no.rows[0][0])});
        }
        if (VarToStr(e.rows[0][2]).compare(contragent, Qt::CaseInsensitive) != 0)
            Refuse(db, "err_PostSale_JobEntryOtherCustomer",
                   QStringLiteral("Документ %1, ред %2: записът за проект \"%3\" е на друг клиент, а не на клиента "
                                  "на документа. Документът не е осчетоводен."),
                   {docNo, line, VarToStr(e.rows[0][3])});
    }
    db.Query(QStringLiteral("UPDATE G_LJobEntry SET Invoiced = 1, SaleInvoice_Id = ?2 WHERE Comp_Id = ?1 AND Id IN "
                            "(SELECT trim(JobEntry_Id) FROM D_SaleInvoiceLine WHERE Comp_Id = ?1 AND Master_Id = ?2)"),
             {Variant(company), Variant(invoice)});
}

// The FormID of the card a sale document is written on when it has a screen of its own (the sale documents of the
// list 10440 and card 10441), else 0.
int documentForm(Database &db, const QString &company, const QString &doc)
{
    const SqlResult column =
        db.Query(QStringLiteral("SELECT 1 FROM pragma_table_info('D_SaleHeader') WHERE name = 'DocForm_Id'"));
    if (column.rows.isEmpty()) return 0;
    const SqlResult form =
        db.Query(QStringLiteral("SELECT ifnull(DocForm_Id, 0) FROM D_SaleHeader WHERE Comp_Id = ?1 AND Id = ?2"),
                 {Variant(company), Variant(doc)});
    return form.rows.isEmpty() ? 0 : form.rows[0][0].ToInt();
}

SqlResult postSale(Database &db, const QList<Variant> &args, const QString &orderBuffer)
{
    const QString routine = QStringLiteral("srv_PostSale");
    const QString doc = RoutineText(args, 4);
    // A debit memo posts with the right of the debit memos' screens, every other document with the sale documents'.
    const SqlResult kindRow = db.Query(QStringLiteral("SELECT DocumentType FROM D_SaleHeader WHERE Comp_Id = ?1 AND "
                                                      "Id = ?2"),
                                       {Variant(RoutineText(args, 0)), Variant(doc)});
    const bool debitForms = !kindRow.rows.isEmpty() && kindRow.rows[0][0].ToInt() == 4;
    // A document written on a screen of its own (D_SaleHeader.DocForm_Id: the card's FormID, its list the one
    // before it) posts with the right of that card and list only.
    const int ownForm = documentForm(db, RoutineText(args, 0), doc);
    const RoutineCaller caller = CheckRoutineCaller(
        db, routine, RoutineText(args, 0), RoutineText(args, 2), RoutineRight::Finish,
        // An order buffer's invoice (named by its buffer) posts with the right of the buffer's screens.
        !orderBuffer.isEmpty() ? QList<int>{10550, 10551}
            : debitForms       ? QList<int>{10630, 10631}
            : ownForm > 0      ? QList<int>{ownForm - 1, ownForm}
                               : QList<int>{10110, 10111, 11050, 11051},
        [&] {
            const SqlResult no = db.Query(QStringLiteral("SELECT DocumentNo FROM D_SaleHeader WHERE Comp_Id = ?1 AND "
                                                         "Id = ?2"),
                                          {Variant(RoutineText(args, 0)), Variant(doc)});
            return Message(db, "err_PostSale_NoFinishRight",
                           QStringLiteral("Текущият потребител няма права за приключване на документи от текущия тип "
                                          "за форма с код : 10111. Документ %1 не е осчетоводен."),
                           {no.rows.isEmpty() ? doc : VarToStr(no.rows[0][0])});
        });
    const QString company = caller.company, bgroup = RoutineText(args, 1), user = caller.user;
    db.CallProcedure(QStringLiteral("usp_RefusePostingInCheck"), {Variant(company), Variant(doc), Variant(0)});
    // An order buffer's invoice (PostOrderBufferInvoice, called by srv_PostSaleOrder of sales/orders/server, never by
    // a client) names its buffer: the goods of its item lines left with the order's shipments, so the invoice takes
    // none out of the store. Only the invoice the buffer's posting wrote for it (its id the buffer's with "-INV") is
    // taken so.
    bool goodsShipped = false;
    if (!orderBuffer.isEmpty()) {
        const QString &buffer = orderBuffer;
        goodsShipped = doc.compare(buffer + QStringLiteral("-INV"), Qt::CaseInsensitive) == 0 &&
            hasRelation(db, QStringLiteral("D_SaleOrderBufHeader")) &&
            !db.Query(QStringLiteral("SELECT 1 FROM D_SaleOrderBufHeader WHERE Comp_Id = ?1 AND Id = ?2"),
                      {Variant(company), Variant(buffer)})
                 .rows.isEmpty();
        if (!goodsShipped)
            Refuse(db, "err_PostSale_NotBufferInvoice",
                   QStringLiteral("Документ %1 не е фактура на буфер за поръчка %2."), {doc, buffer});
    }

    // The server's recalculation first: the document is posted with the figures the server computes, whatever a
    // client stored (srv_RecalcDocument_1 of the sale documents, when the server has it).
    if (!db.Query(QStringLiteral("SELECT 1 FROM D_SaleHeader WHERE Comp_Id = ?1 AND Id = ?2"),
                  {Variant(company), Variant(doc)})
             .rows.isEmpty())
        if (const SqlRoutineEntry *recalc = db.Procedures().Find(QStringLiteral("srv_RecalcDocument_1"));
            recalc && recalc->kind == SqlRoutineKind::Procedure)
            db.CallProcedure(recalc->name, {Variant(company), Variant(doc)});
    const SqlResult head = db.Query(
        QStringLiteral(
            "SELECT DocumentNo, DocumentDate, Contragent_Id, PayMethod_Id, DirectPay, TotalValue_LCY, "
            "TotalVAT_LCY, BusinessGroup_Id, CheckStatus, CurrencyFactor, VatValue, "
            "ifnull(Currency_Id, ''), DocSubType_Id, DocumentType FROM D_SaleHeader WHERE Comp_Id = ?1 AND Id = ?2"),
        {Variant(company), Variant(doc)});
    const SqlResult posted =
        db.Query(QStringLiteral("SELECT DocumentNo FROM D_SaleInvoiceHeader WHERE Comp_Id = ?1 AND SourceDoc_Id = ?2"),
                 {Variant(company), Variant(doc)});
    if (!posted.rows.isEmpty())
        Refuse(db, "err_PostSale_AlreadyPosted", QStringLiteral("Документът е осчетоводен вече: фактура %1."),
               {VarToStr(posted.rows[0][0])});
    if (head.rows.isEmpty())
        Refuse(db, "err_PostSale_NoDocument", QStringLiteral("Фирмата няма документ за продажба \"%1\"."), {doc});
    const QList<Variant> &h = head.rows[0];
    const QString docNo = VarToStr(h[0]);
    // Only a sale invoice (kind 2) or a debit memo (kind 4) posts here: an offer, an order or a credit memo is
    // refused, naming its kind.
    const bool debitMemo = !h[13].IsNull() && h[13].ToInt() == 4;
    if (h[13].IsNull() || (h[13].ToInt() != 2 && !debitMemo)) {
        static const char *const kinds[] = {"оферта", "поръчка", "фактура", "кредитно известие", "дебитно известие"};
        const int kind = h[13].IsNull() ? -1 : h[13].ToInt();
        const QString name = kind >= 0 && kind < 5 ? QString::fromUtf8(kinds[kind])
                                                   : QStringLiteral("документ от вид %1").arg(VarToStr(h[13]));
        Refuse(db, "err_PostSale_NotInvoice",
               QStringLiteral("Документ %1 е %2, а не фактура за продажба: осчетоводяват се само фактури."),
               {docNo, name});
    }
    if (h[8].ToInt() == 1)
        Refuse(db, "err_PostSale_InWarehouseCheck",
               QStringLiteral("Документ %1 е изпратен за проверка в склада и проверката не е приключила: не може да се "
                              "осчетоводи."),
               {docNo});
    // The day of the document (yyyymmdd, the table's form): entries are dated by the day, without a time of day.
    const QString docDate =
        DayOf(db,
              db.Query(QStringLiteral("SELECT '' || DocumentDate FROM D_SaleHeader WHERE Comp_Id = ?1 AND Id = ?2"),
                       {Variant(company), Variant(doc)})
                  .rows[0][0],
              QStringLiteral("Датата на документ %1").arg(docNo));
    // The posting day the card carries (the document's day when it has none): the invoice and every entry are dated
    // by it.
    const QString postDay = [&] {
        const QString day =
            DayOf(db,
                  db.Query(QStringLiteral("SELECT PostingDate FROM D_SaleHeader WHERE Comp_Id = ?1 AND Id = ?2"),
                           {Variant(company), Variant(doc)})
                      .rows[0][0],
                  QStringLiteral("Датата на осчетоводяване на документ %1").arg(docNo));
        return day.isEmpty() ? docDate : day;
    }();
    const QString contragent = VarToStr(h[2]).trimmed();
    // A debit memo charges more for a posted invoice of its customer that stands.
    QString correctedInvoice;
    if (debitMemo) {
        correctedInvoice =
            VarToStr(db.Query(QStringLiteral("SELECT ifnull(trim(AppliesToDoc_Id), '') FROM D_SaleHeader WHERE "
                                             "Comp_Id = ?1 AND Id = ?2"),
                              {Variant(company), Variant(doc)})
                         .rows[0][0]);
        const SqlResult inv = db.Query(QStringLiteral("SELECT DocumentNo, Annulled, ifnull(trim(Contragent_Id), '') "
                                                      "FROM D_SaleInvoiceHeader WHERE Comp_Id = ?1 AND Id = ?2"),
                                       {Variant(company), Variant(correctedInvoice)});
        if (correctedInvoice.isEmpty() || inv.rows.isEmpty())
            Refuse(db, "err_PostSale_DebitMemoNoInvoice",
                   QStringLiteral("Дебитно известие %1: фирмата няма осчетоводена фактура \"%2\", към която е "
                                  "известието. Документът не е осчетоводен."),
                   {docNo, correctedInvoice});
        if (inv.rows[0][1].ToInt() != 0)
            Refuse(db, "err_PostSale_DebitMemoAnnulledInvoice",
                   QStringLiteral("Дебитно известие %1 е към анулирана фактура %2: документът не е осчетоводен."),
                   {docNo, VarToStr(inv.rows[0][0])});
        if (VarToStr(inv.rows[0][2]) != contragent)
            Refuse(db, "err_PostSale_DebitMemoOtherCustomer",
                   QStringLiteral("Дебитно известие %1 е на друг клиент, а не на клиента на фактура %2."),
                   {docNo, VarToStr(inv.rows[0][0])});
    }

    // Lines.
    QList<TLine> lines;
    const SqlResult lr = db.Query(
        QStringLiteral(
            "SELECT l.Id, l.Line_No, l.Type, l.Code, l.Description, l.Quantity, l.TotalValue_LCY, l.VATPercent, "
            "CASE WHEN l.Type = 1 THEN ifnull(i.UnitCost, 0) ELSE 0 END, l.TotalValue, l.VATBaseAmount, "
            "coalesce(nullif(trim(l.GenBusPostGroup_Id), ''), nullif(trim(h.GenBusPostGroup_Id), ''), "
            "c.Gen_Bus_PostingGroup, ''), "
            "coalesce(nullif(trim(l.GenProdPostGroup_Id), ''), CASE WHEN l.Type = 1 THEN i.GenProdPostGroup_Id END, "
            "''), "
            "coalesce(nullif(trim(l.VATBusPostGroup_Id), ''), nullif(trim(h.VATBusPostGroup_Id), ''), "
            "c.VATBus_PostingGroup, ''), "
            "coalesce(nullif(trim(l.VATProdPostGroup_Id), ''), CASE WHEN l.Type = 1 THEN i.VATProdPostGroup_Id END, "
            "''), ifnull(trim(l.AccountDimension_Id), '') "
            "FROM D_SaleLine l JOIN D_SaleHeader h ON h.Comp_Id = l.Comp_Id AND h.Id = l.Master_Id "
            "LEFT JOIN N_Item i ON i.Comp_Id = l.Comp_Id AND i.Id = l.Code "
            "LEFT JOIN N_Contragent c ON c.Comp_Id = h.Comp_Id AND c.Id = h.Contragent_Id "
            "WHERE l.Comp_Id = ?1 AND l.Master_Id = ?2 ORDER BY l.Line_No, l.Id"),
        {Variant(company), Variant(doc)});
    for (const auto &r : lr.rows) {
        TLine l;
        l.lineId = VarToStr(r[0]);
        l.lineNo = r[1].ToInt();
        l.type = r[2].ToInt();
        l.code = VarToStr(r[3]).trimmed();
        l.description = VarToStr(r[4]);
        l.qty = Thousandths(r[5]);
        l.value = Hundredths(r[6]);
        l.rate = Hundredths(r[7]);
        l.cost = TenThousandths(r[8]);
        l.docValue = Hundredths(r[9]);
        l.docBase = Hundredths(r[10]);
        l.genBus = VarToStr(r[11]).trimmed();
        l.genProd = VarToStr(r[12]).trimmed();
        l.vatBus = VarToStr(r[13]).trimmed();
        l.vatProd = VarToStr(r[14]).trimmed();
        l.dimension = VarToStr(r[15]).trimmed();
        lines.append(l);
    }
    if (lines.isEmpty())
        Refuse(db, "err_PostSale_NoLines", QStringLiteral("Документ %1 няма редове: няма какво да се осчетоводи."),
               {docNo});
    // A sale takes goods out: a line with a quantity below 0 would bring them back in, which a credit memo does. A
    // deduction of the customer's advance payment (an advance line below 0) is the one line below 0 a sale takes.
    for (const TLine &l : lines)
        if (!l.advance() && (l.qty < 0 || l.value < 0))
            Refuse(db, "err_PostSale_NegativeLine",
                   QStringLiteral("Ред %1 (%2) на документ %3 е с отрицателно количество или стойност (%4): "
                                  "документът не е осчетоводен. Върнатите стоки се осчетоводяват с кредитно "
                                  "известие."),
                   {QString::number(l.lineNo), l.code.isEmpty() ? l.description : l.code, docNo,
                    QString::number(double(l.qty) / 1000.0, 'f', 3)});

    // The advance lines: each names an advance payment of the document's customer on the line's account, and what the
    // document deducts from one advance leaves it at 0 at least.
    QMap<QString, qint64> advanceTaken;   // account + "\n" + dimension -> the document's net amount on it
    QStringList advanceKeys;
    for (const TLine &l : lines) {
        if (!l.advance()) continue;
        const SqlResult dim = db.Query(
            QStringLiteral("SELECT 1 FROM G_LAccountDimension WHERE Comp_Id = ?1 AND Id = ?2 AND Account_Id = ?3 "
                           "AND ReferenceType = 0 AND Reference_Id = ?4"),
            {Variant(company), Variant(l.dimension), Variant(l.code), Variant(contragent)});
        if (dim.rows.isEmpty())
            Refuse(db, "err_PostSale_AdvanceNotCustomers",
                   QStringLiteral("Ред %1 (%2) на документ %3 е по аванс %4, който не е авансово плащане на клиента по "
                                  "сметка %2: документът не е осчетоводен."),
                   {QString::number(l.lineNo), l.code, docNo, l.dimension});
        const QString key = l.code + u'\n' + l.dimension;
        if (!advanceTaken.contains(key)) advanceKeys << key;
        advanceTaken[key] += l.value;
    }
    for (const QString &key : advanceKeys) {
        const qint64 taken = advanceTaken.value(key);
        if (taken >= 0) continue;
        const QString account = key.section(u'\n', 0, 0), dimension = key.section(u'\n', 1);
        const qint64 left = DimensionBalance(db, company, account, dimension);
        if (left + taken >= 0) continue;
        // Named by the first line that deducts from the advance.
        for (const TLine &l : lines)
            if (l.advance() && l.value < 0 && l.code == account && l.dimension == dimension)
                Refuse(db, "err_PostSale_AdvanceBelowZero",
                       QStringLiteral("Ред %1 (%2) на документ %3 приспада %4 от аванс %5, а по него остават %6: "
                                      "авансът не може да стане отрицателен и документът не е осчетоводен."),
                       {QString::number(l.lineNo), l.description.isEmpty() ? l.code : l.description, docNo,
                        MoneyText(-taken), dimension, MoneyText(left)});
    }

    // The posted series (the sub-document's, else the company's posting setup's), the closed period, the store's
    // stock: the store is the document's business group.
    const QString series = PostedSeries(db, company, VarToStr(h[12]).trimmed(), 0);
    if (series.isEmpty())
        Refuse(db, "err_PostSale_NoSeries",
               QStringLiteral("Фирмата няма серия за номерата на осчетоводените фактури."));
    RefuseClosedDate(db, company, postDay, docNo);
    const QString store = VarToStr(h[7]).trimmed().isEmpty() ? bgroup : VarToStr(h[7]).trimmed();
    QList<TStockTaken> taken;
    for (const TLine &l : lines)
        if (l.type == 1 && l.qty > 0 && !goodsShipped) taken.append({l.code, l.qty});
    RefuseStoreBelowZero(db, company, store, docNo, taken);

    // Totals: the header's against its lines; one VAT amount per rate, by the document's own rule: each rate's VAT
    // is computed in the document's currency on the rate's summed base (a base set by hand in place of the line's
    // net value), and converted with the document's factor. The local VAT of the rates, taken in ascending order,
    // are the steps of the converted running sum, so that they add up to the document's local VAT (the converted
    // whole) and none is more than a cent from its own converted VAT.
    const qint64 totalNet = Hundredths(h[5]), totalGross = Hundredths(h[6]);
    const qint64 factor = qRound64(NumberOf(h[9]) * 1000000.0);   // millionths
    auto local = [factor](qint64 cents) { return DivRound(__int128(cents) * factor, 1000000); };
    qint64 linesNet = 0;
    QMap<qint64, qint64> docBases;        // rate -> the document currency's base
    QMap<qint64, long double> lcyBases;   // rate -> the local base, before its rounding
    for (const TLine &l : lines) {
        linesNet += l.value;
        docBases[l.rate] += l.handSetBase() ? l.docBase : l.docValue;
        lcyBases[l.rate] += l.handSetBase() ? (long double)l.docBase * factor / 1000000.0L : (long double)l.value;
    }
    QMap<qint64, qint64> bases, vats;   // rate -> local base, local VAT
    qint64 docVat = 0, vatSum = 0;
    for (auto it = docBases.cbegin(); it != docBases.cend(); ++it) {
        const qint64 before = local(docVat);
        docVat += VatOf(it.value(), it.key());
        vats[it.key()] = local(docVat) - before;
        vatSum += vats[it.key()];
        const long double b = lcyBases.value(it.key());
        bases[it.key()] = qint64(b < 0 ? -std::floor(-b + 0.5L) : std::floor(b + 0.5L));
    }
    const qint64 headerVat = totalGross - totalNet;
    // The recalculation above made them agree; totals that still disagree (a document no recalculation ran on) are
    // refused.
    if (linesNet != totalNet || headerVat != vatSum || docVat != Hundredths(h[10]))
        Refuse(db, "err_PostSale_Totals",
               QStringLiteral("Сумите на документ %1 (%2 без ДДС, %3 с ДДС) не отговарят на редовете му (%4 без ДДС, "
                              "%5 с ДДС): запишете документа отново."),
               {docNo, MoneyText(totalNet), MoneyText(totalGross), MoneyText(linesNet), MoneyText(linesNet + vatSum)});

    // An advance deducted beyond what the rest of the invoice comes to would leave an invoice below 0.
    if (totalGross < 0)
        Refuse(db, "err_PostSale_NegativeTotal",
               QStringLiteral("Документ %1 е на стойност %2 под 0: приспаднатият аванс е повече от останалите редове и "
                              "документът не е осчетоводен."),
               {docNo, MoneyText(totalGross)});

    // The payment split must add up to the total.
    const QList<TPaymentRow> payments =
        paymentRows(db, args.value(5), company, bgroup.isEmpty() ? VarToStr(h[7]).trimmed() : bgroup,
                    VarToStr(h[3]).trimmed(), h[4].ToInt() == 1, totalGross);
    qint64 paid = 0;
    for (const TPaymentRow &p : payments) paid += p.cents;
    if (paid != totalGross)
        Refuse(db, "err_PostSale_PaymentSum",
               QStringLiteral("Разпределението на плащането (%1) не е равно на сумата на документа (%2)."),
               {MoneyText(paid), MoneyText(totalGross)});
    // A cash row takes money into the cash desk: only the company's cashier takes it, as the session's own user.
    for (const TPaymentRow &p : payments)
        if (p.direct && p.cents > 0) {
            RefuseUnlessCashier(db, caller);
            break;
        }

    // The number of the invoice.
    const QString group = bgroup.isEmpty() ? VarToStr(h[7]).trimmed() : bgroup;
    const QString invoiceNo = NextDocumentNo(db, company, series, docNo, {{QStringLiteral("D_SaleInvoiceHeader")}});
    const QString invoice = VarToStr(db.Query(QStringLiteral("SELECT newid()")).rows[0][0]);
    const QString now = NowText(db);
    const Variant vCompany(company), vInvoice(invoice), vNo(invoiceNo);

    // The invoice, a copy of the document: its totals in the document's currency and in the company's additional
    // one, what is open of it (the whole until the cash rows below pay part of it), the header's attributes, the
    // posting user; not a global invoice, nothing printed yet.
    const TAdditionalCurrency acy(db, company, postDay);
    const int fiscalType = payments.isEmpty() ? 0 : payments.first().fiscalType;
    db.Query(
        QStringLiteral(
            "INSERT INTO D_SaleInvoiceHeader (Id, Comp_Id, BusinessGroup_Id, Series_Id, DocumentNo, DocumentDate, "
            "PostingDate, Contragent_Id, PayMethod_Id, DirectPay, PayTypeFisCheck, PriceIncludingVAT, Currency_Id, "
            "TotalValue_LCY, TotalVAT_LCY, DoNotIncInVATLedger, SourceDoc_Id, C_User_Id, C_Datetime, "
            "C_Businessgroup_Id, CurrencyFactor, IsGlobalInvoice, GlobalInvoiceNo, CopiesPrinted, "
            "FiscalCheckPrintedDate, Annulled, Remaining, Remaining_ACY, TotalValue, TotalVAT, TotalValue_ACY, "
            "TotalVAT_ACY, DocSubType_Id, PayTerm_Id, DueDate, GenBusPostGroup_Id, VATBusPostGroup_Id, Comment, "
            "User_Id, PostingUser_Id, ReasonNotCalcVAT, SourceDocumentNo, ThirdSideOfDeal, DealKind, StatProcedure, "
            "TermsOfDelivery, TransportType, TransportCountry, Receiver, SalesPerson_Id, PurchType163a, "
            "BankAccount_Id, CntrPostingGroup_Id, Absolute_No, DeliveryAddress_Id, LedgerSubjectType) "
            "SELECT ?3, Comp_Id, BusinessGroup_Id, ?4, ?5, ?10, ?13, Contragent_Id, PayMethod_Id, "
            "DirectPay, ?6, PriceIncludingVAT, Currency_Id, TotalValue_LCY, TotalVAT_LCY, DoNotIncInVATLedger, Id, "
            "?7, ?8, ?9, CurrencyFactor, 0, NULL, 0, NULL, 0, TotalVAT_LCY, ?12, TotalValue, TotalVat, ?11, ?12, "
            "nullif(trim(DocSubType_Id), ''), PayTerm_Id, DueDate, GenBusPostGroup_Id, VATBusPostGroup_Id, Comment, "
            "C_User_Id, ?7, ReasonNotCalcVAT, DocumentNo, ThirdSideOfDeal, DealKind, StatProcedure, TermsOfDelivery, "
            "TransportType, TransportCountry, Receiver, SalesPerson_Id, PurchType163a, "
            "nullif(trim(BankAccount_Id), ''), nullif(trim(CntrPostingGroup_Id), ''), nullif(trim(AbsoluteNo), ''), "
            "nullif(trim(DeliveryAddress_ID), ''), nullif(trim(LedgerSubjectType), '') "
            "FROM D_SaleHeader WHERE Comp_Id = ?1 AND Id = ?2"),
        {vCompany, Variant(doc), vInvoice, Variant(series), vNo, Variant(fiscalType), Variant(user), Variant(now),
         Variant(group), Variant(docDate), acy.money(totalNet), acy.money(totalGross), Variant(postDay)});
    db.Query(
        QStringLiteral(
            "INSERT INTO D_SaleInvoiceLine (Id, Comp_Id, Master_Id, Line_No, Type, Code, Description, Measure_Id, "
            "Quantity, UnitPrice_LCY, LineDiscount, VATPercent, TotalValue_LCY, UnitCost_LCY, VATProdPostGroup_Id, "
            "TotalValue, VATBaseAmount, AccountDimension_Id, JobEntry_Id) "
            "SELECT ?3 || '-' || l.Line_No || '-' || l.rowid, l.Comp_Id, ?3, l.Line_No, l.Type, l.Code, "
            "l.Description, i.Measure_Id, l.Quantity, l.UnitPrice_LCY, l.LineDiscount, l.VATPercent, "
            "l.TotalValue_LCY, ifnull(i.UnitCost, 0), "
            "i.VATProdPostGroup_Id, l.TotalValue, l.VATBaseAmount, nullif(trim(l.AccountDimension_Id), ''), "
            "nullif(trim(l.JobEntry_Id), '') "
            "FROM D_SaleLine l "
            "LEFT JOIN N_Item i ON i.Comp_Id = l.Comp_Id AND i.Id = l.Code AND l.Type = 1 "
            "WHERE l.Comp_Id = ?1 AND l.Master_Id = ?2"),
        {vCompany, Variant(doc), vInvoice});
    if (debitMemo)
        db.Query(QStringLiteral("UPDATE D_SaleInvoiceHeader SET AppliesToDocId = ?3, AppliesToDoc_Type = 4 WHERE "
                                "Comp_Id = ?1 AND Id = ?2"),
                 {vCompany, vInvoice, Variant(correctedInvoice)});

    // The accounts: the revenue of each line and the VAT of each rate from the posting setups of the line's groups
    // (the chart's 702 and 4532 where the company has no setup row for them), the receivable from the customer's
    // posting group (411 without one).
    QStringList revenueAccounts, vatAccounts;
    QMap<QString, qint64> revenue, vatByAccount;   // account -> cents
    QMap<qint64, QString> rateAccount;             // rate -> the VAT account of its first line
    QMap<QString, QString> salesAccounts;          // the groups' pair -> its account, looked up once per pair
    for (const TLine &l : lines) {
        // An advance line posts on its own account under its advance (below), not as revenue; its VAT is the rate's.
        if (l.advance()) {
            if (!rateAccount.contains(l.rate))
                rateAccount[l.rate] = VATAccount(db, company, l.vatBus, l.vatProd, QStringLiteral("SalesVATAccount"),
                                                 QStringLiteral("4532"), docNo);
            continue;
        }
        const QString pair = l.genBus + u'\n' + l.genProd;
        if (!salesAccounts.contains(pair))
            salesAccounts[pair] = GeneralAccount(db, company, l.genBus, l.genProd, QStringLiteral("SalesAccount"),
                                                 QStringLiteral("702"), docNo);
        const QString account = salesAccounts.value(pair);
        if (!revenue.contains(account)) revenueAccounts << account;
        revenue[account] += l.value;
        if (!rateAccount.contains(l.rate))
            rateAccount[l.rate] = VATAccount(db, company, l.vatBus, l.vatProd, QStringLiteral("SalesVATAccount"),
                                             QStringLiteral("4532"), docNo);
    }
    for (auto it = vats.cbegin(); it != vats.cend(); ++it) {
        const QString account = rateAccount.value(it.key(), QStringLiteral("4532"));
        if (!vatByAccount.contains(account)) vatAccounts << account;
        vatByAccount[account] += it.value();
    }
    const QString receivable =
        ContragentAccount(db, company, contragent, QStringLiteral("ReceivablesAccount"), QStringLiteral("411"), docNo);

    // Item and value entries of the item lines: the goods leave the document's store at the item's cost.
    const TPostedDocument invoiceDoc{company, invoice, invoiceNo, postDay, group, contragent, store};
    QMap<QString, qint64> lineEntries;
    QList<TItemChargeLine> charges;
    for (const TLine &l : lines) {
        if (l.type == 4) charges.append({l.lineId, l.lineNo, l.code, l.value});
        if (l.type != 1 || goodsShipped) continue;
        const double qty = double(-l.qty) / 1000.0;
        const qint64 entry = WriteItemEntry(db, invoiceDoc, ItemEntryKind::Sale, l.code, l.description, qty);
        const qint64 costCents = DivRound(__int128(l.qty) * l.cost, 100000);   // thousandths x ten-thousandths -> cents
        WriteValueEntry(db, invoiceDoc, ItemEntryKind::Sale, entry, l.code, qty, -costCents, l.value);
        lineEntries[l.lineId] = entry;
    }
    // The item charges' shares: value entries on the item entries that receive them (an order buffer's invoice
    // leaves them to the buffer's posting, which holds its charges' shares and posts them on the goods shipped).
    if (!goodsShipped) PostItemCharges(db, invoiceDoc, doc, docNo, charges, 1, lineEntries, correctedInvoice);

    // The ledger.
    WriteGLEntry(db, invoiceDoc, receivable, QStringLiteral("Вземания от клиенти"), totalGross, 0);
    for (const QString &account : revenueAccounts)
        WriteGLEntry(db, invoiceDoc, account, QStringLiteral("Приходи от продажби"), 0, revenue.value(account));
    // The advance payments: taken on the advance's credit, deducted on its debit.
    for (const QString &key : advanceKeys) {
        const qint64 cents = advanceTaken.value(key);
        if (cents == 0) continue;
        WriteGLEntry(db, invoiceDoc, key.section(u'\n', 0, 0),
                     cents > 0 ? QStringLiteral("Авансово плащане") : QStringLiteral("Приспаднат аванс"),
                     cents < 0 ? -cents : 0, cents > 0 ? cents : 0, key.section(u'\n', 1));
    }
    for (const QString &account : vatAccounts)
        WriteGLEntry(db, invoiceDoc, account, QStringLiteral("ДДС за начисляване"), 0, vatByAccount.value(account));
    for (auto it = bases.cbegin(); it != bases.cend(); ++it)
        WriteVATEntry(db, invoiceDoc, it.value(), vats.value(it.key()), it.key());
    // A document in a foreign currency: the invoice's entry keeps its currency and its amount in it (the document's
    // total with VAT), so that what stays open of it is revalued.
    const SqlResult currency = db.Query(
        QStringLiteral("SELECT ifnull(h.Currency_Id, ''), CAST(round(h.TotalVat * 100) AS INTEGER), ifnull((SELECT "
                       "s.Currency_LCY FROM C_CompanySetup s WHERE s.Id = h.Comp_Id), '') FROM D_SaleHeader h "
                       "WHERE h.Comp_Id = ?1 AND h.Id = ?2"),
        {vCompany, Variant(doc)});
    const QString docCurrency = currency.rows.isEmpty() ? QString() : VarToStr(currency.rows[0][0]).trimmed();
    const bool foreign = !docCurrency.isEmpty() &&
        docCurrency.compare(VarToStr(currency.rows[0][2]).trimmed(), Qt::CaseInsensitive) != 0;
    auto contragentEntry = [&](const TPostedDocument &d, qint64 cents, bool inCurrency) -> qint64 {
        if (contragent.isEmpty()) return 0;
        TContragentEntry e;
        e.postingType = 1;
        e.documentType = debitMemo && d.id == invoice ? 3 : 1;
        e.cents = cents;
        if (inCurrency) {
            e.currency = docCurrency;
            e.currencyCents = currency.rows[0][1].ToInt64();
        }
        return WriteContragentEntry(db, d, e);
    };
    const qint64 invoiceEntry = contragentEntry(invoiceDoc, totalGross, foreign);

    // A payment document per cash row.
    QStringList paymentIds;
    for (const TPaymentRow &p : payments) {
        if (!p.direct || p.cents <= 0) continue;
        const int n = int(paymentIds.size()) + 1;
        const QString id = invoice + QStringLiteral("-P%1").arg(n);
        const QString no = invoiceNo + QStringLiteral("/%1").arg(n);
        // A cash receipt of the receipts journal (type 1, shown on its posted screen): the cash desk of the method on
        // the account side, the customer on the balancing side, paying the invoice (2).
        db.Query(
            QStringLiteral(
                "INSERT INTO G_LJnlLine_Archive (Id, Comp_Id, BusinessGroup_Id, JournalBatch_Id, JournalType, "
                "DocumentNo, "
                "DocumentDate, PostingDate, AccountType, Account_Id, Bal_AccountType, Bal_Account_Id, Gen_PostingType, "
                "AppliesToDoc_Id, AppliesToDoc_Type, ExternalDocumentNo, Contragent_Id, Description, PaymentMethod_Id, "
                "DirectPay, PayTypeFisCheck, AutoPrintFisCheck, CurrencyFactor, Amount, Amount_LCY, C_User_Id, "
                "C_Datetime) "
                "VALUES (?1, ?2, ?3, (SELECT Id FROM G_LJournalBatch WHERE Comp_Id = ?2 AND JournalType = 1 "
                "ORDER BY IsDefault DESC, Id LIMIT 1), 1, ?4, ?5, ?5, 3, ?8, ?13, ?14, 2, ?6, 2, ?15, ?7, ?16, ?8, 1, "
                "?9, (SELECT AutoPrintFisCheck FROM N_CashBankOperation WHERE Comp_Id = ?2 AND PaymentMethod_Id = ?8 "
                "ORDER BY BusinessGroup_Id = ?3 DESC LIMIT 1), 1, ?10, ?10, ?11, ?12)"),
            {Variant(id), vCompany, Variant(group), Variant(no), Variant(postDay), vInvoice,
             contragent.isEmpty() ? Variant::Null() : Variant(contragent), Variant(p.method), Variant(p.fiscalType),
             Money(p.cents), Variant(user), Variant(now), Variant(contragent.isEmpty() ? 2 : 1),
             Variant(contragent.isEmpty() ? receivable : contragent), Variant(invoiceNo),
             Variant(QStringLiteral("Плащане по фактура ") + invoiceNo)});
        const TPostedDocument payment{company, id, no, postDay, group, contragent, store};
        WriteGLEntry(db, payment, CashAccount(), QStringLiteral("Каса"), p.cents, 0);
        WriteGLEntry(db, payment, receivable, QStringLiteral("Вземания от клиенти"), 0, p.cents);
        // The payment settles the invoice: each entry gets the application against the other.
        if (const qint64 paymentEntry = contragentEntry(payment, -p.cents, false))
            SettleEntries(db, company, contragent, postDay, id, invoiceEntry, paymentEntry, p.cents, user, now);
        paymentIds << id;
    }

    // What the cash rows paid is no longer open.
    qint64 cashPaid = 0;
    for (const TPaymentRow &p : payments)
        if (p.direct && p.cents > 0) cashPaid += p.cents;
    if (cashPaid != 0)
        db.Query(QStringLiteral("UPDATE D_SaleInvoiceHeader SET Remaining = ?3, Remaining_ACY = ?4 WHERE Comp_Id = ?1 "
                                "AND Id = ?2"),
                 {vCompany, vInvoice, Money(totalGross - cashPaid), acy.money(totalGross - cashPaid)});

    // The document the sales VAT ledger lists, unless the document stays out of it (DoNotIncInVATLedger 1).
    writeVATDocument(db, company, invoice, contragent, bases, debitMemo ? QStringLiteral("02") : QStringLiteral("01"));

    // The job entries the lines charge are invoiced by this invoice, each once and only the customer's.
    markJobEntries(db, company, invoice, docNo, contragent);

    // The document is posted: it leaves the documents being written.
    db.Query(QStringLiteral("DELETE FROM D_SaleLine WHERE Comp_Id = ?1 AND Master_Id = ?2"), {vCompany, Variant(doc)});
    db.Query(QStringLiteral("DELETE FROM D_SaleHeader WHERE Comp_Id = ?1 AND Id = ?2"), {vCompany, Variant(doc)});

    LogPosting(
        db, args, "PostSale", doc,
        QStringLiteral("Invoice_Id=%1; DocumentNo=%2; Payments=%3").arg(invoice, invoiceNo, paymentIds.join(u';')));
    // [invoice id, shipment id, number, payment ids]: the goods leave with the invoice's own item entries, so no
    // shipment document of its own is written and its place stays empty.
    return Answer(
        {Variant(1), Variant(TVariantArray{vInvoice, Variant(QString()), vNo, Variant(paymentIds.join(u';'))})});
}

// ---- srv_AnnulDocument ---------------------------------------------------------------------------------------------

// srv_AnnulDocument(company, bgroup, user, session, Doc_Id, DocType, AnnulDescr, AnnulDate, DefParam): [0,
// JournalValueLCY]. Annuls a posted sale invoice of the company (whatever the kind the caller passes) through the
// posting kit's annulment writer: each of its entries, and of its payment documents, gets a reversing entry of the
// opposite sign dated AnnulDate (today when it is empty), and the invoice and its payments are marked annulled with
// the reason and date. DefParam 1 annuls the journals' payments of the invoice with it; without it an invoice a
// journal's payment pays is refused. JournalValueLCY: the cash the annulled payments had taken, paid back (Null when
// none was in cash). Refused, with nothing written: an invoice the company does not have, one annulled already, a
// user without the annul right of the posted invoice screens, a date in the company's closed period. The date is
// taken as its day.
SqlResult annulDocument(Database &db, const QList<Variant> &args)
{
    const QString routine = QStringLiteral("srv_AnnulDocument");
    const QString company = RoutineText(args, 0), doc = RoutineText(args, 4), descr = RoutineText(args, 6);
    CheckRoutineCompany(db, routine, company);
    const SqlResult inv = db.Query(QStringLiteral("SELECT DocumentNo, Annulled, TotalVAT_LCY FROM D_SaleInvoiceHeader "
                                                  "WHERE Comp_Id = ?1 AND Id = ?2"),
                                   {Variant(company), Variant(doc)});
    if (inv.rows.isEmpty()) {
        // Not a sale invoice: a posted purchase invoice is annulled by the purchase package's routine.
        if (const SqlRoutineEntry *purchase = db.Procedures().Find(QStringLiteral("usp_AnnulPurchInvoice")); purchase &&
            purchase->kind == SqlRoutineKind::Procedure &&
            DatabaseHasTable(db, QStringLiteral("D_PurchInvoiceHeader")) &&
            !db.Query(QStringLiteral("SELECT 1 FROM D_PurchInvoiceHeader WHERE Comp_Id = ?1 AND Id = ?2"),
                      {Variant(company), Variant(doc)})
                 .rows.isEmpty())
            return db.CallProcedure(purchase->name, args);
        // A posted purchase credit memo by the purchase package's memo routine.
        if (const SqlRoutineEntry *purchMemo = db.Procedures().Find(QStringLiteral("usp_AnnulPurchCrMemo"));
            purchMemo && purchMemo->kind == SqlRoutineKind::Procedure &&
            DatabaseHasTable(db, QStringLiteral("D_PurchCrMemoHeader")) &&
            !db.Query(QStringLiteral("SELECT 1 FROM D_PurchCrMemoHeader WHERE Comp_Id = ?1 AND Id = ?2"),
                      {Variant(company), Variant(doc)})
                 .rows.isEmpty())
            return db.CallProcedure(purchMemo->name, args);
        // A posted sale credit memo is annulled by the memos' routine.
        if (const SqlRoutineEntry *memo = db.Procedures().Find(QStringLiteral("usp_AnnulSaleCrMemo")); memo &&
            memo->kind == SqlRoutineKind::Procedure && DatabaseHasTable(db, QStringLiteral("D_SaleCrMemoHeader")) &&
            !db.Query(QStringLiteral("SELECT 1 FROM D_SaleCrMemoHeader WHERE Comp_Id = ?1 AND Id = ?2"),
                      {Variant(company), Variant(doc)})
                 .rows.isEmpty())
            return db.CallProcedure(memo->name, args);
        Refuse(db, "err_Annul_NoInvoice", QStringLiteral("Фирмата няма осчетоводена фактура \"%1\"."), {doc});
    }
    // A sale invoice: the annul right of the posted invoice screens, as the session's own user (the purchase routine
    // above checks its own).
    const QString invoiceNo = VarToStr(inv.rows[0][0]);
    const QString user =
        PostingCaller(db, routine, args, RoutineRight::Annul, {10120, 10121}, [&] {
            return Message(db, "err_Annul_NoAnnulRight",
                           QStringLiteral("Текущият потребител няма права за анулиране на документи от текущия тип за "
                                          "форма с код : 10121. Фактура %1 не е анулирана."),
                           {invoiceNo});
        }).user;
    if (inv.rows[0][1].ToInt() != 0)
        Refuse(db, "err_Annul_AlreadyAnnulled", QStringLiteral("Фактура %1 е анулирана вече."), {invoiceNo});
    QString day = DayOf(db, args.value(7), QStringLiteral("Датата на анулиране на фактура %1").arg(invoiceNo));
    if (day.isEmpty()) day = Today(db);
    RefuseClosedDate(db, company, day, invoiceNo);
    const Variant date(day);
    const QString now = NowText(db);
    // The journals' payments of the invoice (annulled with it when DefParam asks, else refused: they are annulled
    // through their journal first), then the invoice and the payments its posting wrote that still stand (one annulled
    // on its own already is not reversed again).
    const TAnnulPayments payments =
        AnnulPayments(db, company, doc, args.value(8), day, descr, user, now, "err_Annul_Paid",
                      QStringLiteral("Фактура %1 е платена с плащане %2: анулирайте първо плащането."), invoiceNo);
    ReverseDocuments(db, company, OwnPaymentDocuments(), {Variant(doc)}, day, user, now);
    MarkOwnPaymentsAnnulled(db, company, doc, descr, day);
    // An advance the invoice took and a later invoice deducted already stays: the advance would go below 0.
    const SqlResult advances = db.Query(
        QStringLiteral("SELECT DISTINCT GLAccount_Id, AccountDimension_Id FROM G_LEntry WHERE Comp_Id = ?1 AND "
                       "Document_Id = ?2 AND ifnull(AccountDimension_Id, '') <> ''"),
        {Variant(company), Variant(doc)});
    for (const auto &row : advances.rows) {
        const qint64 left = DimensionBalance(db, company, VarToStr(row[0]), VarToStr(row[1]));
        if (left < 0)
            Refuse(db, "err_Annul_AdvanceDeducted",
                   QStringLiteral("Авансът %1 на фактура %2 е приспаднат вече с %3: анулирайте първо фактурите, които "
                                  "го приспадат."),
                   {VarToStr(row[1]), invoiceNo, MoneyText(-left)});
    }
    // The job entries the invoice charged are open to a later invoice again.
    if (hasRelation(db, QStringLiteral("G_LJobEntry")))
        db.Query(QStringLiteral("UPDATE G_LJobEntry SET Invoiced = 0, SaleInvoice_Id = NULL "
                                "WHERE Comp_Id = ?1 AND SaleInvoice_Id = ?2"),
                 {Variant(company), Variant(doc)});
    // The sales VAT ledger counts the reversal in the annulment's period; the filed period keeps the invoice.
    // Nothing of an annulled invoice is open any more.
    db.Query(QStringLiteral("UPDATE D_SaleInvoiceHeader SET Annulled = 1, AnnulDescr = ?3, AnnulDate = ?4, "
                            "AnnulUser_Id = ?5, Remaining = 0, Remaining_ACY = CASE WHEN Remaining_ACY IS NULL THEN "
                            "NULL ELSE 0 END WHERE Comp_Id = ?1 AND Id = ?2"),
             {Variant(company), Variant(doc), Variant(descr), date, Variant(user)});
    LogPosting(db, args, "AnnulDocument", doc, QStringLiteral("DocType=%1").arg(RoutineText(args, 5)), descr, date);
    return Answer({Variant(0), payments.anyCash ? Money(payments.cashBack) : Variant::Null()});
}

// ---- srv_GetCountOfDocs --------------------------------------------------------------------------------------------

// Where the document chain lists one kind of link for a side (0 sales, 1 purchases, 2 service items) and a document
// kind (0 invoice, 1 credit memo, 2 warehouse document, 3 journal entry): the table or view and the field compared
// with the document id; none where the chain has no list or filters by the applies-to document (which the count
// request does not name).
struct TLinkSource {
    const char *table = nullptr;
    const char *field = nullptr;
};

TLinkSource linkSource(int link, int side, int kind)
{
    const bool s = side == 0, p = side == 1, v = side == 2;
    switch (link) {
    case 0:   // invoices
        if (kind == 0 && s) return {"D_SaleInvoiceHeader", "Id"};
        if (kind == 0 && p) return {"D_PurchInvoiceHeader", "Id"};
        if (kind == 0 && v) return {"D_SaleInvoiceHeader", "AppliesToDocId"};
        return {};
    case 1:   // credit memos
        if (s && kind == 0) return {"D_SaleCrMemoHeader", "AppliesToDocID"};
        if (s && kind == 1) return {"D_SaleCrMemoHeader", "ID"};
        if (p && kind == 0) return {"D_PurchCrMemoHeader", "AppliesToDoc_id"};
        if (p && kind == 1) return {"D_PurchCrMemoHeader", "ID"};
        return {};
    case 2:   // debit memos: no list
        return {};
    case 3:   // warehouse documents
        if (s && (kind == 0 || kind == 1)) return {"D_ShipmentHeader", "AppliesToDoc_Id"};
        if (s && kind == 2) return {"D_ShipmentHeader", "Id"};
        if (p && (kind == 0 || kind == 1)) return {"D_PurchReceiptHeader", "AppliedToDoc_Id"};
        if (p && kind == 2) return {"D_PurchReceiptHeader", "ID"};
        return {};
    case 4:   // item entries
        if (s || v) return {"dv_ItemEntryAndShipmentHeader", kind == 2 ? "Document_Id" : "AppliesToDoc_Id"};
        if (p) return {"dv_ItemEntryAndReceiptHeader", kind == 2 ? "Document_Id" : "AppliedToDoc_Id"};
        return {};
    case 5:
        return {"dv_ItemValueEntry", "Document_Id"};
    case 6:
        return {"dv_Entry", "Document_Id"};
    case 7:
        return {"dv_VATEntry", "Document_Id"};
    case 8:
        return {"dv_ContragentEntry", "Document_Id"};
    case 9:
        return {"dv_ContragentEntryDetail", "Document_Id"};
    case 10:
        return {"G_LBankAccountEntry", "Document_Id"};
    case 11:
        return {"G_LJnlLine_Archive", kind == 3 ? "Id" : "AppliesToDoc_Id"};
    case 12:   // posted service orders
        if (v && kind == 0) return {"D_PostServiceOrderHeader", "Id"};
        return {};
    default:
        return {};
    }
}

// srv_GetCountOfDocs(company, bgroup, user, session, DocId, SaleOrPurch, DocType, Contragent_Id): [0, 13 counts in
// the order of the chain's kinds of link], each the records of the company the chain lists for that kind under its
// filter on the document; a kind whose table this database does not have counts 0. The contragent changes nothing:
// every list of the chain is filtered by the document.
SqlResult getCountOfDocs(Database &db, const QList<Variant> &args)
{
    const QString routine = QStringLiteral("srv_GetCountOfDocs");
    const QString company = RoutineText(args, 0), doc = RoutineText(args, 4);
    CheckRoutineCompany(db, routine, company);
    const int side = int(RoutineWholeNumber(args, 5, routine, QStringLiteral("side")));
    const int kind = int(RoutineWholeNumber(args, 6, routine, QStringLiteral("document kind")));
    TVariantArray counts;
    for (int link = 0; link < 13; ++link) {
        const TLinkSource src = linkSource(link, side, kind);
        qint64 n = 0;
        if (src.table && !doc.isEmpty() && hasRelation(db, QString::fromLatin1(src.table)))
            n = db.Query(QStringLiteral("SELECT count(*) FROM %1 WHERE %2 = ?1 AND Comp_Id = ?2")
                             .arg(QString::fromLatin1(src.table), QString::fromLatin1(src.field)),
                         {Variant(doc), Variant(company)})
                    .rows[0][0]
                    .ToInt64();
        counts.append(Variant(int(n)));
    }
    return Answer({Variant(0), Variant(counts)});
}

// ---- fiscal receipts -------------------------------------------------------------------------------------------------

// The VAT group letter of a rate on the receipt: А 0 %, Б 20 %, Г 9 %, В any other rate.
QString vatGroup(qint64 rateHundredths)
{
    if (rateHundredths == 0) return QStringLiteral("А");
    if (rateHundredths == 2000) return QStringLiteral("Б");
    if (rateHundredths == 900) return QStringLiteral("Г");
    return QStringLiteral("В");
}

// One receipt line as the fiscal printer drivers read it: [description, unit price with VAT, quantity, VAT rate in
// percent (0: a line without VAT), VAT group letter].
Variant receiptLine(const QString &name, qint64 rateHundredths, const Variant &price, double qty)
{
    return Variant(TVariantArray{Variant(name), price, Variant(qty), Variant(double(rateHundredths) / 100.0),
                                 Variant(vatGroup(rateHundredths))});
}

// The receipt lines (receiptLine) of a document's lines at their unit prices with VAT after the discount (the item's
// receipt name where it has one), or for an empty id one line of the amount at the rate of 20 %.
SqlResult receiptLines(Database &db, const QList<Variant> &args, const QString &routine, bool invoiced)
{
    const QString company = RoutineText(args, 0), doc = RoutineText(args, 4);
    CheckRoutineCompany(db, routine, company);
    TVariantArray lines;
    if (doc.isEmpty()) {
        bool ok = false;
        const double amount = NumberOf(args.value(5), &ok);
        if (!ok || amount <= 0)
            throw ESqlError(
                QStringLiteral("%1: the amount \"%2\" is no amount above 0").arg(routine, VarToStr(args.value(5))));
        lines.append(receiptLine(Message(db, "msg_FiscalReceiptPayment", QStringLiteral("Плащане")), 2000,
                                 Money(qRound64(amount * 100.0)), 1.0));
        return Answer({Variant(0), Variant(lines)});
    }
    const QString header = invoiced ? QStringLiteral("D_SaleInvoiceHeader") : QStringLiteral("D_SaleHeader");
    const QString line = invoiced ? QStringLiteral("D_SaleInvoiceLine") : QStringLiteral("D_SaleLine");
    const QString match = invoiced ? QStringLiteral("(h.Id = ?2 OR h.SourceDoc_Id = ?2)") : QStringLiteral("h.Id = ?2");
    const SqlResult h = db.Query(
        QStringLiteral("SELECT h.Id, h.PriceIncludingVAT, h.TotalVAT_LCY FROM %1 h WHERE h.Comp_Id = ?1 AND %2")
            .arg(header, match),
        {Variant(company), Variant(doc)});
    if (h.rows.isEmpty())
        Refuse(db, invoiced ? "err_Receipt_NoInvoice" : "err_Receipt_NoDocument",
               invoiced ? QStringLiteral("Фирмата няма осчетоводена фактура \"%1\".")
                        : QStringLiteral("Фирмата няма документ за продажба \"%1\"."),
               {doc});
    const bool withVat = h.rows[0][1].ToInt() == 1;
    const SqlResult r = db.Query(
        QStringLiteral("SELECT coalesce(nullif(trim(i.Fisc_print_name), ''), l.Description, l.Code), l.VATPercent, "
                       "l.UnitPrice_LCY, l.LineDiscount, l.Quantity FROM %1 l "
                       "LEFT JOIN N_Item i ON i.Comp_Id = l.Comp_Id AND i.Id = l.Code AND l.Type = 1 "
                       "WHERE l.Comp_Id = ?1 AND l.Master_Id = ?2 ORDER BY l.Line_No")
            .arg(line),
        {Variant(company), h.rows[0][0]});
    // Each line at its unit price with VAT after the discount; the group sums as the receipt adds them up.
    qint64 itemized = 0;
    QMap<qint64, qint64> groups;   // rate -> cents
    for (const auto &row : r.rows) {
        const qint64 rate = Hundredths(row[1]);
        // price (ten-thousandths) x (100 % - discount) (hundredths of a percent) x (100 % + rate): to cents.
        const qint64 price = TenThousandths(row[2]);
        const qint64 net = price * (10000 - Hundredths(row[3]));   // 10^-8
        const qint64 gross =
            withVat ? DivRound(net, 1000000) : DivRound(__int128(net) * (10000 + rate), Q_INT64_C(10000000000));
        const qint64 qty = Thousandths(row[4]);
        const qint64 lineCents = DivRound(__int128(gross) * qty, 1000);
        itemized += lineCents;
        groups[rate] += lineCents;
        lines.append(receiptLine(VarToStr(row[0]), rate, Money(gross), double(qty) / 1000.0));
    }
    // Lines whose prices do not add up to the amount paid (the prices with VAT are rounded, the document's VAT is
    // rounded per rate): each line once at its share of the amount, so the receipt adds up to it. A receipt for part
    // of the document (one payment of several): one line per VAT group of the document, the amount shared among the
    // groups as the document's amounts are. The largest share takes the cents the sharing leaves.
    bool ok = false;
    const double asked = NumberOf(args.value(5), &ok);
    const qint64 amount = ok && asked > 0 ? qRound64(asked * 100.0) : Hundredths(h.rows[0][2]);
    if (amount == itemized || itemized <= 0) return Answer({Variant(0), Variant(lines)});
    const bool whole = amount == Hundredths(h.rows[0][2]);
    QList<qint64> weights;
    QList<QString> names;
    QList<qint64> rates;
    if (whole) {
        for (int i = 0; i < r.rows.size(); ++i) {
            names << VarToStr(r.rows[i][0]);
            rates << Hundredths(r.rows[i][1]);
        }
        for (const Variant &line : lines) {
            const TVariantArray &e = line.Elements();
            weights << DivRound(__int128(Hundredths(e[1])) * Thousandths(e[2]), 1000);
        }
    } else {
        const QString what = Message(db, "msg_FiscalReceiptPayment", QStringLiteral("Плащане"));
        for (auto it = groups.cbegin(); it != groups.cend(); ++it) {
            names << what;
            rates << it.key();
            weights << it.value();
        }
    }
    QList<qint64> part;
    qint64 given = 0;
    int largest = 0;
    for (int i = 0; i < weights.size(); ++i) {
        part << DivRound(__int128(amount) * weights[i], itemized);
        given += part[i];
        if (qAbs(weights[i]) > qAbs(weights[largest])) largest = i;
    }
    part[largest] += amount - given;
    TVariantArray shares;
    for (int i = 0; i < part.size(); ++i)
        if (part[i] != 0) shares.append(receiptLine(names[i], rates[i], Money(part[i]), 1.0));
    return Answer({Variant(0), Variant(shares)});
}

SqlResult requestFiscalPrinterData(Database &db, const QList<Variant> &args)
{
    return receiptLines(db, args, QStringLiteral("srv_RequestFiscalPrinterData"), true);
}

SqlResult requestFiscalPrinterDataNotInvoiced(Database &db, const QList<Variant> &args)
{
    return receiptLines(db, args, QStringLiteral("srv_RequestFiscalPrinterDataNotInvoiced"), false);
}

// The id the receipt confirmations send: in single quotes, of which exactly one pair is taken off.
QString quotedId(const QList<Variant> &args)
{
    QString id = RoutineText(args, 4);
    if (id.size() >= 2 && id.startsWith(u'\'') && id.endsWith(u'\'')) id = id.mid(1, id.size() - 2);
    return id;
}

// The screens that print a sale's or a payment's receipt: the sale documents, the posted ones, the payment journals
// and their posted lines. Their print right stamps the receipt printed.
const QList<int> kReceiptForms{10110, 10111, 10120, 10121, 11050, 11051, 830, 1040, 960, 1100};

// Marks the invoice's receipt printed: FiscalCheckPrinted 1, one more in N_Print_Check, the time of the first
// receipt in FiscalCheckPrintedDate.
qint64 markInvoice(Database &db, const QString &company, const QString &invoice)
{
    return db
        .Query(QStringLiteral(
                   "UPDATE D_SaleInvoiceHeader SET FiscalCheckPrinted = 1, N_Print_Check = N_Print_Check + 1, "
                   "FiscalCheckPrintedDate = ifnull(FiscalCheckPrintedDate, ?3) WHERE Comp_Id = ?1 AND Id = ?2"),
               {Variant(company), Variant(invoice), Variant(NowText(db))})
        .rowsAffected;
}

// The ids of the list the receipt confirmations send: one id or several, each in single quotes (an apostrophe in an id
// doubled), separated by commas ("'Id1','Id2'"); a text without any quote is one id. Empty for an empty list, an empty
// id, unbalanced quotes or anything between the quoted ids but a comma: such a text names no payment line.
QStringList receiptIds(const QString &text)
{
    const QString t = text.trimmed();
    if (t.isEmpty()) return {};
    if (!t.contains(u'\'')) return t.contains(u',') ? QStringList() : QStringList{t};
    QStringList ids;
    qsizetype i = 0;
    const qsizetype n = t.size();
    auto skipSpaces = [&] {
        while (i < n && t[i].isSpace()) ++i;
    };
    while (true) {
        skipSpaces();
        if (i >= n || t[i] != u'\'') return {};
        QString id;
        for (++i;; ++i) {
            if (i >= n) return {};   // no closing quote
            if (t[i] == u'\'') {
                if (i + 1 < n && t[i + 1] == u'\'') {
                    id += u'\'';
                    ++i;
                    continue;
                }
                ++i;
                break;
            }
            id += t[i];
        }
        if (id.trimmed().isEmpty()) return {};
        if (!ids.contains(id)) ids << id;
        skipSpaces();
        if (i >= n) return ids;
        if (t[i] != u',') return {};
        ++i;
    }
}

// srv_FiscalCheckPrinted(company, bgroup, user, session, Doc_Id): the receipts of the payment lines listed in Doc_Id
// (receiptIds) were printed: each payment line of the company gets FiscalCheckPrinted 1 and FiscalCheckPrintedDate
// now, and its invoice is marked; an id that is no payment line but an invoice of the company marks the invoice. Ids
// the company has neither way are passed over. [0] when anything was marked; [-1] when nothing was (an empty or
// malformed list, only ids of another company or none at all), with nothing written.
SqlResult fiscalCheckPrinted(Database &db, const QList<Variant> &args)
{
    const QString company = CheckRoutineCaller(db, QStringLiteral("srv_FiscalCheckPrinted"), RoutineText(args, 0),
                                               RoutineText(args, 2), RoutineRight::Print, kReceiptForms)
                                .company;
    const QString now = NowText(db);
    bool marked = false;
    for (const QString &id : receiptIds(RoutineText(args, 4))) {
        const SqlResult pay =
            db.Query(QStringLiteral("SELECT AppliesToDoc_Id FROM G_LJnlLine_Archive WHERE Comp_Id = ?1 AND Id = ?2"),
                     {Variant(company), Variant(id)});
        if (!pay.rows.isEmpty()) {
            db.Query(QStringLiteral("UPDATE G_LJnlLine_Archive SET FiscalCheckPrinted = 1, FiscalCheckPrintedDate = ?3 "
                                    "WHERE Comp_Id = ?1 AND Id = ?2"),
                     {Variant(company), Variant(id), Variant(now)});
            markInvoice(db, company, VarToStr(pay.rows[0][0]));
            marked = true;
        } else if (markInvoice(db, company, id) > 0) {
            marked = true;
        }
    }
    return Answer({Variant(marked ? 0 : -1)});
}

// srv_InvoiceFiscalCheckPrinted(company, bgroup, user, session, Doc_Id): [0]: the receipt of the invoice (its id, or
// the id of the document it was posted from) was printed; [-1] for an invoice the company does not have.
SqlResult invoiceFiscalCheckPrinted(Database &db, const QList<Variant> &args)
{
    const QString company =
        CheckRoutineCaller(db, QStringLiteral("srv_InvoiceFiscalCheckPrinted"), RoutineText(args, 0),
                           RoutineText(args, 2), RoutineRight::Print, kReceiptForms)
            .company;
    const QString id = quotedId(args);
    const SqlResult inv = db.Query(
        QStringLiteral("SELECT Id FROM D_SaleInvoiceHeader WHERE Comp_Id = ?1 AND (Id = ?2 OR SourceDoc_Id = ?2)"),
        {Variant(company), Variant(id)});
    if (inv.rows.isEmpty()) return Answer({Variant(-1)});
    markInvoice(db, company, VarToStr(inv.rows[0][0]));
    return Answer({Variant(0)});
}

// fn_GetContragentAdvancePayment(company, contragent, kind): one row ContragentAdvancePayment, what stays of the
// customer's advance payments (net of VAT): over the company's analytic dimensions of the customer (ReferenceType 0,
// Reference_Id), the credit less the debit of their accounts' entries kept under them (DimensionBalance); 0 for a
// customer without any. Kind 0 is the sale side; kind 1 the purchase side, what was paid to a vendor in advance: the
// debit less the credit of the same entries. Only the session's company.
SqlResult getContragentAdvancePayment(Database &db, const QList<Variant> &args)
{
    const QString routine = QStringLiteral("fn_GetContragentAdvancePayment");
    const QString company = RoutineText(args, 0), contragent = RoutineText(args, 1).trimmed();
    CheckRoutineCompany(db, routine, company);
    qint64 cents = 0;
    if (!contragent.isEmpty() && DatabaseHasTable(db, QStringLiteral("G_LAccountDimension"))) {
        const SqlResult dims = db.Query(QStringLiteral("SELECT Account_Id, Id FROM G_LAccountDimension WHERE Comp_Id = "
                                                       "?1 AND ReferenceType = 0 AND Reference_Id = ?2"),
                                        {Variant(company), Variant(contragent)});
        for (const auto &row : dims.rows) cents += DimensionBalance(db, company, VarToStr(row[0]), VarToStr(row[1]));
    }
    if (RoutineText(args, 2).trimmed() == QLatin1String("1")) cents = -cents;
    return Answer({QStringLiteral("ContragentAdvancePayment")}, {Money(cents)});
}

}   // namespace

SqlResult PostOrderBufferInvoice(Database &db, const QList<Variant> &args, const QString &buffer)
{
    return postSale(db, args, buffer);
}

CORVAN_SERVER_ROUTINES(registry)
{
    registry.AddTableFunction(QStringLiteral("fn_GetContragentAdvancePayment"), 3, 3, getContragentAdvancePayment);
    registry.AddProcedure(QStringLiteral("srv_PostSale"), 6, 6,
                          [](Database &db, const QList<Variant> &args) { return postSale(db, args, QString()); });
    registry.AddProcedure(QStringLiteral("srv_AnnulDocument"), 9, 9, annulDocument);
    registry.AddProcedure(QStringLiteral("srv_GetCountOfDocs"), 8, 8, getCountOfDocs);
    registry.AddProcedure(QStringLiteral("srv_RequestFiscalPrinterData"), 6, 6, requestFiscalPrinterData);
    registry.AddProcedure(QStringLiteral("srv_RequestFiscalPrinterDataNotInvoiced"), 6, 6,
                          requestFiscalPrinterDataNotInvoiced);
    registry.AddProcedure(QStringLiteral("srv_FiscalCheckPrinted"), 5, 5, fiscalCheckPrinted);
    registry.AddProcedure(QStringLiteral("srv_InvoiceFiscalCheckPrinted"), 5, 5, invoiceFiscalCheckPrinted);
    RegisterPenaltyRoutines(registry);
}
