// The posting of payment journals on the stand-in server, the routines of the base package behind the methods
// PostPayJournal and AnnulJournal and the posted journal's commands:
//
//   usp_PostPayJournal(company, bgroup, user, session, line ids): posts the listed lines of G_LJournalLine (the lines
//     the journal's provider holds: the server method reads them and calls this routine) as one unit: each line becomes
//     a payment document of G_LJnlLine_Archive with a number of its series, its general-ledger entries (the account
//     side debited with a positive Amount_LCY, the balancing side credited), the contragent's entry of the payment
//     applied to the entry of the document it pays, and the line leaves the journal. One row [1, created documents]:
//     per posted line [archive id, number, amount, receipt mode, receipt wanted, fiscal payment type], then one empty
//     element (the client reads all but the last). [0, Null] when none of the lines is left to post (posted already:
//     a second click or another client). Refused, with nothing written: a user without the finish right of the
//     journal's screen, a cash line of a user who is no cashier, a line with a contragent on both sides, without an
//     account, of an unknown payment method, of a currency without rate, without an amount, dated in the company's
//     closed period, paying a document that has no open entry of the line's contragent, and payments of a document
//     above what is left of it.
//   srv_AnnulJournal(company, bgroup, user, session, PostRecord_Id, AnnulDescr, AnnulDate): annuls a posted line:
//     each of its ledger entries gets a reversing entry dated AnnulDate (today when empty), its contragent entry is
//     taken off the document it paid (which is open again) and closed by a reversing entry, and the line is marked
//     Annul 1 with the reason and date. [0]. Refused: a line the company does not have, one annulled already, a user
//     without the annul right of the posted journal's screen, a date in the closed period.
//   usp_AnnulAndNewJournal(company, line): a new journal line of the same batch from an annulled posted line, for
//     the user of the session holding the annul right of the posted journal. One row [Result, Line_Id, Journal]:
//     0, the new line and its batch; -1 when the line is not annulled (or not the company's).
//   fn_CheckPostFormIdForPrint(FormID): one row [PostForm_Id], the screen whose print forms print a journal's posted
//     lines: 960 for the cash receipts (830), 1100 for the payments of invoices (1040), the screen itself otherwise.
#include "PaymentPosting.h"

#include "appserver/db/Database.h"
#include "appserver/db/ProcedureRegistry.h"
#include "appserver/db/RoutineChecks.h"

#include <QtCore/QDate>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QMap>
#include <QtCore/QRegularExpression>

#include <utility>

namespace {

// ---- values and answers -------------------------------------------------------------------------------------------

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

qint64 cents(const Variant &v)
{
    return qRound64(numberOf(v) * 100.0);
}

Variant money(qint64 c)
{
    return Variant(double(c) / 100.0);
}

QString moneyText(qint64 c)
{
    return QString::number(double(c) / 100.0, 'f', 2);
}

SqlResult answer(const QStringList &names, const QList<Variant> &row)
{
    SqlResult out;
    for (const QString &n : names) out.columns.append({n, QString(), QString(), QString()});
    out.rows.append(row);
    return out;
}

// The text of a message of the server's rows (its Bulgarian caption), "%1".. replaced by the values.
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

QString today(Database &db)
{
    return VarToStr(db.Query(QStringLiteral("SELECT strftime('%Y%m%d', 'now', 'localtime')")).rows[0][0]);
}

// The day a date value or text names (yyyymmdd); empty for none; a text that names no day is refused with what.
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

QString shownDate(const QString &day)
{
    return day.size() < 8 ? day : day.mid(6, 2) + u'.' + day.mid(4, 2) + u'.' + day.left(4);
}

// The one rule of the closed period (fn_PostingDateClosed), with its one message.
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

bool isAdministrator(const QString &user)
{
    return user.compare(QLatin1String("SYSADMIN"), Qt::CaseInsensitive) == 0;
}

// A routine acts for the session's own user: under a session's guard the user argument must be the guard's.
void checkUser(Database &db, const QString &routine, const QString &user)
{
    const SqlGuardPolicy &g = db.Guard();
    if (g.active && user.compare(g.user, Qt::CaseInsensitive) != 0)
        throw ESqlError(QStringLiteral("Refused: %1 acts for the session's own user only").arg(routine));
}

// Whether the user holds the right (a column of v_UserFormRights) on the screen through the rights groups the company
// gives the user; the system administrator holds every right.
bool holdsRight(Database &db, const QString &company, const QString &user, const char *right, int form)
{
    if (isAdministrator(user)) return true;
    return !db.Query(QStringLiteral("SELECT 1 FROM N_Users u JOIN v_UserFormRights r ON r.Comp_Id = u.Comp_Id "
                                    "AND r.User_Id = u.Id WHERE u.Comp_Id = ?1 AND u.Id = ?2 AND u.Is_Active = 1 "
                                    "AND r.Form_Id = ?3 AND r.%1 = 1 LIMIT 1")
                         .arg(QString::fromLatin1(right)),
                     {Variant(company), Variant(user), Variant(form)})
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

// The screens of a journal type: the journal (finish right) and its posted lines (annul right).
int journalForm(int type)
{
    return type == 1 ? 830 : type == 0 ? 1040 : 370;
}
int postedForm(int type)
{
    return type == 1 ? 960 : type == 0 ? 1100 : 2100;
}

// ---- the contragents' ledger ----------------------------------------------------------------------------------------

qint64 lastId(Database &db)
{
    return db.Query(QStringLiteral("SELECT last_insert_rowid()")).rows[0][0].ToInt64();
}

// Applies an amount (cents, taken off the entry's remaining) of a contragent entry against another: one application
// row on the entry; the entry is closed once nothing is left of it.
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

// Reverses the contragent entries of one document on the day: their applications are undone (the entries they were
// applied against are open again), each gets a reversing entry of the opposite amount applied against it, and both
// are marked annulled and closed.
void reverseContragentEntries(Database &db, const QString &company, const QString &document, const QString &day,
                              const QString &user, const QString &now)
{
    const QString entries = QStringLiteral("(SELECT Id FROM G_ContragentEntry WHERE Comp_Id = ?1 AND Annul = 0 AND "
                                           "Document_Id = ?2)");
    const QList<Variant> p{Variant(company), Variant(document), Variant(day), Variant(user), Variant(now)};
    SqlParams sp;
    sp.positional = p;
    db.Query(QStringLiteral("UPDATE G_ContragentEntry SET Opened = 1, ClosedByEntry_Id = NULL, ClosedAtDate = NULL "
                            "WHERE Comp_Id = ?1 AND Id IN (SELECT ContragentEntry_Id FROM G_ContragentEntryDetail "
                            "WHERE AppliedCntrEntry_Id IN %1) AND Id NOT IN %1")
                 .arg(entries),
             sp);
    db.Query(QStringLiteral("INSERT INTO G_ContragentEntryDetail (Comp_Id, ContragentEntry_Id, EntryType, PostingDate, "
                            "Contragent_Id, Document_Id, AppliedCntrEntry_Id, Amount, User_Id, C_datetime) "
                            "SELECT Comp_Id, ContragentEntry_Id, EntryType, ?3, Contragent_Id, Document_Id, "
                            "AppliedCntrEntry_Id, -Amount, ?4, ?5 FROM G_ContragentEntryDetail "
                            "WHERE Comp_Id = ?1 AND (ContragentEntry_Id IN %1 OR AppliedCntrEntry_Id IN %1) "
                            "ORDER BY Id")
                 .arg(entries),
             sp);
    const SqlResult rows = db.Query(QStringLiteral("SELECT Id, Contragent_Id, CAST(round(Amount * 100) AS INTEGER) "
                                                   "FROM G_ContragentEntry WHERE Id IN %1 ORDER BY Id")
                                        .arg(entries),
                                    sp);
    for (const auto &r : rows.rows) {
        const qint64 entry = r[0].ToInt64(), amount = r[2].ToInt64();
        db.Query(QStringLiteral("INSERT INTO G_ContragentEntry (Comp_Id, Businessgroup_Id, Contragent_Id, Document_Id, "
                                "DocumentNo, DocumentType, ExternalDocNo, Description, Gen_PostingType, PostingDate, "
                                "DueDate, Currency_Id, Amount, Opened, Annul) "
                                "SELECT Comp_Id, Businessgroup_Id, Contragent_Id, Document_Id, DocumentNo, "
                                "DocumentType, ExternalDocNo, Description, Gen_PostingType, ?2, ?2, Currency_Id, "
                                "-Amount, 1, 1 FROM G_ContragentEntry WHERE Id = ?1"),
                 {Variant(entry), Variant(day)});
        const qint64 reversal = lastId(db);
        db.Query(QStringLiteral("UPDATE G_ContragentEntry SET Annul = 1, Opened = 1 WHERE Id = ?1"), {Variant(entry)});
        const QString contragent = VarToStr(r[1]);
        applyEntries(db, company, contragent, day, document, entry, reversal, amount, user, now);
        applyEntries(db, company, contragent, day, document, reversal, entry, -amount, user, now);
    }
}

// ---- usp_PostPayJournal -----------------------------------------------------------------------------------------------

struct TJournalLine {
    QString id, batch, contragent, documentNo, appliesTo, externalNo, description, currency, series;
    QString accountId, balAccountId, method;
    Variant postingDate, documentDate, appliesType, genType, descriptionBal;
    int lineNo = 0, type = -1;
    Variant accountType, balAccountType;
    double factor = 1;
    qint64 amount = 0, amountLcy = 0;
    int directPay = 0;
};

// The ids of the lines to post: an array of ids, or a text of ids separated by commas.
QStringList lineIds(const Variant &v)
{
    QStringList ids;
    if (v.IsArray()) {
        for (const Variant &e : v.Elements())
            if (!VarToStr(e).trimmed().isEmpty()) ids << VarToStr(e).trimmed();
    } else {
        for (const QString &s : VarToStr(v).split(u',', Qt::SkipEmptyParts))
            if (!s.trimmed().isEmpty()) ids << s.trimmed();
    }
    ids.removeDuplicates();
    return ids;
}

// A kind of account of a journal line as a number (-1 for none).
int kindOf(const Variant &v)
{
    bool ok = false;
    const double d = numberOf(v, &ok);
    return ok ? int(d) : -1;
}

struct TMethod {
    bool known = false;
    int directPay = 0, payType = 0;
    Variant autoPrint;
};

TMethod methodOf(Database &db, const QString &company, const QString &group, const QString &method)
{
    TMethod m;
    const SqlResult r = db.Query(QStringLiteral("SELECT DirectPay, PayTypeFisCheck, AutoPrintFisCheck FROM "
                                                "N_CashBankOperation WHERE Comp_Id = ?1 AND PaymentMethod_Id = ?3 "
                                                "ORDER BY BusinessGroup_Id = ?2 DESC LIMIT 1"),
                                 {Variant(company), Variant(group), Variant(method)});
    if (r.rows.isEmpty()) return m;
    m.known = true;
    m.directPay = r.rows[0][0].ToInt();
    m.payType = r.rows[0][1].ToInt();
    m.autoPrint = r.rows[0][2];
    return m;
}

SqlResult postPayJournal(Database &db, const QList<Variant> &args)
{
    const QString routine = QStringLiteral("usp_PostPayJournal");
    const QString company = RoutineText(args, 0), group = RoutineText(args, 1), user = RoutineText(args, 2);
    CheckRoutineCompany(db, routine, company);
    checkUser(db, routine, user);
    const QStringList ids = lineIds(args.value(4));
    const QStringList columns{QStringLiteral("Result"), QStringLiteral("CreatedDocs")};
    const QString json =
        QString::fromUtf8(QJsonDocument(QJsonArray::fromStringList(ids)).toJson(QJsonDocument::Compact));
    const SqlResult lr = db.Query(
        QStringLiteral(
            "SELECT l.Id, l.JournalBatch_Id, l.Line_No, b.JournalType, l.AccountType, l.Account_Id, l.Bal_AccountType, "
            "l.Bal_Account_Id, l.Contragent_Id, '' || l.PostingDate, '' || l.DocumentDate, l.DocumentNo, "
            "l.Currency_Id, l.CurrencyFactor, l.Amount, l.Amount_LCY, l.DirectPay, l.AppliesToDoc_Id, "
            "l.AppliesToDoc_Type, l.ExternalDocumentNo, l.Description, l.Description_BalAccount, l.Gen_PostingType, "
            "coalesce(nullif(trim(l.Post_Series_Id), ''), b.Post_Series_Id) "
            "FROM G_LJournalLine l LEFT JOIN G_LJournalBatch b ON b.Comp_Id = l.Comp_Id AND b.Id = l.JournalBatch_Id "
            "WHERE l.Comp_Id = ?1 AND l.Id IN (SELECT value FROM json_each(?2)) ORDER BY l.JournalBatch_Id, l.Line_No, "
            "l.Id"),
        {Variant(company), Variant(json)});
    if (lr.rows.isEmpty()) return answer(columns, {Variant(0), Variant::Null()});

    QList<TJournalLine> lines;
    for (const auto &r : lr.rows) {
        TJournalLine l;
        l.id = VarToStr(r[0]);
        l.batch = VarToStr(r[1]).trimmed();
        l.lineNo = r[2].ToInt();
        l.type = r[3].IsNull() ? -1 : r[3].ToInt();
        l.accountType = r[4];
        l.accountId = VarToStr(r[5]).trimmed();
        l.balAccountType = r[6];
        l.balAccountId = VarToStr(r[7]).trimmed();
        l.contragent = VarToStr(r[8]).trimmed();
        l.postingDate = r[9];
        l.documentDate = r[10];
        l.documentNo = VarToStr(r[11]).trimmed();
        l.currency = VarToStr(r[12]).trimmed();
        l.factor = numberOf(r[13]);
        l.amount = cents(r[14]);
        l.amountLcy = cents(r[15]);
        l.directPay = r[16].ToInt();
        l.appliesTo = VarToStr(r[17]).trimmed();
        l.appliesType = r[18];
        l.externalNo = VarToStr(r[19]);
        l.description = VarToStr(r[20]);
        l.descriptionBal = r[21];
        l.genType = r[22];
        l.series = VarToStr(r[23]).trimmed();
        lines.append(l);
    }

    // The finish right of each journal's screen.
    QList<int> types;
    for (const TJournalLine &l : lines)
        if (!types.contains(l.type)) types << l.type;
    for (int type : types)
        if (!holdsRight(db, company, user, "FinishRight", journalForm(type)))
            refuse(db, "err_PayJournal_NoFinishRight",
                   QStringLiteral("Текущият потребител няма права за приключване на документи от текущия тип за форма "
                                  "с код : %1"),
                   {QString::number(journalForm(type))});

    // A line's sides: the kinds of account, the contragent, the payment method of a cash or bank side.
    const bool cashier = isAdministrator(user) ||
        db.Query(QStringLiteral("SELECT 1 FROM N_Users WHERE Comp_Id = ?1 AND Id = ?2 AND is_Cashier = 1"),
                 {Variant(company), Variant(user)})
                .rows.size() == 1;
    QMap<QString, qint64> applied;      // document -> cents applied by the lines
    QMap<QString, QString> appliedNo;   // document -> its number as the lines name it
    for (TJournalLine &l : lines) {
        const QString where = QStringLiteral("%1/%2").arg(l.batch).arg(l.lineNo);
        const int a = kindOf(l.accountType), b = kindOf(l.balAccountType);
        if ((a == 0 || a == 1) && (b == 0 || b == 1))
            refuse(db, "err_AccountAndBanAccountNotContr",
                   QStringLiteral("Вид с-ка или вид кореспондираща с-ка тряба да бъдат счетоводна с-ка или парични "
                                  "средства "));
        for (int k : {a, b})
            if (k < 0 || k > 3)
                refuse(db, "err_PayJournal_Kind",
                       QStringLiteral("Ред %1 на журнала: видът на сметката (%2) не се осчетоводява от журнала за "
                                      "плащания."),
                       {where, k < 0 ? QStringLiteral("няма") : QString::number(k)});
        if (l.accountId.isEmpty() || l.balAccountId.isEmpty())
            refuse(db, "err_PayJournal_NoAccount",
                   QStringLiteral("Ред %1 на журнала е без сметка или без "
                                  "кореспондираща сметка."),
                   {where});
        if ((a == 0 || a == 1 || b == 0 || b == 1) && l.contragent.isEmpty())
            refuse(db, "err_PayJournal_NoContragent", QStringLiteral("Ред %1 на журнала е без контрагент."), {where});
        for (const auto &[kind, account] : {std::pair{a, l.accountId}, std::pair{b, l.balAccountId}}) {
            if (kind != 3) continue;
            const TMethod m = methodOf(db, company, group, account);
            if (!m.known)
                refuse(db, "err_PayJournal_UnknownMethod",
                       QStringLiteral("Ред %1 на журнала: няма парично средство \"%2\"."), {where, account});
            if (m.directPay == 1 && !cashier)
                refuse(db, "err_NotCashier", QStringLiteral("Нямате права за работа с каса!"));
        }
        // A revaluation line carries its currency's difference in local currency only: no amount and no rate.
        const bool localOnly = !l.currency.isEmpty() && l.factor == 0 && l.amount == 0 && l.amountLcy != 0;
        if (!l.currency.isEmpty() && l.factor <= 0 && !localOnly)
            refuse(db, "err_PayJournal_NoRate", QStringLiteral("Ред %1 на журнала: валутата %2 е без курс."),
                   {where, l.currency});
        if (l.amountLcy == 0 || (l.amount == 0 && !localOnly))
            refuse(db, "err_PayJournal_ZeroAmount", QStringLiteral("Ред %1 на журнала е със сума нула."), {where});
        const QString day = dayOf(db, l.postingDate, QStringLiteral("Датата на ред %1").arg(where));
        if (day.isEmpty())
            refuse(db, "err_PayJournal_NoDate", QStringLiteral("Ред %1 на журнала е без дата на осчетоводяване."),
                   {where});
        l.postingDate = Variant(day);
        const QString docDay = dayOf(db, l.documentDate, QStringLiteral("Датата на документа на ред %1").arg(where));
        l.documentDate = docDay.isEmpty() ? Variant(day) : Variant(docDay);
        refuseClosedDate(db, company, day, l.documentNo.isEmpty() ? where : l.documentNo);
        if (!l.appliesTo.isEmpty()) {
            // The effect of the line on the contragent (below 0: owed less) goes to the document's open entry.
            const qint64 effect = (a == 0 || a == 1) ? l.amountLcy : -l.amountLcy;
            const QString key = l.contragent + QChar(0x1f) + l.appliesTo;
            applied[key] += effect;
            appliedNo[key] = l.externalNo.isEmpty() ? l.appliesTo : l.externalNo;
        }
    }
    // What the lines pay of each document: against what is left of its open entry, and in the direction that settles it.
    for (auto it = applied.cbegin(); it != applied.cend(); ++it) {
        // The document's open entry of the line's contragent.
        const QStringList key = it.key().split(QChar(0x1f));
        const SqlResult e = db.Query(QStringLiteral("SELECT CAST(round(Remaining * 100) AS INTEGER) FROM "
                                                    "dv_ContragentEntry WHERE Comp_Id = ?1 AND Document_Id = ?2 AND "
                                                    "Contragent_Id = ?3 AND Annul = 0 AND Opened = 1 "
                                                    "ORDER BY Id LIMIT 1"),
                                     {Variant(company), Variant(key.value(1)), Variant(key.value(0))});
        if (e.rows.isEmpty())
            refuse(db, "err_PayJournal_NoOpenEntry",
                   QStringLiteral("Документ %1 няма неплатен остатък: плащането не е осчетоводено."),
                   {appliedNo.value(it.key())});
        const qint64 rest = e.rows[0][0].ToInt64();
        if ((rest > 0 && it.value() > 0) || (rest < 0 && it.value() < 0) || qAbs(it.value()) > qAbs(rest))
            refuse(db, "err_PayJournal_OverPaid",
                   QStringLiteral("Сумата на плащанията по документ No : \"%1\" (%2) е по-голяма от остатъчната му "
                                  "стойност (%3): нищо не е осчетоводено."),
                   {appliedNo.value(it.key()), moneyText(qAbs(it.value())), moneyText(qAbs(rest))});
    }

    // Posting.
    const QString now = nowText(db);
    const Variant vCompany(company);
    TVariantArray created;
    QStringList posted;
    for (const TJournalLine &l : lines) {
        const int a = kindOf(l.accountType), b = kindOf(l.balAccountType);
        QString number = l.documentNo;
        if (number.isEmpty()) {
            if (l.series.isEmpty())
                refuse(db, "err_PayJournal_NoNumber",
                       QStringLiteral("Ред %1/%2 на журнала е без номер на документ и журналът е без серия."),
                       {l.batch, QString::number(l.lineNo)});
            number =
                VarToStr(db.CallProcedure(QStringLiteral("usp_GetNextSerieNo"), {Variant(l.series), Variant(group)})
                             .rows.value(0)
                             .value(0));
        }
        const QString id = VarToStr(db.Query(QStringLiteral("SELECT newid()")).rows[0][0]);
        const QString day = VarToStr(l.postingDate);
        // The general ledger: a contragent's account, the account itself, or the cash desk or bank of the method.
        TMethod method;
        QString methodId;
        auto ledgerAccount = [&](int kind, const QString &account) -> QString {
            if (kind == 0) return QStringLiteral("401");
            if (kind == 1) return QStringLiteral("411");
            if (kind == 2) return account;
            method = methodOf(db, company, group, account);
            methodId = account;
            return method.directPay == 1 ? QStringLiteral("501") : QStringLiteral("503");
        };
        const QString debit = ledgerAccount(a, l.accountId), credit = ledgerAccount(b, l.balAccountId);
        auto gl = [&](const QString &account, qint64 d, qint64 c) {
            db.Query(
                QStringLiteral("INSERT INTO G_LEntry (Comp_Id, Document_Id, DocumentNo, PostingDate, GLAccount_Id, "
                               "Description, DebitAmount, CreditAmount) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)"),
                {vCompany, Variant(id), Variant(number), Variant(day), Variant(account), Variant(l.description),
                 money(d), money(c)});
        };
        const qint64 s = l.amountLcy;
        gl(s > 0 ? debit : credit, qAbs(s), 0);
        gl(s > 0 ? credit : debit, 0, qAbs(s));

        // The contragent's entry of the payment, applied to the document it pays.
        const bool customer = a == 1 || b == 1, vendor = a == 0 || b == 0;
        const qint64 effect = (a == 0 || a == 1) ? s : -s;
        if (customer || vendor) {
            db.Query(QStringLiteral("INSERT INTO G_ContragentEntry (Comp_Id, Businessgroup_Id, Contragent_Id, "
                                    "Document_Id, DocumentNo, DocumentType, ExternalDocNo, Description, "
                                    "Gen_PostingType, PostingDate, DueDate, Currency_Id, Amount, Opened) "
                                    "VALUES (?1, ?2, ?3, ?4, ?5, 4, ?6, ?7, ?8, ?9, ?9, ?10, ?11, 1)"),
                     {vCompany, Variant(group), Variant(l.contragent), Variant(id), Variant(number),
                      Variant(l.externalNo), Variant(l.description), Variant(customer ? 1 : 0), Variant(day),
                      l.currency.isEmpty() ? Variant::Null() : Variant(l.currency), money(effect)});
            const qint64 entry = lastId(db);
            if (!l.appliesTo.isEmpty()) {
                const qint64 target = db.Query(QStringLiteral("SELECT Id FROM G_ContragentEntry WHERE Comp_Id = ?1 "
                                                              "AND Document_Id = ?2 AND Contragent_Id = ?3 AND "
                                                              "Annul = 0 AND Opened = 1 ORDER BY Id LIMIT 1"),
                                               {vCompany, Variant(l.appliesTo), Variant(l.contragent)})
                                          .rows[0][0]
                                          .ToInt64();
                applyEntries(db, company, l.contragent, day, id, target, entry, -effect, user, now);
                applyEntries(db, company, l.contragent, day, id, entry, target, effect, user, now);
            }
        }

        // The posted line.
        const bool direct = method.directPay == 1 || l.directPay == 1;
        db.Query(
            QStringLiteral(
                "INSERT INTO G_LJnlLine_Archive (Id, Comp_Id, BusinessGroup_Id, JournalBatch_Id, JournalType, Line_No, "
                "DocumentNo, DocumentDate, PostingDate, AccountType, Account_Id, Bal_AccountType, Bal_Account_Id, "
                "Gen_PostingType, AppliesToDoc_Id, AppliesToDoc_Type, ExternalDocumentNo, Contragent_Id, Description, "
                "PaymentMethod_Id, DirectPay, PayTypeFisCheck, AutoPrintFisCheck, Currency_Id, CurrencyFactor, Amount, "
                "Amount_LCY, C_User_Id, C_Datetime) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, "
                "?14, ?15, ?16, ?17, ?18, ?19, ?20, ?21, ?22, ?23, ?24, ?25, ?26, ?27, ?28, ?29)"),
            {Variant(id),
             vCompany,
             Variant(group),
             Variant(l.batch),
             l.type < 0 ? Variant::Null() : Variant(l.type),
             Variant(l.lineNo),
             Variant(number),
             l.documentDate,
             Variant(day),
             l.accountType,
             Variant(l.accountId),
             l.balAccountType,
             Variant(l.balAccountId),
             l.genType,
             l.appliesTo.isEmpty() ? Variant::Null() : Variant(l.appliesTo),
             l.appliesType,
             Variant(l.externalNo),
             l.contragent.isEmpty() ? Variant::Null() : Variant(l.contragent),
             Variant(l.description),
             methodId.isEmpty() ? Variant::Null() : Variant(methodId),
             Variant(direct ? 1 : 0),
             Variant(method.payType),
             method.autoPrint,
             l.currency.isEmpty() ? Variant::Null() : Variant(l.currency),
             Variant(l.factor > 0 ? l.factor : 1.0),
             money(l.amount),
             money(s),
             Variant(user),
             Variant(now)});
        db.Query(QStringLiteral("DELETE FROM G_LJournalLine WHERE Comp_Id = ?1 AND Id = ?2"),
                 {vCompany, Variant(l.id)});

        // A cash receipt from a customer wants its fiscal receipt, in the method's mode.
        const bool receipt = direct && customer && effect < 0;
        created.append(Variant(TVariantArray{Variant(id), Variant(number), money(qAbs(s)),
                                             method.autoPrint.IsNull() ? Variant(0) : method.autoPrint,
                                             Variant(receipt), Variant(method.payType)}));
        posted << id;
    }
    created.append(Variant(TVariantArray{}));
    logPosting(db, args, "PostPayJournal", lines.first().batch,
               QStringLiteral("Lines=%1; Posted=%2").arg(ids.join(u',')).arg(posted.join(u',')));
    return answer(columns, {Variant(1), Variant(created)});
}

// ---- srv_AnnulJournal -------------------------------------------------------------------------------------------------

SqlResult annulJournal(Database &db, const QList<Variant> &args)
{
    const QString routine = QStringLiteral("srv_AnnulJournal");
    const QString company = RoutineText(args, 0), user = RoutineText(args, 2), id = RoutineText(args, 4);
    const QString descr = RoutineText(args, 5);
    CheckRoutineCompany(db, routine, company);
    checkUser(db, routine, user);
    const SqlResult r = db.Query(QStringLiteral("SELECT DocumentNo, Annul, JournalType FROM G_LJnlLine_Archive "
                                                "WHERE Comp_Id = ?1 AND Id = ?2"),
                                 {Variant(company), Variant(id)});
    if (r.rows.isEmpty())
        refuse(db, "err_AnnulJournal_NoLine", QStringLiteral("Фирмата няма осчетоводен ред на журнал \"%1\"."), {id});
    const QString number = VarToStr(r.rows[0][0]);
    if (r.rows[0][1].ToInt() != 0)
        refuse(db, "err_AnnulJournal_Annulled", QStringLiteral("Плащане %1 е анулирано вече."), {number});
    const int form = postedForm(r.rows[0][2].IsNull() ? -1 : r.rows[0][2].ToInt());
    if (!holdsRight(db, company, user, "AnnulRight", form))
        refuse(db, "err_PayJournal_NoAnnulRight",
               QStringLiteral("Текущият потребител няма права за анулиране на документи от текущия тип за форма с код "
                              ": %1"),
               {QString::number(form)});
    QString day = dayOf(db, args.value(6), QStringLiteral("Датата на анулиране на плащане %1").arg(number));
    if (day.isEmpty()) day = today(db);
    refuseClosedDate(db, company, day, number);
    const QString now = nowText(db);
    db.Query(QStringLiteral("INSERT INTO G_LEntry (Comp_Id, Document_Id, DocumentNo, PostingDate, GLAccount_Id, "
                            "Description, DebitAmount, CreditAmount, Reversal) "
                            "SELECT Comp_Id, Document_Id, DocumentNo, ?3, GLAccount_Id, Description, -DebitAmount, "
                            "-CreditAmount, 1 FROM G_LEntry WHERE Comp_Id = ?1 AND Document_Id = ?2 AND Reversal = 0 "
                            "ORDER BY Id"),
             {Variant(company), Variant(id), Variant(day)});
    reverseContragentEntries(db, company, id, day, user, now);
    db.Query(QStringLiteral("UPDATE G_LJnlLine_Archive SET Annul = 1, AnnulDescr = ?3, AnnulDate = ?4 "
                            "WHERE Comp_Id = ?1 AND Id = ?2"),
             {Variant(company), Variant(id), Variant(descr), Variant(day)});
    logPosting(db, args, "AnnulJournal", id, QStringLiteral("DocumentNo=%1").arg(number), descr, Variant(day));
    return answer({QStringLiteral("Result")}, {Variant(0)});
}

// ---- usp_AnnulAndNewJournal ---------------------------------------------------------------------------------------------

SqlResult annulAndNewJournal(Database &db, const QList<Variant> &args)
{
    const QString routine = QStringLiteral("usp_AnnulAndNewJournal");
    const QString company = RoutineText(args, 0), id = RoutineText(args, 1);
    CheckRoutineCompany(db, routine, company);
    const QStringList columns{QStringLiteral("Result"), QStringLiteral("Line_Id"), QStringLiteral("Journal")};
    const SqlResult r = db.Query(QStringLiteral("SELECT JournalType, Annul, JournalBatch_Id FROM G_LJnlLine_Archive "
                                                "WHERE Comp_Id = ?1 AND Id = ?2"),
                                 {Variant(company), Variant(id)});
    if (r.rows.isEmpty() || r.rows[0][1].ToInt() != 1 || VarToStr(r.rows[0][2]).trimmed().isEmpty())
        return answer(columns, {Variant(QStringLiteral("-1")), Variant::Null(), Variant::Null()});
    const int form = postedForm(r.rows[0][0].IsNull() ? -1 : r.rows[0][0].ToInt());
    const SqlGuardPolicy &g = db.Guard();
    if (g.active && !holdsRight(db, company, g.user, "AnnulRight", form))
        refuse(db, "err_PayJournal_NoAnnulRight",
               QStringLiteral("Текущият потребител няма права за анулиране на документи от текущия тип за форма с код "
                              ": %1"),
               {QString::number(form)});
    const QString batch = VarToStr(r.rows[0][2]).trimmed();
    const QString line = VarToStr(db.Query(QStringLiteral("SELECT newid()")).rows[0][0]);
    db.Query(QStringLiteral(
                 "INSERT INTO G_LJournalLine (Id, Comp_Id, BusinessGroup_Id, JournalBatch_Id, Line_No, AccountType, "
                 "Account_Id, Bal_AccountType, Bal_Account_Id, Contragent_Id, PostingDate, DocumentDate, Currency_Id, "
                 "CurrencyFactor, Amount, Amount_LCY, DebitAmount, CreditAmount, DirectPay, AppliesToDoc_Id, "
                 "AppliesToDoc_Type, ExternalDocumentNo, PaymentMethod_Id, Gen_PostingType, Description, C_User_Id, "
                 "C_Datetime) "
                 "SELECT ?3, a.Comp_Id, a.BusinessGroup_Id, a.JournalBatch_Id, (SELECT ifnull(max(Line_No), 0) + 1 "
                 "FROM G_LJournalLine j WHERE j.Comp_Id = a.Comp_Id AND j.JournalBatch_Id = a.JournalBatch_Id), "
                 "a.AccountType, a.Account_Id, a.Bal_AccountType, a.Bal_Account_Id, a.Contragent_Id, a.PostingDate, "
                 "a.DocumentDate, a.Currency_Id, a.CurrencyFactor, a.Amount, a.Amount_LCY, "
                 "CASE WHEN a.Amount > 0 THEN a.Amount ELSE 0 END, CASE WHEN a.Amount < 0 THEN -a.Amount ELSE 0 END, "
                 "a.DirectPay, a.AppliesToDoc_Id, a.AppliesToDoc_Type, a.ExternalDocumentNo, a.PaymentMethod_Id, "
                 "a.Gen_PostingType, a.Description, ?4, strftime('%Y%m%d %H:%M:%S', 'now', 'localtime') "
                 "FROM G_LJnlLine_Archive a WHERE a.Comp_Id = ?1 AND a.Id = ?2"),
             {Variant(company), Variant(id), Variant(line), Variant(g.active ? g.user : QString())});
    return answer(columns, {Variant(QStringLiteral("0")), Variant(line), Variant(batch)});
}

// ---- fn_CheckPostFormIdForPrint -------------------------------------------------------------------------------------

SqlResult checkPostFormIdForPrint(Database &, const QList<Variant> &args)
{
    const qint64 form =
        RoutineWholeNumber(args, 0, QStringLiteral("fn_CheckPostFormIdForPrint"), QStringLiteral("FormID"));
    const qint64 post = form == 830 ? 960 : form == 1040 ? 1100 : form;
    return answer({QStringLiteral("PostForm_Id")}, {Variant(int(post))});
}

}   // namespace

void RegisterPaymentRoutines(ProcedureRegistry &registry)
{
    registry.AddProcedure(QStringLiteral("usp_PostPayJournal"), 5, 5, postPayJournal);
    registry.AddProcedure(QStringLiteral("srv_AnnulJournal"), 7, 7, annulJournal);
    registry.AddProcedure(QStringLiteral("usp_AnnulAndNewJournal"), 2, 2, annulAndNewJournal);
    registry.AddTableFunction(QStringLiteral("fn_CheckPostFormIdForPrint"), 1, 1, checkPostFormIdForPrint);
}
