// The posting of purchase invoices on the stand-in server: srv_PostPurchase, the routine behind the server method
// PostPurchase, and usp_AnnulPurchInvoice, which the annulment of documents (srv_AnnulDocument of the sales package)
// hands a posted purchase invoice to. The server calls srv_PostPurchase with the session's company, business group,
// user and session id followed by the document's id, inside one unit of work that it commits when the routine returns
// and rolls back when it raises: a refusal raises with its reason (the texts of this folder's posting.sql) and leaves
// every table as it was.
//
// Posting a purchase invoice (D_PurchHeader / D_PurchaseLine, DocumentType 2) writes the posted invoice
// (D_PurchInvoiceHeader / Line) under the document's own number, per item line an item entry and its value entry
// (the goods come in at their net cost), the general-ledger entries (each line's account debited with its net value,
// the purchase VAT 4531 debited with the VAT, the vendors' account 401 credited with the total with VAT), one VAT
// entry per VAT rate, the vendor's payable (a contragent entry below 0), and the document the purchase VAT ledger
// reads (G_VATDocument, where the accounting package keeps it). A line's account: a ledger-account line (Type 2) its
// own code, any other line the purchase account of the posting setup of the document's and the line's general
// posting groups (G_LPostingSetup.Purch_Account), else 304 (goods). VAT ledger of the lines (VATLedger): 1 full tax
// credit, 2 partial credit, 3 no credit (the VAT is part of the cost: the line's account takes it, the VAT entry
// carries the whole as its base and no VAT, as the purchase ledger lists such a document). A document paid at once
// (DirectPay 1) gets a cash payment document (401 debit, 501 credit) applied against the payable.
#include "PurchPosting.h"

#include "appserver/db/Database.h"
#include "appserver/db/ProcedureRegistry.h"
#include "appserver/db/RoutineChecks.h"

#include <QtCore/QDate>
#include <QtCore/QMap>
#include <QtCore/QRegularExpression>

namespace {

// ---- values ---------------------------------------------------------------------------------------------------------

double numberOf(const Variant &v)
{
    if (v.IsNull() || v.IsEmpty() || v.IsArray()) return 0;
    QString s = VarToStr(v).trimmed();
    s.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double d = s.toDouble(&ok);
    return ok ? d : 0;
}

qint64 hundredths(const Variant &v)
{
    return qRound64(numberOf(v) * 100.0);
}

// n / d rounded half away from zero (d > 0).
qint64 divRound(__int128 n, qint64 d)
{
    const __int128 a = n < 0 ? -n : n;
    const __int128 m = a / d + (2 * (a % d) >= d ? 1 : 0);
    return qint64(n < 0 ? -m : m);
}

Variant money(qint64 cents)
{
    return Variant(double(cents) / 100.0);
}

QString moneyText(qint64 cents)
{
    return QString::number(double(cents) / 100.0, 'f', 2);
}

SqlResult answer(const QList<Variant> &row)
{
    SqlResult out;
    out.columns.append({QStringLiteral("Result"), QStringLiteral("INTEGER"), QString(), QString()});
    for (int i = 1; i < row.size(); ++i)
        out.columns.append({QStringLiteral("Value%1").arg(i), QString(), QString(), QString()});
    out.rows.append(row);
    return out;
}

// The text of a message of posting.sql (its Bulgarian caption), "%1".. replaced by the values.
QString message(Database &db, const char *key, const QString &fallback, const QStringList &values = {})
{
    QString text = fallback;
    const SqlResult r =
        db.Query(QStringLiteral("SELECT Caption FROM S_Constants WHERE Id = ?1"), {Variant(QString::fromLatin1(key))});
    if (!r.rows.isEmpty() && !VarToStr(r.rows[0][0]).isEmpty()) text = VarToStr(r.rows[0][0]);
    for (int i = 0; i < values.size(); ++i) text.replace(QStringLiteral("%%1").arg(i + 1), values[i]);
    return text;
}

[[noreturn]] void refuse(Database &db, const char *key, const QString &fallback, const QStringList &values = {})
{
    throw ESqlError(message(db, key, fallback, values));
}

QString nowText(Database &db)
{
    return VarToStr(db.Query(QStringLiteral("SELECT strftime('%Y%m%d %H:%M:%S', 'now', 'localtime')")).rows[0][0]);
}

qint64 lastId(Database &db)
{
    return db.Query(QStringLiteral("SELECT last_insert_rowid()")).rows[0][0].ToInt64();
}

// A date the client sends (a date value, "yyyymmdd[ hh:nn:ss]" or "dd.mm.yyyy") as its day (yyyymmdd); empty for none;
// a text that names no day is refused with what.
QString dayOf(Database &db, const Variant &v, const QString &what)
{
    if (v.IsNull() || v.IsEmpty()) return QString();
    const QString t = VarToStr(db.Query(QStringLiteral("SELECT '' || ?1"), {v}).rows[0][0]).trimmed();
    if (t.isEmpty()) return QString();
    static const QRegularExpression compact(QStringLiteral("^(\\d{8})([ T].*)?$"));
    static const QRegularExpression dotted(QStringLiteral("^(\\d{1,2})\\.(\\d{1,2})\\.(\\d{4})( .*)?$"));
    QString day;
    if (const auto m = compact.match(t); m.hasMatch())
        day = m.captured(1);
    else if (const auto d = dotted.match(t); d.hasMatch())
        day = d.captured(3) + d.captured(2).rightJustified(2, u'0') + d.captured(1).rightJustified(2, u'0');
    if (day.isEmpty() || !QDate::fromString(day, QStringLiteral("yyyyMMdd")).isValid())
        throw ESqlError(QStringLiteral("%1 \"%2\" не е дата.").arg(what, t));
    return day;
}

QString shownDate(const QString &text)
{
    return text.size() < 8 ? text : text.mid(6, 2) + u'.' + text.mid(4, 2) + u'.' + text.left(4);
}

// The closed-period rule (fn_PostingDateClosed of the base package) with its one message.
void refuseClosedDate(Database &db, const QString &company, const QString &day, const QString &document)
{
    const SqlResult r = db.Query(QStringLiteral("SELECT fn_PostingDateClosed(?1, ?2), (SELECT ifnull(ClosedUntil, '') "
                                                "FROM C_PostingSetup WHERE Comp_Id = ?1)"),
                                 {Variant(company), Variant(day)});
    if (r.rows.isEmpty() || r.rows[0][0].ToInt() != 1) return;
    refuse(db, "err_PostingDateClosed",
           QStringLiteral("Периодът до %1 е приключен: документ %2 с дата %3 не може да се осчетоводи или анулира."),
           {shownDate(VarToStr(r.rows[0][1]).trimmed().left(8)), document, shownDate(day)});
}

// The routine acts for the session's own user only (a session calling it through ExecuteStoredProcedure names no
// other user's rights).
void checkUser(Database &db, const QString &routine, const QString &user)
{
    const SqlGuardPolicy &g = db.Guard();
    if (g.active && user.compare(g.user, Qt::CaseInsensitive) != 0)
        throw ESqlError(QStringLiteral("Refused: %1 acts for the session's own user only").arg(routine));
}

// Whether the user holds the right (a column of v_UserFormRights) on the purchase document screen through the rights
// groups the company gives the user; the system administrator holds every right.
bool holdsRight(Database &db, const QString &company, const QString &user, const char *right)
{
    if (user.compare(QLatin1String("SYSADMIN"), Qt::CaseInsensitive) == 0) return true;
    return !db.Query(QStringLiteral("SELECT 1 FROM N_Users u JOIN v_UserFormRights r ON r.Comp_Id = u.Comp_Id "
                                    "AND r.User_Id = u.Id WHERE u.Comp_Id = ?1 AND u.Id = ?2 AND u.Is_Active = 1 "
                                    "AND r.Form_Id = 700 AND r.%1 = 1 LIMIT 1")
                         .arg(QString::fromLatin1(right)),
                     {Variant(company), Variant(user)})
                .rows.isEmpty();
}

void logPosting(Database &db, const QList<Variant> &args, const char *method, const QString &doc, const QString &params,
                const QString &descr = QString(), const Variant &date = Variant::Null())
{
    SqlGuardRelax relax(db);
    db.Query(
        QStringLiteral("INSERT INTO S_PostingLog (Comp_Id, BusinessGroup_Id, User_Id, Method, Doc_Id, Params, "
                       "AnnulDescr, AnnulDate, Session_Id, C_DateTime) "
                       "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, strftime('%Y%m%d %H:%M:%S', 'now', 'localtime'))"),
        {Variant(RoutineText(args, 0)), Variant(RoutineText(args, 1)), Variant(RoutineText(args, 2)),
         Variant(QString::fromLatin1(method)), Variant(doc), Variant(params), Variant(descr), date,
         Variant(RoutineText(args, 3))});
}

// Applies an amount (cents, taken off the entry's remaining) of a contragent entry against another; the entry is
// closed once nothing is left of it.
void applyEntries(Database &db, const QString &company, const QString &contragent, const QString &day,
                  const QString &document, qint64 entry, qint64 against, qint64 applied, const QString &user,
                  const QString &now)
{
    db.Query(QStringLiteral("INSERT INTO G_ContragentEntryDetail (Comp_Id, ContragentEntry_Id, EntryType, PostingDate, "
                            "Contragent_Id, Document_Id, AppliedCntrEntry_Id, Amount, User_Id, C_datetime) "
                            "VALUES (?1, ?2, 2, ?3, ?4, ?5, ?6, ?7, ?8, ?9)"),
             {Variant(company), Variant(entry), Variant(day), Variant(contragent), Variant(document), Variant(against),
              money(-applied), Variant(user), Variant(now)});
    db.Query(QStringLiteral("UPDATE G_ContragentEntry SET Opened = 0, ClosedByEntry_Id = ?2, ClosedAtDate = ?3 "
                            "WHERE Id = ?1 AND round(Amount + (SELECT ifnull(sum(d.Amount), 0) FROM "
                            "G_ContragentEntryDetail d WHERE d.ContragentEntry_Id = ?1), 2) = 0"),
             {Variant(entry), Variant(against), Variant(day)});
}

// ---- srv_PostPurchase ---------------------------------------------------------------------------------------------

struct TLine {
    int lineNo = 0, type = 1, ledger = 1;
    QString code, description, account;
    double qtyBase = 0;
    qint64 value = 0, vat = 0, rate = 0;   // local cents, local cents, hundredths of a percent
    qint64 groupBase = 0;                  // what the line adds to its rate's VAT base, document currency cents
};

QString ledgerKind(int ledger)
{
    return ledger == 3 ? QStringLiteral("NOCREDIT") : ledger == 2 ? QStringLiteral("PART") : QStringLiteral("FULL");
}

// srv_PostPurchase(company, bgroup, user, session, DocId[, outCreatedDocs as sent]): [1, [invoice id, Null, Null,
// number, sub-type]]. Refused, with nothing written: a user without the finish right of the purchase document screen,
// a document the company does not have or posted already, one that is no invoice (offers, orders and credit memos are
// not posted here), one whose warehouse check is under way, without a number, a vendor or lines, a line with a
// quantity or value below 0, a ledger-account line without its account, lines of several VAT ledgers, totals that do
// not match the lines, a number a posted invoice of the company holds, a day in the company's closed period. The
// server's recalculation of the document runs first. Entries are dated by the document's posting date (its date when
// it has none).
SqlResult postPurchase(Database &db, const QList<Variant> &args)
{
    const QString routine = QStringLiteral("srv_PostPurchase");
    const QString company = RoutineText(args, 0), bgroup = RoutineText(args, 1), user = RoutineText(args, 2);
    const QString doc = RoutineText(args, 4);
    CheckRoutineCompany(db, routine, company);
    checkUser(db, routine, user);
    const Variant vCompany(company), vDoc(doc);

    const bool exists =
        !db.Query(QStringLiteral("SELECT 1 FROM D_PurchHeader WHERE Comp_Id = ?1 AND Id = ?2"), {vCompany, vDoc})
             .rows.isEmpty();
    if (exists)
        if (const SqlRoutineEntry *recalc = db.Procedures().Find(QStringLiteral("srv_RecalcDocument_0"));
            recalc && recalc->kind == SqlRoutineKind::Procedure)
            db.CallProcedure(recalc->name, {vCompany, vDoc});
    const SqlResult head = db.Query(
        QStringLiteral("SELECT DocumentNo, DocumentType, Contragent_Id, PayMethod_Id, DirectPay, TotalValue_LCY, "
                       "VATValue_LCY, TotalVAT_LCY, BusinessGroup_Id, CheckStatus, '' || DocumentDate, "
                       "'' || PostingDate, '' || DueDate, VendorInvoiceNo, GenBusPostGroup_Id, DocSubType_Id, "
                       "CASE WHEN ifnull(Currency_Id, '') = '' THEN 1 ELSE CurrencyFactor END "
                       "FROM D_PurchHeader WHERE Comp_Id = ?1 AND Id = ?2"),
        {vCompany, vDoc});
    const QString shownNo = head.rows.isEmpty() ? doc : VarToStr(head.rows[0][0]);
    if (!holdsRight(db, company, user, "FinishRight"))
        refuse(db, "err_PostPurch_NoFinishRight",
               QStringLiteral("Текущият потребител няма права за приключване на документи от текущия тип за форма с "
                              "код : 700. Документ %1 не е осчетоводен."),
               {shownNo});
    const SqlResult posted =
        db.Query(QStringLiteral("SELECT DocumentNo FROM D_PurchInvoiceHeader WHERE Comp_Id = ?1 AND SourceDoc_Id = ?2"),
                 {vCompany, vDoc});
    if (!posted.rows.isEmpty())
        refuse(db, "err_PostPurch_AlreadyPosted", QStringLiteral("Документът е осчетоводен вече: фактура %1."),
               {VarToStr(posted.rows[0][0])});
    if (head.rows.isEmpty())
        refuse(db, "err_PostPurch_NoDocument", QStringLiteral("Фирмата няма документ за покупка \"%1\"."), {doc});
    const QList<Variant> &h = head.rows[0];
    const QString docNo = VarToStr(h[0]).trimmed();
    if (h[1].ToInt() != 2)
        refuse(db, "err_PostPurch_NotInvoice",
               QStringLiteral("Документ %1 не е фактура за покупка: осчетоводяват се само фактури."), {shownNo});
    if (h[9].ToInt() == 1)
        refuse(db, "err_PostPurch_InWarehouseCheck",
               QStringLiteral("Документ %1 е изпратен за проверка в склада и проверката не е приключила: не може да се "
                              "осчетоводи."),
               {shownNo});
    if (docNo.isEmpty())
        refuse(db, "err_PostPurch_NoNumber", QStringLiteral("Документът за покупка няма номер: запишете го отново."));
    const QString vendor = VarToStr(h[2]).trimmed();
    if (vendor.isEmpty())
        refuse(db, "err_PostPurch_NoVendor", QStringLiteral("Документ %1 няма доставчик: не е осчетоводен."), {docNo});
    const QString docDate = dayOf(db, h[10], QStringLiteral("Датата на документ %1").arg(docNo));
    QString day = dayOf(db, h[11], QStringLiteral("Датата на осчетоводяване на документ %1").arg(docNo));
    if (day.isEmpty()) day = docDate;
    QString due = dayOf(db, h[12], QStringLiteral("Падежът на документ %1").arg(docNo));
    if (due.isEmpty()) due = day;

    // The lines and their accounts.
    const bool postingSetup = DatabaseHasTable(db, QStringLiteral("G_LPostingSetup"));
    const SqlResult lr = db.Query(
        QStringLiteral("SELECT l.Line_No, l.Type, l.Code, l.Description, l.Quantity, "
                       "CASE WHEN l.Quantity_Base <> 0 THEN l.Quantity_Base ELSE l.Quantity * "
                       "CASE WHEN l.QtyPerUnitOfMeasure <> 0 THEN l.QtyPerUnitOfMeasure ELSE 1 END END, "
                       "l.TotalValue_LCY, l.VATValue_LCY, l.VATPercent, l.VATLedger, l.GenProdPostGroup_Id, "
                       "l.TotalValue, l.VATBaseAmount "
                       "FROM D_PurchaseLine l WHERE l.Comp_Id = ?1 AND l.Master_Id = ?2 ORDER BY l.Line_No, l.Id"),
        {vCompany, vDoc});
    QList<TLine> lines;
    for (const auto &r : lr.rows) {
        TLine l;
        l.lineNo = r[0].ToInt();
        l.type = r[1].ToInt();
        l.code = VarToStr(r[2]).trimmed();
        l.description = VarToStr(r[3]);
        l.qtyBase = numberOf(r[5]);
        l.value = hundredths(r[6]);
        l.vat = hundredths(r[7]);
        const qint64 valueAcy = hundredths(r[11]), baseAcy = hundredths(r[12]);
        l.groupBase = baseAcy != valueAcy ? baseAcy : valueAcy;
        l.rate = hundredths(r[8]);
        l.ledger = r[9].IsNull() ? 1 : r[9].ToInt();
        if (numberOf(r[4]) < 0 || l.value < 0 || l.vat < 0)
            refuse(db, "err_PostPurch_NegativeLine",
                   QStringLiteral("Ред %1 (%2) на документ %3 е с отрицателно количество или стойност: документът не е "
                                  "осчетоводен. Върнатите стоки се осчетоводяват с кредитно известие."),
                   {QString::number(l.lineNo), l.code.isEmpty() ? l.description : l.code, docNo});
        if (l.type == 2) {
            l.account = l.code;
            if (l.account.isEmpty())
                refuse(db, "err_PostPurch_NoAccount",
                       QStringLiteral("Ред %1 на документ %2 е счетоводна сметка без код: документът не е "
                                      "осчетоводен."),
                       {QString::number(l.lineNo), docNo});
        } else {
            if (postingSetup)
                l.account = VarToStr(db.Query(QStringLiteral("SELECT Purch_Account FROM G_LPostingSetup WHERE "
                                                             "Comp_Id = ?1 AND Gen_Bus_PostingGroup = ?2 AND "
                                                             "Gen_Prod_PostingGroup = ?3 LIMIT 1"),
                                              {vCompany, Variant(VarToStr(h[14]).trimmed()), r[10]})
                                         .rows.value(0)
                                         .value(0))
                                .trimmed();
            if (l.account.isEmpty()) l.account = QStringLiteral("304");
        }
        lines.append(l);
    }
    if (lines.isEmpty())
        refuse(db, "err_PostPurch_NoLines", QStringLiteral("Документ %1 няма редове: няма какво да се осчетоводи."),
               {docNo});
    // The purchase VAT ledger lists a document in the columns of one kind of tax credit.
    for (const TLine &l : lines)
        if (ledgerKind(l.ledger) != ledgerKind(lines.first().ledger))
            refuse(db, "err_PostPurch_MixedLedger",
                   QStringLiteral("Редовете на документ %1 са за различни колони на дневника за покупки (ред %2 и ред "
                                  "%3): осчетоводете ги с отделни документи."),
                   {docNo, QString::number(lines.first().lineNo), QString::number(l.lineNo)});
    const QString kind = ledgerKind(lines.first().ledger);
    const bool noCredit = kind == QLatin1String("NOCREDIT");

    // Totals: the header's against its lines. The document's VAT is rounded once per rate, on the rate's VAT base in
    // the document's currency (a line's typed VAT base where it has one), then taken into local currency: each rate's
    // VAT entry is that, the rate of the largest base taking the cent the conversion of the whole leaves. A line's
    // own VAT only shares out the VAT of a purchase without tax credit among the accounts.
    const double factor = numberOf(h[16]) > 0 ? numberOf(h[16]) : 1.0;
    const qint64 totalNet = hundredths(h[5]), totalVat = hundredths(h[6]), totalGross = hundredths(h[7]);
    qint64 linesNet = 0, linesVat = 0;
    QMap<qint64, qint64> bases, groupBases, vats;   // rate -> cents
    QMap<QString, qint64> debits;                   // account -> cents
    QStringList accounts;
    for (const TLine &l : lines) {
        linesNet += l.value;
        linesVat += l.vat;
        bases[l.rate] += l.value;
        groupBases[l.rate] += l.groupBase;
        if (!debits.contains(l.account)) accounts << l.account;
        debits[l.account] += l.value + (noCredit ? l.vat : 0);
    }
    qint64 vatSum = 0, largest = bases.isEmpty() ? 0 : bases.firstKey();
    for (auto it = groupBases.cbegin(); it != groupBases.cend(); ++it) {
        const qint64 vatAcy = divRound(__int128(it.value()) * it.key(), 10000);
        vats[it.key()] = qRound64(double(vatAcy) * factor);
        vatSum += vats[it.key()];
        if (qAbs(bases.value(it.key())) > qAbs(bases.value(largest))) largest = it.key();
    }
    const qint64 rest = totalVat - vatSum;
    if (linesNet != totalNet || qAbs(rest) > vats.size() || totalNet + totalVat != totalGross)
        refuse(
            db, "err_PostPurch_Totals",
            QStringLiteral("Сумите на документ %1 (%2 без ДДС, %3 ДДС, %4 с ДДС) не отговарят на редовете му (%5 без "
                           "ДДС, %6 ДДС): запишете документа отново."),
            {docNo, moneyText(totalNet), moneyText(totalVat), moneyText(totalGross), moneyText(linesNet),
             moneyText(vatSum)});
    vats[largest] += rest;
    // Without tax credit the accounts take the document's VAT: what the lines' own VAT leaves goes to the largest.
    if (noCredit && linesVat != totalVat) {
        QString top = accounts.first();
        for (const QString &a : accounts)
            if (qAbs(debits.value(a)) > qAbs(debits.value(top))) top = a;
        debits[top] += totalVat - linesVat;
    }
    refuseClosedDate(db, company, day, docNo);
    if (!db.Query(QStringLiteral("SELECT 1 FROM D_PurchInvoiceHeader WHERE Comp_Id = ?1 AND DocumentNo = ?2"),
                  {vCompany, Variant(docNo)})
             .rows.isEmpty())
        refuse(db, "err_PostPurch_NumberTaken",
               QStringLiteral("Осчетоводена фактура за покупка с номер %1 вече има: документът не е осчетоводен."),
               {docNo});

    // The posted invoice, a copy of the document.
    const QString group = bgroup.isEmpty() ? VarToStr(h[8]).trimmed() : bgroup;
    const QString invoice = VarToStr(db.Query(QStringLiteral("SELECT newid()")).rows[0][0]);
    const QString now = nowText(db);
    const Variant vInvoice(invoice), vNo(docNo), vDay(day);
    db.Query(
        QStringLiteral(
            "INSERT INTO D_PurchInvoiceHeader (Id, Comp_Id, BusinessGroup_Id, DocSubType_Id, Series_Id, DocumentNo, "
            "DocumentDate, PostingDate, Contragent_Id, VendorInvoiceNo, VendorOrderNo, PayMethod_Id, DirectPay, "
            "PriceIncludingVAT, Currency_Id, CurrencyFactor, GenBusPostGroup_Id, VATBusPostGroup_Id, PayTerm_Id, "
            "DueDate, LedgerSubjectType, TotalValue, VatValue, TotalVat, TotalValue_LCY, VATValue_LCY, TotalVAT_LCY, "
            "SourceDoc_Id, Comment, PostingUser_Id, User_Id, C_Datetime, C_Businessgroup_Id) "
            "SELECT ?3, Comp_Id, BusinessGroup_Id, DocSubType_Id, Series_Id, DocumentNo, ?4, ?5, Contragent_Id, "
            "VendorInvoiceNo, VendorOrderNo, PayMethod_Id, DirectPay, PriceIncludingVAT, Currency_Id, CurrencyFactor, "
            "GenBusPostGroup_Id, VATBusPostGroup_Id, PayTerm_Id, ?6, LedgerSubjectType, TotalValue, VatValue, "
            "TotalVat, TotalValue_LCY, VATValue_LCY, TotalVAT_LCY, Id, Comment, ?7, C_User_Id, ?8, ?9 "
            "FROM D_PurchHeader WHERE Comp_Id = ?1 AND Id = ?2"),
        {vCompany, vDoc, vInvoice, Variant(docDate), vDay, Variant(due), Variant(user), Variant(now), Variant(group)});
    db.Query(QStringLiteral(
                 "INSERT INTO D_PurchInvoiceLine (Id, Comp_Id, Master_Id, Line_No, Type, Code, Description, "
                 "Measure_Id, Quantity, Quantity_Base, DirectUnitCost_ACY, UnitPrice_LCY, LineDiscount, VATPercent, "
                 "VATLedger, TotalValue, VATValue, TotalVAT, TotalValue_LCY, VATValue_LCY, TotalVAT_LCY, "
                 "GenProdPostGroup_Id, VATProdPostGroup_Id) "
                 "SELECT ?3 || '-' || l.Line_No || '-' || l.rowid, l.Comp_Id, ?3, l.Line_No, l.Type, l.Code, "
                 "l.Description, l.Measure_Id, l.Quantity, l.Quantity_Base, l.DirectUnitCost_ACY, l.UnitCost_LCY, "
                 "l.LineDiscount, l.VATPercent, l.VATLedger, l.TotalValue, l.VATValue, l.TotalVAT, l.TotalValue_LCY, "
                 "l.VATValue_LCY, l.TotalVAT_LCY, l.GenProdPostGroup_Id, l.VATProdPostGroup_Id FROM D_PurchaseLine l "
                 "WHERE l.Comp_Id = ?1 AND l.Master_Id = ?2"),
             {vCompany, vDoc, vInvoice});

    // The goods come in: an item entry and its value entry per item line.
    for (const TLine &l : lines) {
        if (l.type != 1) continue;
        db.Query(QStringLiteral("INSERT INTO G_LItemEntry (Comp_Id, Document_Id, AppliesToDoc_Id, DocumentNo, "
                                "PostingDate, Item_Id, Description, Quantity) VALUES (?1, ?2, ?2, ?3, ?4, ?5, ?6, ?7)"),
                 {vCompany, vInvoice, vNo, vDay, Variant(l.code), Variant(l.description), Variant(l.qtyBase)});
        const qint64 entry = lastId(db);
        db.Query(QStringLiteral("INSERT INTO G_ValueEntry (Comp_Id, ItemEntry_Id, Document_Id, DocumentNo, "
                                "PostingDate, Item_Id, Quantity, CostAmount) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)"),
                 {vCompany, Variant(entry), vInvoice, vNo, vDay, Variant(l.code), Variant(l.qtyBase),
                  money(l.value + (noCredit ? l.vat : 0))});
    }

    // The ledger.
    auto gl = [&](const QString &document, const QString &no, const QString &account, const QString &what, qint64 debit,
                  qint64 credit) {
        db.Query(QStringLiteral("INSERT INTO G_LEntry (Comp_Id, Document_Id, DocumentNo, PostingDate, GLAccount_Id, "
                                "Description, DebitAmount, CreditAmount) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)"),
                 {vCompany, Variant(document), Variant(no), vDay, Variant(account), Variant(what), money(debit),
                  money(credit)});
    };
    for (const QString &account : accounts)
        if (debits.value(account) != 0)
            gl(invoice, docNo, account, QStringLiteral("Покупка по фактура ") + docNo, debits.value(account), 0);
    if (!noCredit && totalVat != 0)
        gl(invoice, docNo, QStringLiteral("4531"), QStringLiteral("ДДС за покупки"), totalVat, 0);
    gl(invoice, docNo, QStringLiteral("401"), QStringLiteral("Задължения към доставчици"), 0, totalGross);
    for (auto it = bases.cbegin(); it != bases.cend(); ++it) {
        const qint64 vat = vats.value(it.key());
        db.Query(QStringLiteral("INSERT INTO G_VATEntry (Comp_Id, Document_Id, DocumentNo, PostingDate, VATBase, "
                                "VATAmount, VATPercent) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)"),
                 {vCompany, vInvoice, vNo, vDay, money(noCredit ? it.value() + vat : it.value()),
                  money(noCredit ? 0 : vat), Variant(double(it.key()) / 100.0)});
    }

    // The vendor's payable.
    const QString external = VarToStr(h[13]).trimmed();
    auto contragentEntry = [&](const QString &document, const QString &no, int type, qint64 cents,
                               const QString &what) {
        db.Query(QStringLiteral("INSERT INTO G_ContragentEntry (Comp_Id, Businessgroup_Id, Contragent_Id, Document_Id, "
                                "DocumentNo, DocumentType, ExternalDocNo, Description, Gen_PostingType, PostingDate, "
                                "DueDate, Amount, Opened) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, 0, ?9, ?10, ?11, 1)"),
                 {vCompany, Variant(group), Variant(vendor), Variant(document), Variant(no), Variant(type),
                  external.isEmpty() ? Variant::Null() : Variant(external), Variant(what), vDay,
                  Variant(type == 1 ? due : day), money(cents)});
        return lastId(db);
    };
    const qint64 payable = contragentEntry(invoice, docNo, 1, -totalGross, QStringLiteral("Фактура за покупка"));

    // Paid at once: a cash payment document settles the payable.
    QString payment;
    if (h[4].ToInt() == 1 && totalGross > 0) {
        payment = invoice + QStringLiteral("-P1");
        const QString no = docNo + QStringLiteral("/1");
        db.Query(
            QStringLiteral("INSERT INTO G_LJnlLine_Archive (Id, Comp_Id, BusinessGroup_Id, DocumentNo, DocumentDate, "
                           "PostingDate, AccountType, Account_Id, Gen_PostingType, AppliesToDoc_Id, AppliesToDoc_Type, "
                           "ExternalDocumentNo, Contragent_Id, Description, PaymentMethod_Id, DirectPay, Amount, "
                           "Amount_LCY, C_User_Id, C_Datetime) VALUES (?1, ?2, ?3, ?4, ?5, ?5, 0, ?6, 2, ?7, 2, ?8, "
                           "?6, ?9, ?10, 1, ?11, ?11, ?12, ?13)"),
            {Variant(payment), vCompany, Variant(group), Variant(no), vDay, Variant(vendor), vInvoice, Variant(docNo),
             Variant(QStringLiteral("Плащане по фактура ") + docNo), Variant(VarToStr(h[3]).trimmed()),
             money(totalGross), Variant(user), Variant(now)});
        gl(payment, no, QStringLiteral("401"), QStringLiteral("Задължения към доставчици"), totalGross, 0);
        gl(payment, no, QStringLiteral("501"), QStringLiteral("Каса"), 0, totalGross);
        const qint64 paid = contragentEntry(payment, no, 4, totalGross, QStringLiteral("Плащане"));
        applyEntries(db, company, vendor, day, payment, payable, paid, -totalGross, user, now);
        applyEntries(db, company, vendor, day, payment, paid, payable, totalGross, user, now);
    }

    // The document the purchase VAT ledger lists (the accounting package keeps the ledgers' documents).
    if (DatabaseHasTable(db, QStringLiteral("G_VATDocument"))) {
        const SqlResult c = db.Query(
            QStringLiteral("SELECT coalesce(nullif(trim(VATRegistrationNo), ''), BULSTAT), Name FROM N_Contragent "
                           "WHERE Id = ?1"),
            {Variant(vendor)});
        bool goods = false;
        for (const TLine &l : lines) goods = goods || l.type == 1;
        db.Query(QStringLiteral("INSERT INTO G_VATDocument (Comp_Id, Document_Id, Side, DocType, DocumentNo, "
                                "DocumentDate, Contr_TaxNo, Contr_Name, Subject, VATKind) VALUES (?1, ?2, 0, '01', ?3, "
                                "?4, ?5, ?6, ?7, ?8)"),
                 {vCompany, vInvoice, Variant(external.isEmpty() ? docNo : external.left(20)), Variant(docDate),
                  c.rows.isEmpty() ? Variant::Null() : Variant(VarToStr(c.rows[0][0]).left(15)),
                  c.rows.isEmpty() ? Variant::Null() : c.rows[0][1],
                  Variant(goods ? QStringLiteral("Стоки") : QStringLiteral("Услуги")), Variant(kind)});
    }

    // The document is posted: it leaves the documents being written.
    db.Query(QStringLiteral("DELETE FROM D_PurchaseLine WHERE Comp_Id = ?1 AND Master_Id = ?2"), {vCompany, vDoc});
    db.Query(QStringLiteral("DELETE FROM D_PurchHeader WHERE Comp_Id = ?1 AND Id = ?2"), {vCompany, vDoc});
    logPosting(db, args, "PostPurchase", doc,
               QStringLiteral("Invoice_Id=%1; DocumentNo=%2; Payment=%3").arg(invoice, docNo, payment));
    return answer({Variant(1), Variant(TVariantArray{vInvoice, Variant::Null(), Variant::Null(), vNo, h[15]})});
}

// ---- usp_AnnulPurchInvoice ------------------------------------------------------------------------------------------

// usp_AnnulPurchInvoice(company, bgroup, user, session, Doc_Id, DocType, AnnulDescr, AnnulDate, DefParam): [0, the
// invoice's total with VAT]. Annuls a posted purchase invoice of the company: each of its entries, and of its cash
// payment, gets a reversing entry of the opposite sign dated AnnulDate (today when empty), the applications of its
// contragent entries are undone and each entry is closed against a reversing one, the invoice leaves the purchase VAT
// ledger and is marked annulled with the reason, date and user. Refused, with nothing written: an invoice the company
// does not have or annulled already, a user without the annul right of the purchase document screen, a day in the
// company's closed period, an invoice that payments of a journal still pay (they are annulled first).
SqlResult annulPurchInvoice(Database &db, const QList<Variant> &args)
{
    const QString routine = QStringLiteral("usp_AnnulPurchInvoice");
    const QString company = RoutineText(args, 0), user = RoutineText(args, 2), doc = RoutineText(args, 4);
    const QString descr = RoutineText(args, 6);
    CheckRoutineCompany(db, routine, company);
    checkUser(db, routine, user);
    const Variant vCompany(company), vDoc(doc);
    const SqlResult inv = db.Query(QStringLiteral("SELECT DocumentNo, Annul, TotalVAT_LCY FROM D_PurchInvoiceHeader "
                                                  "WHERE Comp_Id = ?1 AND Id = ?2"),
                                   {vCompany, vDoc});
    if (inv.rows.isEmpty())
        refuse(db, "err_AnnulPurch_NoInvoice", QStringLiteral("Фирмата няма осчетоводена фактура за покупка \"%1\"."),
               {doc});
    const QString number = VarToStr(inv.rows[0][0]);
    if (inv.rows[0][1].ToInt() != 0)
        refuse(db, "err_Annul_AlreadyAnnulled", QStringLiteral("Фактура %1 е анулирана вече."), {number});
    if (!holdsRight(db, company, user, "AnnulRight"))
        refuse(db, "err_AnnulPurch_NoAnnulRight",
               QStringLiteral("Текущият потребител няма права за анулиране на документи от текущия тип за форма с код "
                              ": 700. Фактура %1 не е анулирана."),
               {number});
    QString day = dayOf(db, args.value(7), QStringLiteral("Датата на анулиране на фактура %1").arg(number));
    if (day.isEmpty())
        day = VarToStr(db.Query(QStringLiteral("SELECT strftime('%Y%m%d', 'now', 'localtime')")).rows[0][0]);
    refuseClosedDate(db, company, day, number);
    // A payment of a journal that pays the invoice keeps standing on its own: annulling the invoice under it would
    // leave the payment applied to nothing.
    const SqlResult paying = db.Query(
        QStringLiteral("SELECT p.DocumentNo FROM G_LJnlLine_Archive p WHERE p.Comp_Id = ?1 AND p.AppliesToDoc_Id = ?2 "
                       "AND p.Annul = 0 AND p.Id <> ?2 || '-P1' ORDER BY p.DocumentNo LIMIT 1"),
        {vCompany, vDoc});
    if (!paying.rows.isEmpty())
        refuse(db, "err_AnnulPurch_Paid",
               QStringLiteral("Фактура %1 е платена с плащане %2: анулирайте първо плащането."),
               {number, VarToStr(paying.rows[0][0])});
    const Variant vDay(day);
    const QString now = nowText(db);
    const QString docs = QStringLiteral("(SELECT ?2 UNION ALL SELECT Id FROM G_LJnlLine_Archive "
                                        "WHERE Comp_Id = ?1 AND AppliesToDoc_Id = ?2)");
    db.Query(QStringLiteral("INSERT INTO G_LItemEntry (Comp_Id, Document_Id, AppliesToDoc_Id, DocumentNo, PostingDate, "
                            "Item_Id, Description, Quantity, Reversal) SELECT Comp_Id, Document_Id, AppliesToDoc_Id, "
                            "DocumentNo, ?3, Item_Id, Description, -Quantity, 1 FROM G_LItemEntry WHERE Comp_Id = ?1 "
                            "AND Reversal = 0 AND Document_Id IN ") +
                 docs + QStringLiteral(" ORDER BY Id"),
             {vCompany, vDoc, vDay});
    db.Query(QStringLiteral("INSERT INTO G_ValueEntry (Comp_Id, ItemEntry_Id, Document_Id, DocumentNo, PostingDate, "
                            "Item_Id, Quantity, CostAmount, SalesAmount, Reversal) SELECT Comp_Id, ItemEntry_Id, "
                            "Document_Id, DocumentNo, ?3, Item_Id, -Quantity, -CostAmount, -SalesAmount, 1 FROM "
                            "G_ValueEntry WHERE Comp_Id = ?1 AND Reversal = 0 AND Document_Id IN ") +
                 docs + QStringLiteral(" ORDER BY Id"),
             {vCompany, vDoc, vDay});
    db.Query(QStringLiteral("INSERT INTO G_LEntry (Comp_Id, Document_Id, DocumentNo, PostingDate, GLAccount_Id, "
                            "Description, DebitAmount, CreditAmount, Reversal) SELECT Comp_Id, Document_Id, "
                            "DocumentNo, ?3, GLAccount_Id, Description, -DebitAmount, -CreditAmount, 1 FROM G_LEntry "
                            "WHERE Comp_Id = ?1 AND Reversal = 0 AND Document_Id IN ") +
                 docs + QStringLiteral(" ORDER BY Id"),
             {vCompany, vDoc, vDay});
    db.Query(QStringLiteral("INSERT INTO G_VATEntry (Comp_Id, Document_Id, DocumentNo, PostingDate, VATBase, "
                            "VATAmount, VATPercent, Reversal) SELECT Comp_Id, Document_Id, DocumentNo, ?3, -VATBase, "
                            "-VATAmount, VATPercent, 1 FROM G_VATEntry WHERE Comp_Id = ?1 AND Reversal = 0 AND "
                            "Document_Id IN ") +
                 docs + QStringLiteral(" ORDER BY Id"),
             {vCompany, vDoc, vDay});

    // The contragent entries: applications undone, each entry closed against a reversing one.
    const QString entries = QStringLiteral("(SELECT Id FROM G_ContragentEntry WHERE Comp_Id = ?1 AND Annul = 0 AND "
                                           "Document_Id IN %1)")
                                .arg(docs);
    SqlParams sp;
    sp.positional = {vCompany, vDoc, vDay, Variant(user), Variant(now)};
    db.Query(QStringLiteral("INSERT INTO G_ContragentEntryDetail (Comp_Id, ContragentEntry_Id, EntryType, PostingDate, "
                            "Contragent_Id, Document_Id, AppliedCntrEntry_Id, Amount, User_Id, C_datetime) "
                            "SELECT Comp_Id, ContragentEntry_Id, EntryType, ?3, Contragent_Id, Document_Id, "
                            "AppliedCntrEntry_Id, -Amount, ?4, ?5 FROM G_ContragentEntryDetail "
                            "WHERE Comp_Id = ?1 AND (ContragentEntry_Id IN %1 OR AppliedCntrEntry_Id IN %1) "
                            "ORDER BY Id")
                 .arg(entries),
             sp);
    const SqlResult rows = db.Query(QStringLiteral("SELECT Id, Contragent_Id, Document_Id, "
                                                   "CAST(round(Amount * 100) AS INTEGER) FROM G_ContragentEntry "
                                                   "WHERE Id IN %1 ORDER BY Id")
                                        .arg(entries),
                                    sp);
    for (const auto &r : rows.rows) {
        const qint64 entry = r[0].ToInt64(), cents = r[3].ToInt64();
        db.Query(QStringLiteral("INSERT INTO G_ContragentEntry (Comp_Id, Businessgroup_Id, Contragent_Id, Document_Id, "
                                "DocumentNo, DocumentType, ExternalDocNo, Description, Gen_PostingType, PostingDate, "
                                "DueDate, Currency_Id, Amount, Opened, Annul) SELECT Comp_Id, Businessgroup_Id, "
                                "Contragent_Id, Document_Id, DocumentNo, DocumentType, ExternalDocNo, Description, "
                                "Gen_PostingType, ?2, ?2, Currency_Id, -Amount, 1, 1 FROM G_ContragentEntry "
                                "WHERE Id = ?1"),
                 {Variant(entry), vDay});
        const qint64 reversal = lastId(db);
        db.Query(QStringLiteral("UPDATE G_ContragentEntry SET Annul = 1, Opened = 1 WHERE Id = ?1"), {Variant(entry)});
        const QString contragent = VarToStr(r[1]), document = VarToStr(r[2]);
        applyEntries(db, company, contragent, day, document, entry, reversal, cents, user, now);
        applyEntries(db, company, contragent, day, document, reversal, entry, -cents, user, now);
    }
    db.Query(QStringLiteral("UPDATE G_LJnlLine_Archive SET Annul = 1, AnnulDescr = ?3, AnnulDate = ?4 WHERE "
                            "Comp_Id = ?1 AND AppliesToDoc_Id = ?2"),
             {vCompany, vDoc, Variant(descr), vDay});
    if (DatabaseHasTable(db, QStringLiteral("G_VATDocument")))
        db.Query(QStringLiteral("DELETE FROM G_VATDocument WHERE Comp_Id = ?1 AND Document_Id = ?2"), {vCompany, vDoc});
    db.Query(QStringLiteral("UPDATE D_PurchInvoiceHeader SET Annul = 1, AnnulDescription = ?3, AnnulDate = ?4, "
                            "AnnulUser_Id = ?5 WHERE Comp_Id = ?1 AND Id = ?2"),
             {vCompany, vDoc, Variant(descr), vDay, Variant(user)});
    logPosting(db, args, "AnnulDocument", doc, QStringLiteral("DocType=%1").arg(RoutineText(args, 5)), descr, vDay);
    return answer({Variant(0), money(hundredths(inv.rows[0][2]))});
}

}   // namespace

void RegisterPurchPostingRoutines(ProcedureRegistry &registry)
{
    registry.AddProcedure(QStringLiteral("srv_PostPurchase"), 5, 6, postPurchase);
    registry.AddProcedure(QStringLiteral("usp_AnnulPurchInvoice"), 9, 9, annulPurchInvoice);
}
