// The posting of sale documents on the stand-in server: the package routines behind the server methods PostSale,
// AnnulDocument, GetCountOfDocs, RequestFiscalPrinterData, RequestFiscalPrinterDataNotInvoiced, FiscalCheckPrinted
// and InvoiceFiscalCheckPrinted (srv_<Method>). The server calls each with the session's company, business group,
// user and session id followed by the method's in and var parameters, inside one unit of work that it commits when
// the routine returns and rolls back when it raises: a refusal raises with its reason (the texts of this folder's
// rows.sql) and leaves every table as it was. Each answers one row: the method's result, then its out values.
//
// Posting a sale document (D_SaleHeader / D_SaleLine) writes the posted invoice (D_SaleInvoiceHeader / Line) with
// the next number of the company's posting series (C_PostingSetup.PostingSeries_Id), per item line an item entry
// and its value entry, the general-ledger entries (receivable 411 debit the total with VAT, revenue 702 credit the
// total without VAT, VAT 4532 credit the VAT), one VAT entry per VAT rate, the contragent's receivable, and per
// cash row of the payment split a payment document (G_LJnlLine_Archive) with its ledger entries (cash 501 debit,
// receivable 411 credit) and the contragent's payment; the document itself is then removed from D_SaleHeader.
#include "Penalties.h"

#include "appserver/db/Database.h"
#include "appserver/db/ProcedureRegistry.h"
#include "appserver/db/RoutineChecks.h"

#include <QtCore/QDate>
#include <QtCore/QMap>
#include <QtCore/QRegularExpression>

namespace {

// ---- values -------------------------------------------------------------------------------------------------------

// A number given as a number or as text ("12.50", "12,50"); Null, Empty and text that is no number count 0 and set
// *ok false.
double numberOf(const Variant &v, bool *ok = nullptr)
{
    if (ok) *ok = false;
    if (v.IsNull() || v.IsEmpty() || v.IsArray()) return 0;
    QString s = VarToStr(v).trimmed();
    s.replace(QLatin1Char(','), QLatin1Char('.'));
    bool good = false;
    const double d = s.toDouble(&good);
    if (ok) *ok = good;
    return good ? d : 0;
}

// Hundredths (of a currency unit, of a percent) and thousandths (of a quantity) as exact whole numbers.
qint64 hundredths(const Variant &v)
{
    return qRound64(numberOf(v) * 100.0);
}
qint64 thousandths(const Variant &v)
{
    return qRound64(numberOf(v) * 1000.0);
}
qint64 tenThousandths(const Variant &v)
{
    return qRound64(numberOf(v) * 10000.0);
}

// n / d rounded half away from zero (d > 0): the system's rounding on exact values.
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

// The VAT of a base at a rate (both in hundredths): rounded to the cent, half away from zero.
qint64 vatOf(qint64 baseCents, qint64 rateHundredths)
{
    return divRound(__int128(baseCents) * rateHundredths, 10000);
}

// ---- answers and refusals -------------------------------------------------------------------------------------------

SqlResult answer(const QList<Variant> &row)
{
    SqlResult out;
    out.columns.append({QStringLiteral("Result"), QStringLiteral("INTEGER"), QString(), QString()});
    for (int i = 1; i < row.size(); ++i)
        out.columns.append({QStringLiteral("Value%1").arg(i), QString(), QString(), QString()});
    out.rows.append(row);
    return out;
}

// The text of a message of this folder's rows (its Bulgarian caption), "%1".. replaced by the values.
QString message(Database &db, const char *key, const QString &fallback, const QStringList &values = {})
{
    QString text = fallback;
    const SqlResult r =
        db.Query(QStringLiteral("SELECT Caption FROM S_Constants WHERE Id = ?1"), {Variant(QString::fromLatin1(key))});
    if (!r.rows.isEmpty() && !VarToStr(r.rows[0][0]).isEmpty()) text = VarToStr(r.rows[0][0]);
    for (int i = 0; i < values.size(); ++i) text.replace(QStringLiteral("%%1").arg(i + 1), values[i]);
    return text;
}

// Raises the refusal: the server rolls back everything the routine wrote and hands the text to the client.
[[noreturn]] void refuse(Database &db, const char *key, const QString &fallback, const QStringList &values = {})
{
    throw ESqlError(message(db, key, fallback, values));
}

bool hasRelation(Database &db, const QString &name)
{
    return !db.Query(QStringLiteral("SELECT 1 FROM sqlite_master WHERE type IN ('table', 'view') AND name = ?1 "
                                    "COLLATE NOCASE"),
                     {Variant(name)})
                .rows.isEmpty();
}

// Whether the session's user holds the right (a column of v_UserFormRights) on one of the screens through the rights
// groups the company gives the user; the system administrator holds every right.
bool holdsRight(Database &db, const QString &company, const QString &user, const char *right,
                std::initializer_list<int> forms)
{
    if (user.compare(QLatin1String("SYSADMIN"), Qt::CaseInsensitive) == 0) return true;
    QStringList ids;
    for (int f : forms) ids << QString::number(f);
    return !db.Query(QStringLiteral("SELECT 1 FROM N_Users u JOIN v_UserFormRights r ON r.Comp_Id = u.Comp_Id "
                                    "AND r.User_Id = u.Id WHERE u.Comp_Id = ?1 AND u.Id = ?2 AND u.Is_Active = 1 "
                                    "AND r.Form_Id IN (%1) AND r.%2 = 1 LIMIT 1")
                         .arg(ids.join(u','), QString::fromLatin1(right)),
                     {Variant(company), Variant(user)})
                .rows.isEmpty();
}

// The posting routines act for the session's own user only: a session that calls one through ExecuteStoredProcedure
// cannot name another user (the administrator) to borrow that user's rights.
void checkUser(Database &db, const QString &routine, const QString &user)
{
    const SqlGuardPolicy &g = db.Guard();
    if (g.active && user.compare(g.user, Qt::CaseInsensitive) != 0)
        throw ESqlError(QStringLiteral("Refused: %1 acts for the session's own user only").arg(routine));
}

// A date the client sends (a date value, "yyyymmdd[ hh:nn:ss]" or "dd.mm.yyyy") as the day it names (yyyymmdd):
// postings are dated by the day, without a time of day. Empty for a missing date; a text that names no day is
// refused with what.
QString dayOf(Database &db, const Variant &v, const QString &what)
{
    if (v.IsNull() || v.IsEmpty()) return QString();
    QString t = VarToStr(db.Query(QStringLiteral("SELECT '' || ?1"), {v}).rows[0][0]).trimmed();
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

// A date text (yyyymmdd...) as the user reads it (dd.mm.yyyy).
QString shownDate(const QString &text)
{
    return text.size() < 8 ? text : text.mid(6, 2) + u'.' + text.mid(4, 2) + u'.' + text.left(4);
}

// Refuses a posting or annulment of the document dated on the day (yyyymmdd) when fn_PostingDateClosed finds the day
// in the company's closed period, with the rule's one message.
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

QString nowText(Database &db)
{
    return VarToStr(db.Query(QStringLiteral("SELECT strftime('%Y%m%d %H:%M:%S', 'now', 'localtime')")).rows[0][0]);
}

// Records a posting, annulment or receipt in the server's posting log (S_PostingLog, the server's own record: written
// with the guard relaxed), as the server's methods record those they take themselves.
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

// ---- the payment split ---------------------------------------------------------------------------------------------

struct TPaymentRow {
    QString method;
    qint64 cents = 0;
    bool direct = false;
    int fiscalType = 0;
};

// The payment split of a posting: the rows the client sent ([method, amount, direct-pay flag, fiscal payment type]
// each), or Null for the document's own payment method and amount.
QList<TPaymentRow> paymentRows(Database &db, const Variant &split, const QString &company, const QString &method,
                               bool direct, qint64 totalCents)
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
            if (!r.rows.isEmpty()) row.fiscalType = int(numberOf(r.rows[0][0]));
        }
        rows.append(row);
        return rows;
    }
    const QString bad = QStringLiteral("Разпределението на плащането не е списък от редове [начин на плащане, сума, "
                                       "плащане в брой, вид плащане].");
    if (!split.IsArray()) refuse(db, "err_PostSale_BadPaymentSplit", bad);
    for (const Variant &e : split.Elements()) {
        if (!e.IsArray() || e.Elements().size() < 2) refuse(db, "err_PostSale_BadPaymentSplit", bad);
        const TVariantArray &v = e.Elements();
        bool ok = false;
        const double amount = numberOf(v[1], &ok);
        if (!ok || amount < 0) refuse(db, "err_PostSale_BadPaymentSplit", bad);
        TPaymentRow row;
        row.method = VarToStr(v[0]).trimmed();
        row.cents = qRound64(amount * 100.0);
        row.direct = v.size() > 2 && !v[2].IsNull() && VarToStr(v[2]).trimmed() == QLatin1String("1");
        row.fiscalType = v.size() > 3 ? int(numberOf(v[3])) : 0;
        rows.append(row);
    }
    return rows;
}

// ---- invoice numbers ------------------------------------------------------------------------------------------------

// The next number of the company's invoice series. Invoices are numbered by the series alone, whatever business
// group the session is in: the series keeps one counter for the company (N_SeriesNo under the empty business group),
// continued from the highest number any business group drew from it, and a number an invoice of the company holds
// already is passed over. The counters of the business groups are raised to it, so a later draw of any of them goes
// on after it.
QString nextInvoiceNo(Database &db, const QString &company, const QString &series, const QString &docNo)
{
    const SqlResult s =
        db.Query(QStringLiteral("SELECT Prefix, NoLength, Active, Comp_Id, StartNo FROM N_Series WHERE Id = ?1"),
                 {Variant(series)});
    if (s.rows.isEmpty() || VarToStr(s.rows[0][3]).trimmed().compare(company, Qt::CaseInsensitive) != 0)
        refuse(db, "err_PostSale_SeriesMissing",
               QStringLiteral("Серията %1 на фактурите не е на фирмата: документ %2 не е осчетоводен."),
               {series, docNo});
    if (s.rows[0][2].ToInt() == 0)
        refuse(db, "err_PostSale_SeriesInactive",
               QStringLiteral("Серията %1 на фактурите не е активна: документ %2 не е осчетоводен."), {series, docNo});
    const QString prefix = VarToStr(s.rows[0][0]);
    const int length = s.rows[0][1].IsNull() ? 0 : s.rows[0][1].ToInt();
    const int width = qMax(0, length - int(prefix.size()));
    const Variant top =
        db.Query(QStringLiteral("SELECT max(LastNo) FROM N_SeriesNo WHERE Serie_Id = ?1"), {Variant(series)})
            .rows[0][0];
    qint64 last = s.rows[0][4].ToInt64() - 1;
    if (!top.IsNull() && top.ToInt64() > last) last = top.ToInt64();
    QString number;
    for (int tries = 0;; ++tries) {
        if (tries > 100000)
            refuse(db, "err_PostSale_SeriesFull",
                   QStringLiteral("Серията %1 няма свободен номер: документ %2 не е осчетоводен."), {series, docNo});
        ++last;
        number = prefix + QStringLiteral("%1").arg(last, width, 10, QLatin1Char('0'));
        if (length > 0 && number.size() > length)
            refuse(db, "err_PostSale_SeriesFull",
                   QStringLiteral("Серията %1 няма свободен номер: документ %2 не е осчетоводен."), {series, docNo});
        if (db.Query(QStringLiteral("SELECT 1 FROM D_SaleInvoiceHeader WHERE Comp_Id = ?1 AND DocumentNo = ?2"),
                     {Variant(company), Variant(number)})
                .rows.isEmpty())
            break;
    }
    // The company's counter is the server's own row, under no business group: written with the guard relaxed
    // (the series was checked to be the session's company's above).
    SqlGuardRelax relax(db);
    db.Query(QStringLiteral("INSERT INTO N_SeriesNo (Serie_Id, BusinessGroup_Id, LastNo) VALUES (?1, '', ?2) "
                            "ON CONFLICT (Serie_Id, BusinessGroup_Id) DO UPDATE SET LastNo = ?2"),
             {Variant(series), Variant(last)});
    db.Query(QStringLiteral("UPDATE N_SeriesNo SET LastNo = ?2 WHERE Serie_Id = ?1 AND LastNo < ?2"),
             {Variant(series), Variant(last)});
    return number;
}

// ---- the contragents' ledger ----------------------------------------------------------------------------------------

// Applies an amount (cents, the sign taken off the entry's remaining) of a contragent entry against another: one
// application row on the entry; the entry is closed once nothing is left of it.
void applyEntries(Database &db, const QString &company, const QString &contragent, const QString &day,
                  const QString &document, qint64 entry, qint64 against, qint64 cents, const QString &user,
                  const QString &now)
{
    db.Query(QStringLiteral("INSERT INTO G_ContragentEntryDetail (Comp_Id, ContragentEntry_Id, EntryType, PostingDate, "
                            "Contragent_Id, Document_Id, AppliedCntrEntry_Id, Amount, User_Id, C_datetime) "
                            "VALUES (?1, ?2, 2, ?3, ?4, ?5, ?6, ?7, ?8, ?9)"),
             {Variant(company), Variant(entry), Variant(day), Variant(contragent), Variant(document), Variant(against),
              money(-cents), Variant(user), Variant(now)});
    db.Query(QStringLiteral("UPDATE G_ContragentEntry SET Opened = 0, ClosedByEntry_Id = ?2, ClosedAtDate = ?3 "
                            "WHERE Id = ?1 AND round(Amount + (SELECT ifnull(sum(d.Amount), 0) FROM "
                            "G_ContragentEntryDetail d WHERE d.ContragentEntry_Id = ?1), 2) = 0"),
             {Variant(entry), Variant(against), Variant(day)});
}

// Reverses the contragent entries of the documents (a sub-query of their ids, ?1 the company) on the day: their
// applications are undone, each gets a reversing entry of the opposite amount applied against it, and both are marked
// annulled and closed.
void reverseContragentEntries(Database &db, const QString &company, const QString &documents,
                              const QList<Variant> &params, const QString &day, const QString &user, const QString &now)
{
    const QString entries = QStringLiteral("(SELECT Id FROM G_ContragentEntry WHERE Comp_Id = ?1 AND Annul = 0 AND "
                                           "Document_Id IN %1)")
                                .arg(documents);
    QList<Variant> p = params;
    const int d = int(p.size()) + 1;
    p << Variant(day) << Variant(user) << Variant(now);
    SqlParams sp;
    sp.positional = p;
    // The applications of these entries, and their counterparts, are undone.
    db.Query(QStringLiteral("INSERT INTO G_ContragentEntryDetail (Comp_Id, ContragentEntry_Id, EntryType, PostingDate, "
                            "Contragent_Id, Document_Id, AppliedCntrEntry_Id, Amount, User_Id, C_datetime) "
                            "SELECT Comp_Id, ContragentEntry_Id, EntryType, ?%1, Contragent_Id, Document_Id, "
                            "AppliedCntrEntry_Id, -Amount, ?%2, ?%3 FROM G_ContragentEntryDetail "
                            "WHERE Comp_Id = ?1 AND (ContragentEntry_Id IN %4 OR AppliedCntrEntry_Id IN %4) "
                            "ORDER BY Id")
                 .arg(d)
                 .arg(d + 1)
                 .arg(d + 2)
                 .arg(entries),
             sp);
    const SqlResult rows = db.Query(QStringLiteral("SELECT Id, Contragent_Id, Document_Id, "
                                                   "CAST(round(Amount * 100) AS INTEGER) FROM G_ContragentEntry "
                                                   "WHERE Id IN %1 ORDER BY Id")
                                        .arg(entries),
                                    sp);
    db.Query(QStringLiteral("UPDATE G_ContragentEntry SET Opened = 1, ClosedByEntry_Id = NULL, ClosedAtDate = NULL "
                            "WHERE Comp_Id = ?1 AND Id IN (SELECT ContragentEntry_Id FROM G_ContragentEntryDetail "
                            "WHERE AppliedCntrEntry_Id IN %1) AND Id NOT IN %1")
                 .arg(entries),
             sp);
    for (const auto &r : rows.rows) {
        const qint64 entry = r[0].ToInt64(), cents = r[3].ToInt64();
        db.Query(QStringLiteral("INSERT INTO G_ContragentEntry (Comp_Id, Businessgroup_Id, Contragent_Id, Document_Id, "
                                "DocumentNo, DocumentType, Gen_PostingType, PostingDate, DueDate, Currency_Id, Amount, "
                                "Opened, Annul) SELECT Comp_Id, Businessgroup_Id, Contragent_Id, Document_Id, "
                                "DocumentNo, DocumentType, Gen_PostingType, ?2, ?2, Currency_Id, -Amount, 1, 1 "
                                "FROM G_ContragentEntry WHERE Id = ?1"),
                 {Variant(entry), Variant(day)});
        const qint64 reversal = db.Query(QStringLiteral("SELECT last_insert_rowid()")).rows[0][0].ToInt64();
        db.Query(QStringLiteral("UPDATE G_ContragentEntry SET Annul = 1, Opened = 1 WHERE Id = ?1"), {Variant(entry)});
        const QString contragent = VarToStr(r[1]), document = VarToStr(r[2]);
        applyEntries(db, company, contragent, day, document, entry, reversal, cents, user, now);
        applyEntries(db, company, contragent, day, document, reversal, entry, -cents, user, now);
    }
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
                      const QMap<qint64, qint64> &bases)
{
    if (!DatabaseHasTable(db, QStringLiteral("G_VATDocument"))) return;
    const SqlResult h = db.Query(QStringLiteral("SELECT DocumentNo, DocumentDate, DoNotIncInVATLedger FROM "
                                                "D_SaleInvoiceHeader WHERE Comp_Id = ?1 AND Id = ?2"),
                                 {Variant(company), Variant(invoice)});
    if (h.rows.isEmpty() || h.rows[0][2].ToInt() == 1) return;
    const SqlResult c = db.Query(QStringLiteral("SELECT coalesce(nullif(trim(VATRegistrationNo), ''), BULSTAT), Name "
                                                "FROM N_Contragent WHERE Id = ?1"),
                                 {Variant(contragent)});
    const bool goods = !db.Query(QStringLiteral("SELECT 1 FROM D_SaleInvoiceLine WHERE Comp_Id = ?1 AND Master_Id = ?2 "
                                                "AND Type = 1 LIMIT 1"),
                                 {Variant(company), Variant(invoice)})
                            .rows.isEmpty();
    db.Query(QStringLiteral("INSERT INTO G_VATDocument (Comp_Id, Document_Id, Side, DocType, DocumentNo, DocumentDate, "
                            "Contr_TaxNo, Contr_Name, Subject, VATKind) VALUES (?1, ?2, 1, '01', ?3, ?4, ?5, ?6, ?7, "
                            "?8)"),
             {Variant(company), Variant(invoice), h.rows[0][0], h.rows[0][1],
              c.rows.isEmpty() ? Variant::Null() : Variant(VarToStr(c.rows[0][0]).left(15)),
              c.rows.isEmpty() ? Variant::Null() : c.rows[0][1],
              Variant(goods ? QStringLiteral("Стоки") : QStringLiteral("Услуги")),
              Variant(saleVATKind(db, company, contragent, bases))});
}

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
};

// srv_PostSale(company, bgroup, user, session, Doc_Id, inPaymentDistrib): [1, [invoice id, invoice number, payment
// document ids joined by ";"]]. Refused, with nothing written: a document the company does not have, one posted
// already (also by another session: the server's unit of work takes the write lock first, so the second posting
// waits for the first and then finds the document posted), one without lines, dated in the company's closed period,
// an item line above the company's stock where negative stock is not allowed, totals that do not match the lines,
// a payment split that does not add up to the total, a company without a posting series; and a user without the
// finish right of the sale document screens, a document whose warehouse check is under way, a line with a quantity
// or value below 0. The server's recalculation of the document runs first (its figures are posted); entries are
// dated by the document's day; item lines go out at the item's cost.
SqlResult postSale(Database &db, const QList<Variant> &args)
{
    const QString routine = QStringLiteral("srv_PostSale");
    const QString company = RoutineText(args, 0), bgroup = RoutineText(args, 1), user = RoutineText(args, 2);
    const QString doc = RoutineText(args, 4);
    CheckRoutineCompany(db, routine, company);
    checkUser(db, routine, user);

    // The server's recalculation first: the document is posted with the figures the server computes, whatever a
    // client stored (srv_RecalcDocument_1 of the sale documents, when the server has it).
    if (!db.Query(QStringLiteral("SELECT 1 FROM D_SaleHeader WHERE Comp_Id = ?1 AND Id = ?2"),
                  {Variant(company), Variant(doc)})
             .rows.isEmpty())
        if (const SqlRoutineEntry *recalc = db.Procedures().Find(QStringLiteral("srv_RecalcDocument_1"));
            recalc && recalc->kind == SqlRoutineKind::Procedure)
            db.CallProcedure(recalc->name, {Variant(company), Variant(doc)});
    const SqlResult head = db.Query(
        QStringLiteral("SELECT DocumentNo, DocumentDate, Contragent_Id, PayMethod_Id, DirectPay, TotalValue_LCY, "
                       "TotalVAT_LCY, BusinessGroup_Id, CheckStatus FROM D_SaleHeader WHERE Comp_Id = ?1 AND Id = ?2"),
        {Variant(company), Variant(doc)});
    if (!holdsRight(db, company, user, "FinishRight", {10110, 10111}))
        refuse(db, "err_PostSale_NoFinishRight",
               QStringLiteral("Текущият потребител няма права за приключване на документи от текущия тип за форма с "
                              "код : 10111. Документ %1 не е осчетоводен."),
               {head.rows.isEmpty() ? doc : VarToStr(head.rows[0][0])});
    const SqlResult posted =
        db.Query(QStringLiteral("SELECT DocumentNo FROM D_SaleInvoiceHeader WHERE Comp_Id = ?1 AND SourceDoc_Id = ?2"),
                 {Variant(company), Variant(doc)});
    if (!posted.rows.isEmpty())
        refuse(db, "err_PostSale_AlreadyPosted", QStringLiteral("Документът е осчетоводен вече: фактура %1."),
               {VarToStr(posted.rows[0][0])});
    if (head.rows.isEmpty())
        refuse(db, "err_PostSale_NoDocument", QStringLiteral("Фирмата няма документ за продажба \"%1\"."), {doc});
    const QList<Variant> &h = head.rows[0];
    const QString docNo = VarToStr(h[0]);
    if (h[8].ToInt() == 1)
        refuse(db, "err_PostSale_InWarehouseCheck",
               QStringLiteral("Документ %1 е изпратен за проверка в склада и проверката не е приключила: не може да се "
                              "осчетоводи."),
               {docNo});
    // The day of the document (yyyymmdd, the table's form): entries are dated by the day, without a time of day.
    const QString docDate =
        dayOf(db,
              db.Query(QStringLiteral("SELECT '' || DocumentDate FROM D_SaleHeader WHERE Comp_Id = ?1 AND Id = ?2"),
                       {Variant(company), Variant(doc)})
                  .rows[0][0],
              QStringLiteral("Датата на документ %1").arg(docNo));
    const QString contragent = VarToStr(h[2]).trimmed();

    // Lines.
    QList<TLine> lines;
    const SqlResult lr = db.Query(
        QStringLiteral(
            "SELECT l.Id, l.Line_No, l.Type, l.Code, l.Description, l.Quantity, l.TotalValue_LCY, l.VATPercent, "
            "CASE WHEN l.Type = 1 THEN ifnull(i.UnitCost, 0) ELSE 0 END "
            "FROM D_SaleLine l LEFT JOIN N_Item i ON i.Comp_Id = l.Comp_Id AND i.Id = l.Code "
            "WHERE l.Comp_Id = ?1 AND l.Master_Id = ?2 ORDER BY l.Line_No, l.Id"),
        {Variant(company), Variant(doc)});
    for (const auto &r : lr.rows) {
        TLine l;
        l.lineId = VarToStr(r[0]);
        l.lineNo = r[1].ToInt();
        l.type = r[2].ToInt();
        l.code = VarToStr(r[3]).trimmed();
        l.description = VarToStr(r[4]);
        l.qty = thousandths(r[5]);
        l.value = hundredths(r[6]);
        l.rate = hundredths(r[7]);
        l.cost = tenThousandths(r[8]);
        lines.append(l);
    }
    if (lines.isEmpty())
        refuse(db, "err_PostSale_NoLines", QStringLiteral("Документ %1 няма редове: няма какво да се осчетоводи."),
               {docNo});
    // A sale takes goods out: a line with a quantity below 0 would bring them back in, which a credit memo does.
    for (const TLine &l : lines)
        if (l.qty < 0 || l.value < 0)
            refuse(db, "err_PostSale_NegativeLine",
                   QStringLiteral("Ред %1 (%2) на документ %3 е с отрицателно количество или стойност (%4): "
                                  "документът не е осчетоводен. Върнатите стоки се осчетоводяват с кредитно "
                                  "известие."),
                   {QString::number(l.lineNo), l.code.isEmpty() ? l.description : l.code, docNo,
                    QString::number(double(l.qty) / 1000.0, 'f', 3)});

    // The company's posting setup: series, closed period, negative stock.
    const SqlResult setup =
        db.Query(QStringLiteral("SELECT PostingSeries_Id, AllowNegativeStock FROM C_PostingSetup WHERE Comp_Id = ?1"),
                 {Variant(company)});
    const QString series = setup.rows.isEmpty() ? QString() : VarToStr(setup.rows[0][0]).trimmed();
    if (series.isEmpty())
        refuse(db, "err_PostSale_NoSeries",
               QStringLiteral("Фирмата няма серия за номерата на осчетоводените фактури."));
    refuseClosedDate(db, company, docDate, docNo);
    if (setup.rows[0][1].ToInt() == 0) {
        const SqlResult low =
            db.Query(QStringLiteral("SELECT l.Code, sum(l.Quantity), "
                                    "(SELECT ifnull(sum(e.Quantity), 0) FROM G_LItemEntry e WHERE e.Comp_Id = ?1 "
                                    "AND e.Item_Id = l.Code) FROM D_SaleLine l "
                                    "LEFT JOIN N_Item i ON i.Comp_Id = l.Comp_Id AND i.Id = l.Code "
                                    "WHERE l.Comp_Id = ?1 AND l.Master_Id = ?2 AND l.Type = 1 "
                                    "AND ifnull(i.ProductClass_Id, '') <> 'УСЛ' GROUP BY l.Code "
                                    "HAVING round(sum(l.Quantity), 3) > round((SELECT ifnull(sum(e.Quantity), 0) "
                                    "FROM G_LItemEntry e WHERE e.Comp_Id = ?1 AND e.Item_Id = l.Code), 3) "
                                    "ORDER BY min(l.Line_No) LIMIT 1"),
                     {Variant(company), Variant(doc)});
        if (!low.rows.isEmpty())
            refuse(db, "err_PostSale_NegativeStock",
                   QStringLiteral("Недостатъчна наличност на артикул %1: налични %2, за продажба %3."),
                   {VarToStr(low.rows[0][0]), QString::number(numberOf(low.rows[0][2]), 'f', 3),
                    QString::number(numberOf(low.rows[0][1]), 'f', 3)});
    }

    // Totals: the header's against its lines; one VAT amount per rate.
    const qint64 totalNet = hundredths(h[5]), totalGross = hundredths(h[6]);
    qint64 linesNet = 0;
    QMap<qint64, qint64> bases;   // rate -> base
    for (const TLine &l : lines) {
        linesNet += l.value;
        bases[l.rate] += l.value;
    }
    QMap<qint64, qint64> vats;
    qint64 vatSum = 0;
    for (auto it = bases.cbegin(); it != bases.cend(); ++it) {
        vats[it.key()] = vatOf(it.value(), it.key());
        vatSum += vats[it.key()];
    }
    const qint64 headerVat = totalGross - totalNet;
    // The document's VAT is the sum of its per-rate VAT (the recalculation above made it so): each rate's entry is
    // that rate's VAT, no cent moved between rates. Totals that still disagree are refused.
    if (linesNet != totalNet || headerVat != vatSum)
        refuse(db, "err_PostSale_Totals",
               QStringLiteral("Сумите на документ %1 (%2 без ДДС, %3 с ДДС) не отговарят на редовете му (%4 без ДДС, "
                              "%5 с ДДС): запишете документа отново."),
               {docNo, moneyText(totalNet), moneyText(totalGross), moneyText(linesNet), moneyText(linesNet + vatSum)});

    // The payment split must add up to the total.
    const QList<TPaymentRow> payments =
        paymentRows(db, args.value(5), company, VarToStr(h[3]).trimmed(), h[4].ToInt() == 1, totalGross);
    qint64 paid = 0;
    for (const TPaymentRow &p : payments) paid += p.cents;
    if (paid != totalGross)
        refuse(db, "err_PostSale_PaymentSum",
               QStringLiteral("Разпределението на плащането (%1) не е равно на сумата на документа (%2)."),
               {moneyText(paid), moneyText(totalGross)});

    // The number of the invoice.
    const QString group = bgroup.isEmpty() ? VarToStr(h[7]).trimmed() : bgroup;
    const QString invoiceNo = nextInvoiceNo(db, company, series, docNo);
    const QString invoice = VarToStr(db.Query(QStringLiteral("SELECT newid()")).rows[0][0]);
    const QString now = nowText(db);
    const Variant vCompany(company), vInvoice(invoice), vNo(invoiceNo);

    // The invoice, a copy of the document.
    const int fiscalType = payments.isEmpty() ? 0 : payments.first().fiscalType;
    db.Query(
        QStringLiteral(
            "INSERT INTO D_SaleInvoiceHeader (Id, Comp_Id, BusinessGroup_Id, Series_Id, DocumentNo, DocumentDate, "
            "PostingDate, Contragent_Id, PayMethod_Id, DirectPay, PayTypeFisCheck, PriceIncludingVAT, Currency_Id, "
            "TotalValue_LCY, TotalVAT_LCY, DoNotIncInVATLedger, SourceDoc_Id, C_User_Id, C_Datetime, "
            "C_Businessgroup_Id) "
            "SELECT ?3, Comp_Id, BusinessGroup_Id, ?4, ?5, ?10, ?10, Contragent_Id, PayMethod_Id, "
            "DirectPay, ?6, PriceIncludingVAT, Currency_Id, TotalValue_LCY, TotalVAT_LCY, DoNotIncInVATLedger, Id, "
            "?7, ?8, ?9 FROM D_SaleHeader WHERE Comp_Id = ?1 AND Id = ?2"),
        {vCompany, Variant(doc), vInvoice, Variant(series), vNo, Variant(fiscalType), Variant(user), Variant(now),
         Variant(group), Variant(docDate)});
    db.Query(
        QStringLiteral(
            "INSERT INTO D_SaleInvoiceLine (Id, Comp_Id, Master_Id, Line_No, Type, Code, Description, Measure_Id, "
            "Quantity, UnitPrice_LCY, LineDiscount, VATPercent, TotalValue_LCY, UnitCost_LCY, VATProdPostGroup_Id) "
            "SELECT ?3 || '-' || l.Line_No || '-' || l.rowid, l.Comp_Id, ?3, l.Line_No, l.Type, l.Code, "
            "l.Description, i.Measure_Id, l.Quantity, l.UnitPrice_LCY, l.LineDiscount, l.VATPercent, "
            "l.TotalValue_LCY, ifnull(i.UnitCost, 0), "
            "i.VATProdPostGroup_Id FROM D_SaleLine l "
            "LEFT JOIN N_Item i ON i.Comp_Id = l.Comp_Id AND i.Id = l.Code AND l.Type = 1 "
            "WHERE l.Comp_Id = ?1 AND l.Master_Id = ?2"),
        {vCompany, Variant(doc), vInvoice});

    // Item and value entries of the item lines.
    for (const TLine &l : lines) {
        if (l.type != 1) continue;
        db.Query(QStringLiteral("INSERT INTO G_LItemEntry (Comp_Id, Document_Id, AppliesToDoc_Id, DocumentNo, "
                                "PostingDate, Item_Id, Description, Quantity) VALUES (?1, ?2, ?2, ?3, ?4, ?5, ?6, ?7)"),
                 {vCompany, vInvoice, vNo, Variant(docDate), Variant(l.code), Variant(l.description),
                  Variant(double(-l.qty) / 1000.0)});
        const qint64 entry = db.Query(QStringLiteral("SELECT last_insert_rowid()")).rows[0][0].ToInt64();
        const qint64 costCents = divRound(__int128(l.qty) * l.cost, 100000);   // thousandths x ten-thousandths -> cents
        db.Query(
            QStringLiteral("INSERT INTO G_ValueEntry (Comp_Id, ItemEntry_Id, Document_Id, DocumentNo, PostingDate, "
                           "Item_Id, Quantity, CostAmount, SalesAmount) "
                           "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9)"),
            {vCompany, Variant(entry), vInvoice, vNo, Variant(docDate), Variant(l.code),
             Variant(double(-l.qty) / 1000.0), money(-costCents), money(l.value)});
    }

    // The ledger.
    auto gl = [&](const QString &document, const QString &no, const char *account, const QString &what, qint64 debit,
                  qint64 credit) {
        db.Query(QStringLiteral("INSERT INTO G_LEntry (Comp_Id, Document_Id, DocumentNo, PostingDate, GLAccount_Id, "
                                "Description, DebitAmount, CreditAmount) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)"),
                 {vCompany, Variant(document), Variant(no), Variant(docDate), Variant(QString::fromLatin1(account)),
                  Variant(what), money(debit), money(credit)});
    };
    gl(invoice, invoiceNo, "411", QStringLiteral("Вземания от клиенти"), totalGross, 0);
    gl(invoice, invoiceNo, "702", QStringLiteral("Приходи от продажби"), 0, totalNet);
    gl(invoice, invoiceNo, "4532", QStringLiteral("ДДС за начисляване"), 0, headerVat);
    for (auto it = bases.cbegin(); it != bases.cend(); ++it)
        db.Query(QStringLiteral("INSERT INTO G_VATEntry (Comp_Id, Document_Id, DocumentNo, PostingDate, VATBase, "
                                "VATAmount, VATPercent) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)"),
                 {vCompany, vInvoice, vNo, Variant(docDate), money(it.value()), money(vats.value(it.key())),
                  Variant(double(it.key()) / 100.0)});
    auto contragentEntry = [&](const QString &document, qint64 cents) -> qint64 {
        if (contragent.isEmpty()) return 0;
        db.Query(QStringLiteral("INSERT INTO G_ContragentEntry (Comp_Id, Businessgroup_Id, Contragent_Id, Document_Id, "
                                "Gen_PostingType, PostingDate, DueDate, Amount, Opened) "
                                "VALUES (?1, ?2, ?3, ?4, 1, ?5, ?5, ?6, 1)"),
                 {vCompany, Variant(group), Variant(contragent), Variant(document), Variant(docDate), money(cents)});
        return db.Query(QStringLiteral("SELECT last_insert_rowid()")).rows[0][0].ToInt64();
    };
    const qint64 invoiceEntry = contragentEntry(invoice, totalGross);

    // A payment document per cash row.
    QStringList paymentIds;
    for (const TPaymentRow &p : payments) {
        if (!p.direct || p.cents <= 0) continue;
        const int n = int(paymentIds.size()) + 1;
        const QString id = invoice + QStringLiteral("-P%1").arg(n);
        const QString no = invoiceNo + QStringLiteral("/%1").arg(n);
        db.Query(
            QStringLiteral("INSERT INTO G_LJnlLine_Archive (Id, Comp_Id, BusinessGroup_Id, DocumentNo, PostingDate, "
                           "AppliesToDoc_Id, Contragent_Id, PaymentMethod_Id, DirectPay, PayTypeFisCheck, Amount, "
                           "C_User_Id, C_Datetime) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, 1, ?9, ?10, ?11, ?12)"),
            {Variant(id), vCompany, Variant(group), Variant(no), Variant(docDate), vInvoice,
             contragent.isEmpty() ? Variant::Null() : Variant(contragent), Variant(p.method), Variant(p.fiscalType),
             money(p.cents), Variant(user), Variant(now)});
        gl(id, no, "501", QStringLiteral("Каса"), p.cents, 0);
        gl(id, no, "411", QStringLiteral("Вземания от клиенти"), 0, p.cents);
        // The payment settles the invoice: each entry gets the application against the other.
        if (const qint64 paymentEntry = contragentEntry(id, -p.cents)) {
            applyEntries(db, company, contragent, docDate, id, invoiceEntry, paymentEntry, p.cents, user, now);
            applyEntries(db, company, contragent, docDate, id, paymentEntry, invoiceEntry, -p.cents, user, now);
        }
        paymentIds << id;
    }

    // The document the sales VAT ledger lists, unless the document stays out of it (DoNotIncInVATLedger 1).
    writeVATDocument(db, company, invoice, contragent, bases);

    // The document is posted: it leaves the documents being written.
    db.Query(QStringLiteral("DELETE FROM D_SaleLine WHERE Comp_Id = ?1 AND Master_Id = ?2"), {vCompany, Variant(doc)});
    db.Query(QStringLiteral("DELETE FROM D_SaleHeader WHERE Comp_Id = ?1 AND Id = ?2"), {vCompany, Variant(doc)});

    logPosting(
        db, args, "PostSale", doc,
        QStringLiteral("Invoice_Id=%1; DocumentNo=%2; Payments=%3").arg(invoice, invoiceNo, paymentIds.join(u';')));
    return answer({Variant(1), Variant(TVariantArray{vInvoice, vNo, Variant(paymentIds.join(u';'))})});
}

// ---- srv_AnnulDocument ---------------------------------------------------------------------------------------------

// srv_AnnulDocument(company, bgroup, user, session, Doc_Id, DocType, AnnulDescr, AnnulDate, DefParam): [0, the
// invoice's total with VAT]. Annuls a posted sale invoice of the company (whatever the kind the caller passes): each
// of its entries, and of its payment documents, gets a reversing entry of the opposite sign dated AnnulDate (today
// when it is empty), and the invoice and its payments are marked annulled with the reason and date. Refused, with
// nothing written: an invoice the company does not have, one annulled already, a user without the annul right of the
// posted invoice screens, a date in the company's closed period. The date is taken as its day.
SqlResult annulDocument(Database &db, const QList<Variant> &args)
{
    const QString routine = QStringLiteral("srv_AnnulDocument");
    const QString company = RoutineText(args, 0), doc = RoutineText(args, 4), descr = RoutineText(args, 6);
    CheckRoutineCompany(db, routine, company);
    checkUser(db, routine, RoutineText(args, 2));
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
        refuse(db, "err_Annul_NoInvoice", QStringLiteral("Фирмата няма осчетоводена фактура \"%1\"."), {doc});
    }
    if (inv.rows[0][1].ToInt() != 0)
        refuse(db, "err_Annul_AlreadyAnnulled", QStringLiteral("Фактура %1 е анулирана вече."),
               {VarToStr(inv.rows[0][0])});
    const QString invoiceNo = VarToStr(inv.rows[0][0]);
    if (!holdsRight(db, company, RoutineText(args, 2), "AnnulRight", {10120, 10121}))
        refuse(db, "err_Annul_NoAnnulRight",
               QStringLiteral("Текущият потребител няма права за анулиране на документи от текущия тип за форма с код "
                              ": 10121. Фактура %1 не е анулирана."),
               {invoiceNo});
    QString day = dayOf(db, args.value(7), QStringLiteral("Датата на анулиране на фактура %1").arg(invoiceNo));
    if (day.isEmpty())
        day = VarToStr(db.Query(QStringLiteral("SELECT strftime('%Y%m%d', 'now', 'localtime')")).rows[0][0]);
    refuseClosedDate(db, company, day, invoiceNo);
    const Variant date(day);
    const Variant vCompany(company), vDoc(doc);
    // The documents whose entries are reversed: the invoice and its payments.
    const QString docs = QStringLiteral("(SELECT ?2 UNION ALL SELECT Id FROM G_LJnlLine_Archive "
                                        "WHERE Comp_Id = ?1 AND AppliesToDoc_Id = ?2)");
    db.Query(QStringLiteral("INSERT INTO G_LItemEntry (Comp_Id, Document_Id, AppliesToDoc_Id, DocumentNo, PostingDate, "
                            "Item_Id, Description, Quantity, Reversal) "
                            "SELECT Comp_Id, Document_Id, AppliesToDoc_Id, DocumentNo, ?3, Item_Id, Description, "
                            "-Quantity, 1 FROM G_LItemEntry WHERE Comp_Id = ?1 AND Reversal = 0 AND Document_Id IN ") +
                 docs + QStringLiteral(" ORDER BY Id"),
             {vCompany, vDoc, date});
    db.Query(
        QStringLiteral("INSERT INTO G_ValueEntry (Comp_Id, ItemEntry_Id, Document_Id, DocumentNo, PostingDate, "
                       "Item_Id, Quantity, CostAmount, SalesAmount, Reversal) "
                       "SELECT Comp_Id, ItemEntry_Id, Document_Id, DocumentNo, ?3, Item_Id, -Quantity, -CostAmount, "
                       "-SalesAmount, 1 FROM G_ValueEntry WHERE Comp_Id = ?1 AND Reversal = 0 AND Document_Id IN ") +
            docs + QStringLiteral(" ORDER BY Id"),
        {vCompany, vDoc, date});
    db.Query(QStringLiteral("INSERT INTO G_LEntry (Comp_Id, Document_Id, DocumentNo, PostingDate, GLAccount_Id, "
                            "Description, DebitAmount, CreditAmount, Reversal) "
                            "SELECT Comp_Id, Document_Id, DocumentNo, ?3, GLAccount_Id, Description, -DebitAmount, "
                            "-CreditAmount, 1 FROM G_LEntry WHERE Comp_Id = ?1 AND Reversal = 0 AND Document_Id IN ") +
                 docs + QStringLiteral(" ORDER BY Id"),
             {vCompany, vDoc, date});
    db.Query(
        QStringLiteral("INSERT INTO G_VATEntry (Comp_Id, Document_Id, DocumentNo, PostingDate, VATBase, VATAmount, "
                       "VATPercent, Reversal) "
                       "SELECT Comp_Id, Document_Id, DocumentNo, ?3, -VATBase, -VATAmount, VATPercent, 1 "
                       "FROM G_VATEntry WHERE Comp_Id = ?1 AND Reversal = 0 AND Document_Id IN ") +
            docs + QStringLiteral(" ORDER BY Id"),
        {vCompany, vDoc, date});
    reverseContragentEntries(db, company, docs, {vCompany, vDoc}, day, RoutineText(args, 2), nowText(db));
    db.Query(QStringLiteral("UPDATE G_LJnlLine_Archive SET Annul = 1 WHERE Comp_Id = ?1 AND AppliesToDoc_Id = ?2"),
             {vCompany, vDoc});
    // The annulled invoice leaves the sales VAT ledger.
    if (DatabaseHasTable(db, QStringLiteral("G_VATDocument")))
        db.Query(QStringLiteral("DELETE FROM G_VATDocument WHERE Comp_Id = ?1 AND Document_Id = ?2"), {vCompany, vDoc});
    db.Query(QStringLiteral("UPDATE D_SaleInvoiceHeader SET Annulled = 1, AnnulDescr = ?3, AnnulDate = ?4 "
                            "WHERE Comp_Id = ?1 AND Id = ?2"),
             {vCompany, vDoc, Variant(descr), date});
    logPosting(db, args, "AnnulDocument", doc, QStringLiteral("DocType=%1").arg(RoutineText(args, 5)), descr, date);
    return answer({Variant(0), money(hundredths(inv.rows[0][2]))});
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
    return answer({Variant(0), Variant(counts)});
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
        const double amount = numberOf(args.value(5), &ok);
        if (!ok || amount <= 0)
            throw ESqlError(
                QStringLiteral("%1: the amount \"%2\" is no amount above 0").arg(routine, VarToStr(args.value(5))));
        lines.append(receiptLine(message(db, "msg_FiscalReceiptPayment", QStringLiteral("Плащане")), 2000,
                                 money(qRound64(amount * 100.0)), 1.0));
        return answer({Variant(0), Variant(lines)});
    }
    const QString header = invoiced ? QStringLiteral("D_SaleInvoiceHeader") : QStringLiteral("D_SaleHeader");
    const QString line = invoiced ? QStringLiteral("D_SaleInvoiceLine") : QStringLiteral("D_SaleLine");
    const QString match = invoiced ? QStringLiteral("(h.Id = ?2 OR h.SourceDoc_Id = ?2)") : QStringLiteral("h.Id = ?2");
    const SqlResult h = db.Query(
        QStringLiteral("SELECT h.Id, h.PriceIncludingVAT, h.TotalVAT_LCY FROM %1 h WHERE h.Comp_Id = ?1 AND %2")
            .arg(header, match),
        {Variant(company), Variant(doc)});
    if (h.rows.isEmpty())
        refuse(db, invoiced ? "err_Receipt_NoInvoice" : "err_Receipt_NoDocument",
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
        const qint64 rate = hundredths(row[1]);
        // price (ten-thousandths) x (100 % - discount) (hundredths of a percent) x (100 % + rate): to cents.
        const qint64 price = tenThousandths(row[2]);
        const qint64 net = price * (10000 - hundredths(row[3]));   // 10^-8
        const qint64 gross =
            withVat ? divRound(net, 1000000) : divRound(__int128(net) * (10000 + rate), Q_INT64_C(10000000000));
        const qint64 qty = thousandths(row[4]);
        const qint64 lineCents = divRound(__int128(gross) * qty, 1000);
        itemized += lineCents;
        groups[rate] += lineCents;
        lines.append(receiptLine(VarToStr(row[0]), rate, money(gross), double(qty) / 1000.0));
    }
    // Lines whose prices do not add up to the amount paid (the prices with VAT are rounded, the document's VAT is
    // rounded per rate): each line once at its share of the amount, so the receipt adds up to it. A receipt for part
    // of the document (one payment of several): one line per VAT group of the document, the amount shared among the
    // groups as the document's amounts are. The largest share takes the cents the sharing leaves.
    bool ok = false;
    const double asked = numberOf(args.value(5), &ok);
    const qint64 amount = ok && asked > 0 ? qRound64(asked * 100.0) : hundredths(h.rows[0][2]);
    if (amount == itemized || itemized <= 0) return answer({Variant(0), Variant(lines)});
    const bool whole = amount == hundredths(h.rows[0][2]);
    QList<qint64> weights;
    QList<QString> names;
    QList<qint64> rates;
    if (whole) {
        for (int i = 0; i < r.rows.size(); ++i) {
            names << VarToStr(r.rows[i][0]);
            rates << hundredths(r.rows[i][1]);
        }
        for (const Variant &line : lines) {
            const TVariantArray &e = line.Elements();
            weights << divRound(__int128(hundredths(e[1])) * thousandths(e[2]), 1000);
        }
    } else {
        const QString what = message(db, "msg_FiscalReceiptPayment", QStringLiteral("Плащане"));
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
        part << divRound(__int128(amount) * weights[i], itemized);
        given += part[i];
        if (qAbs(weights[i]) > qAbs(weights[largest])) largest = i;
    }
    part[largest] += amount - given;
    TVariantArray shares;
    for (int i = 0; i < part.size(); ++i)
        if (part[i] != 0) shares.append(receiptLine(names[i], rates[i], money(part[i]), 1.0));
    return answer({Variant(0), Variant(shares)});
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

// Marks the invoice's receipt printed: FiscalCheckPrinted 1, one more in N_Print_Check.
qint64 markInvoice(Database &db, const QString &company, const QString &invoice)
{
    return db
        .Query(
            QStringLiteral("UPDATE D_SaleInvoiceHeader SET FiscalCheckPrinted = 1, N_Print_Check = N_Print_Check + 1 "
                           "WHERE Comp_Id = ?1 AND Id = ?2"),
            {Variant(company), Variant(invoice)})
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
    const QString company = RoutineText(args, 0);
    CheckRoutineCompany(db, QStringLiteral("srv_FiscalCheckPrinted"), company);
    const QString now = nowText(db);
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
    return answer({Variant(marked ? 0 : -1)});
}

// srv_InvoiceFiscalCheckPrinted(company, bgroup, user, session, Doc_Id): [0]: the receipt of the invoice (its id, or
// the id of the document it was posted from) was printed; [-1] for an invoice the company does not have.
SqlResult invoiceFiscalCheckPrinted(Database &db, const QList<Variant> &args)
{
    const QString company = RoutineText(args, 0), id = quotedId(args);
    CheckRoutineCompany(db, QStringLiteral("srv_InvoiceFiscalCheckPrinted"), company);
    const SqlResult inv = db.Query(
        QStringLiteral("SELECT Id FROM D_SaleInvoiceHeader WHERE Comp_Id = ?1 AND (Id = ?2 OR SourceDoc_Id = ?2)"),
        {Variant(company), Variant(id)});
    if (inv.rows.isEmpty()) return answer({Variant(-1)});
    markInvoice(db, company, VarToStr(inv.rows[0][0]));
    return answer({Variant(0)});
}

}   // namespace

CORVAN_SERVER_ROUTINES(registry)
{
    registry.AddProcedure(QStringLiteral("srv_PostSale"), 6, 6, postSale);
    registry.AddProcedure(QStringLiteral("srv_AnnulDocument"), 9, 9, annulDocument);
    registry.AddProcedure(QStringLiteral("srv_GetCountOfDocs"), 8, 8, getCountOfDocs);
    registry.AddProcedure(QStringLiteral("srv_RequestFiscalPrinterData"), 6, 6, requestFiscalPrinterData);
    registry.AddProcedure(QStringLiteral("srv_RequestFiscalPrinterDataNotInvoiced"), 6, 6,
                          requestFiscalPrinterDataNotInvoiced);
    registry.AddProcedure(QStringLiteral("srv_FiscalCheckPrinted"), 5, 5, fiscalCheckPrinted);
    registry.AddProcedure(QStringLiteral("srv_InvoiceFiscalCheckPrinted"), 5, 5, invoiceFiscalCheckPrinted);
    RegisterPenaltyRoutines(registry);
}
