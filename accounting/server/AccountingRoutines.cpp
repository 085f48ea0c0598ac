// The accounting package's server routines:
//   sp_SetAccountSums(company): the debit, credit and balance of every account of the chart from the company's GL
//     entries: a posting account (AccountType 0) its own entries, a total (2) the posting accounts its Totaling
//     names (codes and "from..to" ranges joined by "|"), a heading (1) none; all or nothing.
//   fn_GetAccForAccTransfer(company, account or Null): rows [Id, BalAccount_Id, Balance] of the posting accounts
//     with a transfer account (TransferAccount_Id) and a balance (debits less credits) other than 0; one account
//     when it is given.
//   fn_GetAccountPostingSuggestion(company, date yyyymmdd, kind 1 monthly / 2 yearly): per definition of the kind
//     (G_LAutoAccountPosting, by line) whose account has a turnover in the period (the month, or the year, up to
//     the date) the row [Account_id, AccountDimension_Id, Bal_Account_Id, Bal_AccountDimension_Id,
//     Turnover_debit, Description, Description_BalAccount, DocumentDate]; Turnover_debit is the amount of a
//     journal line on the account that closes the turnover (credits less debits).
//   fn_CurrencyDifferencesByDocs(company, date yyyymmdd, kind 0 purchases / 1 sales): the open contragent entries
//     of the side in a foreign currency whose remaining amount, revalued at the date's rate against the rate of
//     their posting date, changes in the local currency: rows of the 27 columns the currency suggestions show.
//   srv_PostFundsTransfer(company, group, user, session, transfer, option, account, amount): the dispatch (0),
//     a receipt (1) or the return of the rest (2) of a funds transfer, with its GL entries through the GL setup's
//     account of funds in transit, written by the posting kit (base/server/PostingKit.h) with their amounts in the
//     transfer's currency beside the local ones, each step a transaction of its own; answers [0]. A refusal raises
//     its reason and writes nothing (the method's one transaction); a date in the closed period is refused by
//     fn_PostingDateClosed's rule.
#include "appserver/db/Database.h"
#include "appserver/db/ProcedureRegistry.h"
#include "appserver/db/RoutineChecks.h"
#include "appserver/dialect/SqlDateText.h"
#include "base/server/PostingKit.h"

#include <QtCore/QDate>
#include <QtCore/QHash>
#include <QtCore/QMap>
#include <QtCore/QRegularExpression>

#include <cmath>

namespace {

SqlResult rowsOf(const QStringList &Columns, const QList<QList<Variant>> &Rows)
{
    SqlResult out;
    for (const QString &c : Columns) out.columns.append({c, QString(), QString(), QString()});
    out.rows = Rows;
    return out;
}

// The largest amount a money column holds to the cent (its cents a whole number a double keeps exactly).
constexpr double kMaxMoney = 90071992547409.91;

// Money as whole hundredths, rounded half away from zero.
qint64 cents(long double Value)
{
    return qint64(Value < 0 ? Value * 100 - 0.5L : Value * 100 + 0.5L);
}

Variant money(qint64 Cents)
{
    return Variant(double(Cents) / 100.0);
}

QString constantText(Database &db, const QString &Key, const QString &Default)
{
    const SqlResult r = db.Query(QStringLiteral("SELECT Caption FROM S_Constants WHERE Id = ?1"), {Variant(Key)});
    const QString t = r.rows.isEmpty() ? QString() : VarToStr(r.rows[0][0]);
    return t.isEmpty() ? Default : t;
}

// A day the client sends (yyyymmdd[ time], yyyy-mm-dd or dd.mm.yyyy) as yyyymmdd; raises for none.
QString dayOf(const QString &Routine, const QString &Text)
{
    static const QRegularExpression compact(QStringLiteral("^(\\d{8})([ T].*)?$"));
    static const QRegularExpression dashed(QStringLiteral("^(\\d{4})-(\\d{2})-(\\d{2})([ T].*)?$"));
    static const QRegularExpression dotted(QStringLiteral("^(\\d{1,2})\\.(\\d{1,2})\\.(\\d{4})( .*)?$"));
    const QString t = Text.trimmed();
    QString day;
    if (const auto m = compact.match(t); m.hasMatch())
        day = m.captured(1);
    else if (const auto d = dashed.match(t); d.hasMatch())
        day = d.captured(1) + d.captured(2) + d.captured(3);
    else if (const auto p = dotted.match(t); p.hasMatch())
        day = p.captured(3) + p.captured(2).rightJustified(2, u'0') + p.captured(1).rightJustified(2, u'0');
    if (day.isEmpty() || !QDate::fromString(day, QStringLiteral("yyyyMMdd")).isValid())
        throw ESqlError(QStringLiteral("%1: \"%2\" is no date").arg(Routine, Text));
    return day;
}

void needTables(Database &db, const QString &Routine, std::initializer_list<const char *> Tables)
{
    for (const char *table : Tables)
        if (!DatabaseHasTable(db, QString::fromLatin1(table)))
            throw ESqlError(
                QStringLiteral("%1: the database keeps no table %2").arg(Routine, QString::fromLatin1(table)));
}

// ---- account sums -----------------------------------------------------------------------------------------------

// Whether the account code is one the Totaling text names.
bool totals(const QString &Totaling, const QString &Account)
{
    for (const QString &part : Totaling.split(QLatin1Char('|'), Qt::SkipEmptyParts)) {
        const QString p = part.trimmed();
        const qsizetype dots = p.indexOf(QStringLiteral(".."));
        if (dots < 0) {
            if (p.compare(Account, Qt::CaseInsensitive) == 0) return true;
            continue;
        }
        const QString from = p.left(dots).trimmed(), to = p.mid(dots + 2).trimmed();
        if ((from.isEmpty() || Account.compare(from, Qt::CaseInsensitive) >= 0) &&
            (to.isEmpty() || Account.compare(to, Qt::CaseInsensitive) <= 0))
            return true;
    }
    return false;
}

SqlResult setAccountSums(Database &db, const QList<Variant> &args)
{
    const QString routine = QStringLiteral("sp_SetAccountSums");
    // The chart of accounts' command: its edit right.
    const QString company =
        CheckRoutineCaller(db, routine, RoutineText(args, 0), QString(), RoutineRight::Edit, {800, 801}).company;
    needTables(db, routine, {"G_LAccount", "G_LEntry"});
    struct TSums {
        qint64 debit = 0, credit = 0;
    };
    QHash<QString, TSums> byAccount;
    const SqlResult sums = db.Query(QStringLiteral("SELECT GLAccount_Id, round(total(DebitAmount) * 100), "
                                                   "round(total(CreditAmount) * 100) FROM G_LEntry WHERE Comp_Id = ?1 "
                                                   "GROUP BY GLAccount_Id"),
                                    {Variant(company)});
    for (const QList<Variant> &r : sums.rows)
        byAccount.insert(VarToStr(r[0]).toUpper(), {r[1].ToInt64(), r[2].ToInt64()});
    const SqlResult chart = db.Query(
        QStringLiteral("SELECT Id, AccountType, ifnull(Totaling, '') FROM G_LAccount WHERE Comp_Id = ?1 ORDER BY Id"),
        {Variant(company)});
    QList<QString> posting;
    for (const QList<Variant> &r : chart.rows)
        if (r[1].ToInt() == 0) posting.append(VarToStr(r[0]));
    for (const QList<Variant> &r : chart.rows) {
        const QString id = VarToStr(r[0]);
        TSums s;
        if (r[1].ToInt() == 0) {
            s = byAccount.value(id.toUpper());
        } else if (r[1].ToInt() == 2) {
            const QString totaling = VarToStr(r[2]);
            for (const QString &p : posting)
                if (totals(totaling, p)) {
                    const TSums one = byAccount.value(p.toUpper());
                    s.debit += one.debit;
                    s.credit += one.credit;
                }
        }
        db.Query(QStringLiteral("UPDATE G_LAccount SET DebitAmount = ?3, CreditAmount = ?4, Balance = ?5 "
                                "WHERE Comp_Id = ?1 AND Id = ?2"),
                 {Variant(company), Variant(id), money(s.debit), money(s.credit), money(s.debit - s.credit)});
    }
    return rowsOf({QStringLiteral("Result")}, {{Variant(0)}});
}

// ---- transfers and closing suggestions ----------------------------------------------------------------------------

SqlResult accForAccTransfer(Database &db, const QList<Variant> &args)
{
    const QString routine = QStringLiteral("fn_GetAccForAccTransfer");
    const QString company = RoutineText(args, 0);
    CheckRoutineCompany(db, routine, company);
    needTables(db, routine, {"G_LAccount", "G_LEntry"});
    const bool one = args.size() > 1 && !args[1].IsNull() && !args[1].IsEmpty();
    const SqlResult r = db.Query(
        QStringLiteral("SELECT a.Id, a.TransferAccount_Id, round(total(e.DebitAmount) * 100) - "
                       "round(total(e.CreditAmount) * 100) AS b FROM G_LAccount a JOIN G_LEntry e ON e.Comp_Id = "
                       "a.Comp_Id AND e.GLAccount_Id = a.Id WHERE a.Comp_Id = ?1 AND a.AccountType = 0 AND "
                       "ifnull(a.TransferAccount_Id, '') <> '' AND (?2 IS NULL OR a.Id = ?2) GROUP BY a.Id, "
                       "a.TransferAccount_Id HAVING b <> 0 ORDER BY a.Id"),
        {Variant(company), one ? Variant(RoutineText(args, 1)) : Variant::Null()});
    QList<QList<Variant>> rows;
    for (const QList<Variant> &x : r.rows) rows.append({x[0], x[1], money(x[2].ToInt64())});
    return rowsOf({QStringLiteral("Id"), QStringLiteral("BalAccount_Id"), QStringLiteral("Balance")}, rows);
}

SqlResult accountPostingSuggestion(Database &db, const QList<Variant> &args)
{
    const QString routine = QStringLiteral("fn_GetAccountPostingSuggestion");
    const QString company = RoutineText(args, 0);
    CheckRoutineCompany(db, routine, company);
    needTables(db, routine, {"G_LAutoAccountPosting", "G_LEntry"});
    const QString day = dayOf(routine, RoutineText(args, 1));
    const qint64 kind = RoutineWholeNumber(args, 2, routine, QStringLiteral("posting type"));
    if (kind != 1 && kind != 2)
        throw ESqlError(QStringLiteral("%1: posting type %2 is none of 1, 2").arg(routine).arg(kind));
    const QString from = kind == 1 ? day.left(6) + QStringLiteral("01") : day.left(4) + QStringLiteral("0101");
    const SqlResult r = db.Query(
        QStringLiteral("SELECT d.Account_Id, d.AccountDimension_Id, d.Bal_Account_Id, d.Bal_AccountDimension_Id, "
                       "(SELECT round(total(e.CreditAmount) * 100) - round(total(e.DebitAmount) * 100) FROM G_LEntry e "
                       "WHERE e.Comp_Id = d.Comp_Id AND e.GLAccount_Id = d.Account_Id AND substr(e.PostingDate, 1, 8) "
                       "BETWEEN ?2 AND ?3) AS t, d.Description, d.Description_BalAccount FROM G_LAutoAccountPosting d "
                       "WHERE d.Comp_Id = ?1 AND d.PostingType = ?4 ORDER BY d.Line_No, d.Id"),
        {Variant(company), Variant(from), Variant(day), Variant(kind)});
    // The day is answered as a date (the suggestion's date field takes it as one).
    TDateTime asOfDay;
    SqlParseDateTime(day, asOfDay);
    const Variant asOf(asOfDay);
    QList<QList<Variant>> rows;
    for (const QList<Variant> &x : r.rows)
        if (x[4].ToInt64() != 0) rows.append({x[0], x[1], x[2], x[3], money(x[4].ToInt64()), x[5], x[6], asOf});
    return rowsOf({QStringLiteral("Account_id"), QStringLiteral("AccountDimension_Id"),
                   QStringLiteral("Bal_Account_Id"), QStringLiteral("Bal_AccountDimension_Id"),
                   QStringLiteral("Turnover_debit"), QStringLiteral("Description"),
                   QStringLiteral("Description_BalAccount"), QStringLiteral("DocumentDate")},
                  rows);
}

// The company's rate of the currency on the day (the last one from a day up to it); 0 without one.
double rateOn(Database &db, const QString &Company, const QString &Currency, const QString &Day)
{
    const SqlResult r =
        db.Query(QStringLiteral("SELECT Rate FROM N_CurrencyRate WHERE Comp_Id = ?1 AND Currency_Id = ?2 "
                                "AND substr(StartingDate, 1, 8) <= ?3 ORDER BY StartingDate DESC LIMIT 1"),
                 {Variant(Company), Variant(Currency), Variant(Day)});
    return r.rows.isEmpty() ? 0 : r.rows[0][0].ToDouble();
}

SqlResult currencyDifferencesByDocs(Database &db, const QList<Variant> &args)
{
    const QString routine = QStringLiteral("fn_CurrencyDifferencesByDocs");
    const QString company = RoutineText(args, 0);
    CheckRoutineCompany(db, routine, company);
    needTables(db, routine, {"G_ContragentEntry", "G_ContragentEntryDetail", "N_Contragent", "C_GLSetup"});
    const QString day = dayOf(routine, RoutineText(args, 1));
    const qint64 kind = RoutineWholeNumber(args, 2, routine, QStringLiteral("document kind"));
    if (kind != 0 && kind != 1)
        throw ESqlError(QStringLiteral("%1: document kind %2 is none of 0, 1").arg(routine).arg(kind));
    const SqlResult setup =
        db.Query(QStringLiteral("SELECT ifnull(g.CurrencyInAcc_Id, ''), ifnull(g.CurrencyOutAcc_Id, ''), "
                                "(SELECT ifnull(Currency_LCY, '') FROM C_CompanySetup WHERE Id = ?1) FROM C_GLSetup g "
                                "WHERE g.Id = ?1"),
                 {Variant(company)});
    const QString gainAccount = setup.rows.isEmpty() ? QString() : VarToStr(setup.rows[0][0]);
    const QString lossAccount = setup.rows.isEmpty() ? QString() : VarToStr(setup.rows[0][1]);
    const QString local = setup.rows.isEmpty() ? QString() : VarToStr(setup.rows[0][2]);
    const SqlResult open = db.Query(
        QStringLiteral(
            "SELECT e.Id, e.Businessgroup_Id, e.Gen_PostingType, e.DocumentType, e.Document_Id, "
            "e.DocumentNo, substr(e.PostingDate, 1, 8), e.Contragent_Id, c.Code, c.Name, e.Currency_Id, "
            "round(e.Amount * 100) + (SELECT round(total(d.Amount) * 100) FROM G_ContragentEntryDetail d "
            "WHERE d.ContragentEntry_Id = e.Id AND substr(d.PostingDate, 1, 8) <= ?2), "
            "ifnull(c.PostingGroup, ''), round(e.Amount * 100), "
            // What is left in the entry's currency: its amount in it with each application taken in the
            // currency of the entry applied (at that entry's own rate; one in local currency at this
            // entry's rate; a local difference, whose currency amount is 0, takes nothing).
            "CASE WHEN e.Amount_ACY IS NULL OR e.Amount = 0 THEN NULL ELSE round((e.Amount_ACY + "
            "(SELECT total(d.Amount * CASE WHEN a.Amount_ACY IS NOT NULL AND a.Amount <> 0 AND "
            "ifnull(a.Currency_Id, '') = e.Currency_Id THEN CAST(a.Amount_ACY AS REAL) / a.Amount ELSE "
            "CAST(e.Amount_ACY AS REAL) / e.Amount END) FROM G_ContragentEntryDetail d LEFT JOIN G_ContragentEntry a "
            "ON a.Id = d.AppliedCntrEntry_Id WHERE d.ContragentEntry_Id = e.Id AND "
            "substr(d.PostingDate, 1, 8) <= ?2)) * 100) END "
            "FROM G_ContragentEntry e JOIN N_Contragent c ON c.Id = e.Contragent_Id "
            "WHERE e.Comp_Id = ?1 AND e.Gen_PostingType = ?3 AND e.Opened = 1 AND e.Annul = 0 "
            "AND ifnull(e.Currency_Id, '') NOT IN ('', ?4) AND substr(e.PostingDate, 1, 8) <= ?2 "
            "AND ifnull(e.Amount_ACY, 1) <> 0 "
            "ORDER BY e.PostingDate, e.Id"),
        {Variant(company), Variant(day), Variant(kind), Variant(local)});
    QList<QList<Variant>> rows;
    for (const QList<Variant> &e : open.rows) {
        // What is left in the local currency, and in the entry's currency (for an entry that keeps no currency amount,
        // the local amount at the rate of its day).
        const qint64 remaining = e[11].ToInt64();
        if (remaining == 0) continue;
        const double now = rateOn(db, company, VarToStr(e[10]), day);
        if (now <= 0) continue;
        qint64 remainingAcy = 0;
        if (!e[14].IsNull()) {
            remainingAcy = e[14].ToInt64();
        } else {
            const double then = rateOn(db, company, VarToStr(e[10]), VarToStr(e[6]));
            if (then <= 0) continue;
            remainingAcy = cents(static_cast<long double>(remaining) / 100 / then);
        }
        // The currency amount at today's rate against what it stands at in the local currency.
        const qint64 change = cents(static_cast<long double>(remainingAcy) / 100 * now) - remaining;
        if (change == 0) continue;
        // The change in what the contragent owes the company (a receivable above 0, a liability below): a receivable
        // that grows or a liability that shrinks is a gain, else a loss; the line on the contragent's account
        // debits it by the change.
        const bool gain = change > 0;
        const qint64 lineLcy = change;
        rows.append({VarToStr(e[0]),
                     Variant(company),
                     e[1],
                     e[2],
                     e[3],
                     e[4],
                     e[5],
                     e[6],
                     Variant(day),
                     e[7],
                     e[8],
                     e[9],
                     money(remaining),
                     money(remainingAcy),
                     Variant(kind == 1 ? 1 : 0),
                     e[7],
                     e[9],
                     Variant(2),
                     Variant(gain ? gainAccount : lossAccount),
                     Variant(gain ? QStringLiteral("Положителни валутни разлики")
                                  : QStringLiteral("Отрицателни валутни разлики")),
                     e[12],
                     e[3],
                     e[4],
                     e[10],
                     Variant(now),
                     money(lineLcy),
                     Variant(0.0)});
    }
    return rowsOf(QStringLiteral("Id,Comp_id,Businessgroup_Id,Gen_PostingType,DocumentType,Document_Id,DocumentNo,"
                                 "PostingDate,DocumentDate,Contragent_ID,N_Contragent_Code,N_Contragent_Name,Remaining,"
                                 "Remaining_ACY,AccountType,Account_Id,Description,BalAccountType,BalAccount_Id,"
                                 "Description_BalAccount,PostingGroup_Id,ApplToDocType,AppliesToDoc_Id,Currency_Id,"
                                 "CurrencyFactor,Amount_LCY,Amount")
                      .split(QLatin1Char(',')),
                  rows);
}

// ---- funds transfers ------------------------------------------------------------------------------------------------

void refuseClosedDate(Database &db, const QString &Company, const QString &Day, const QString &Document)
{
    // The rule and its message are the base package's (fn_PostingDateClosedText): the last closed day, a closed
    // accounting period, the GL setup's allowed posting dates.
    const SqlResult r = db.Query(QStringLiteral("SELECT fn_PostingDateClosedText(?1, ?2, ?3)"),
                                 {Variant(Company), Variant(Day), Variant(Document)});
    const QString text = r.rows.isEmpty() ? QString() : VarToStr(r.rows[0][0]);
    if (!text.isEmpty()) throw ESqlError(text);
}

SqlResult postFundsTransfer(Database &db, const QList<Variant> &args)
{
    const QString routine = QStringLiteral("srv_PostFundsTransfer");
    const RoutineCaller caller =
        CheckRoutineCaller(db, routine, RoutineText(args, 0), RoutineText(args, 2), RoutineRight::Finish, {940, 941});
    const QString company = caller.company, group = RoutineText(args, 1), user = caller.user;
    needTables(db, routine, {"D_FundsTransfer", "C_GLSetup", "N_BankAccount", "G_LEntry"});
    const QString id = RoutineText(args, 4);
    const qint64 option = RoutineWholeNumber(args, 5, routine, QStringLiteral("transfer option"));
    QString account = RoutineText(args, 6).trimmed();
    bool numeric = false;
    const double given = VarToStr(args.value(7)).trimmed().toDouble(&numeric);
    if (option < 0 || option > 2)
        throw ESqlError(QStringLiteral("%1: transfer option %2 is none of 0, 1, 2").arg(routine).arg(option));

    const SqlResult doc = db.Query(
        QStringLiteral(
            "SELECT ifnull(DocumentNo, Id), substr(ifnull(PostingDate, ''), 1, 8), ifnull(BusinessGroup_Id, ''), "
            "ifnull(ReceiverBG_Id, ''), ifnull(SenderBankAccount_Id, ''), CurrencyFactor, TotalValue, ShipmentValue, "
            "ReceivedValue, ReturnedValue, CompletelyShiped, CompletelyReceived, ShipmentValue_LCY, "
            "ifnull(Currency_Id, ''), ReceivedValue_LCY, ReturnedValue_LCY FROM D_FundsTransfer "
            "WHERE Comp_Id = ?1 AND Id = ?2"),
        {Variant(company), Variant(id)});
    if (doc.rows.isEmpty())
        throw ESqlError(
            constantText(db, QStringLiteral("err_FundsTransferNotFound"), QStringLiteral("Трансферът %1 не е намерен."))
                .replace(QStringLiteral("%1"), id));
    const QList<Variant> &d = doc.rows[0];
    const QString number = VarToStr(d[0]),
                  day = VarToStr(d[1]).isEmpty() ? QDate::currentDate().toString(QStringLiteral("yyyyMMdd"))
                                                 : VarToStr(d[1]);
    const QString sender = VarToStr(d[2]), receiver = VarToStr(d[3]);
    // Every amount a number within what the tables hold to the cent, the rate of a currency a number above 0.
    auto badValue = [&](const QString &what, const QString &value) {
        QString text = constantText(db, QStringLiteral("err_FundsTransferBadAmount"),
                                    QStringLiteral("Трансфер %1: %2 \"%3\" не е число в допустимите граници."));
        text.replace(QStringLiteral("%1"), number)
            .replace(QStringLiteral("%2"), what)
            .replace(QStringLiteral("%3"), value);
        throw ESqlError(text);
    };
    auto amountOf = [&](const Variant &v, const QString &what) -> qint64 {
        bool ok = v.IsNull();
        const double x = ok ? 0 : VarToStr(v).trimmed().toDouble(&ok);
        if (!ok || !std::isfinite(x) || std::fabs(x) > kMaxMoney) badValue(what, VarToStr(v));
        return cents(x);
    };
    if (!numeric || !std::isfinite(given) || given < 0 || given > kMaxMoney)
        badValue(QStringLiteral("сумата"), VarToStr(args.value(7)));
    double factor = 1;
    if (!VarToStr(d[13]).isEmpty()) {
        bool ok = false;
        factor = VarToStr(d[5]).trimmed().toDouble(&ok);
        if (!ok || !std::isfinite(factor) || factor <= 0 || factor > 1e9)
            badValue(QStringLiteral("курсът"), VarToStr(d[5]));
    }
    const qint64 total = amountOf(d[6], QStringLiteral("сумата")),
                 shipped = amountOf(d[7], QStringLiteral("изпратената сума")),
                 received = amountOf(d[8], QStringLiteral("получената сума")),
                 returned = amountOf(d[9], QStringLiteral("върнатата сума"));
    const qint64 shippedLcy = amountOf(d[12], QStringLiteral("изпратената сума в лева")),
                 receivedLcy = amountOf(d[14], QStringLiteral("получената сума в лева")),
                 returnedLcy = amountOf(d[15], QStringLiteral("върнатата сума в лева"));
    const bool isShipped = d[10].ToInt() == 1, isReceived = d[11].ToInt() == 1;
    if (static_cast<long double>(total) / 100 * factor > kMaxMoney)
        badValue(QStringLiteral("сумата в лева"), QString::number(double(total) / 100 * factor, 'f', 2));

    auto refuse = [&](const char *key, const char *text) {
        throw ESqlError(constantText(db, QString::fromLatin1(key), QString::fromUtf8(text)));
    };
    if (sender.compare(receiver, Qt::CaseInsensitive) == 0)
        refuse("err_DifSenderAndReceiver", "Обектът получател трябва да е различен от обекта изпращач!");
    refuseClosedDate(db, company, day, number);

    const SqlResult setup = db.Query(
        QStringLiteral("SELECT ifnull(FundsTransferAccount_Id, '') FROM C_GLSetup WHERE Id = ?1"), {Variant(company)});
    const QString transit = setup.rows.isEmpty() ? QString() : VarToStr(setup.rows[0][0]);
    if (transit.isEmpty())
        throw ESqlError(constantText(db, QStringLiteral("err_FundsTransferNoAccount"),
                                     QStringLiteral("Липсва счетоводна сметка за %1."))
                            .replace(QStringLiteral("%1"), QStringLiteral("FundsTransferAccount_Id")));
    auto glOf = [&](const QString &bank) {
        const SqlResult r =
            db.Query(QStringLiteral("SELECT ifnull(G_LBankAccountNo, '') FROM N_BankAccount WHERE Comp_Id = ?1 "
                                    "AND Id = ?2 AND Blocked = 0"),
                     {Variant(company), Variant(bank)});
        const QString gl = r.rows.isEmpty() ? QString() : VarToStr(r.rows[0][0]);
        if (gl.isEmpty())
            throw ESqlError(constantText(db, QStringLiteral("err_FundsTransferNoAccount"),
                                         QStringLiteral("Липсва счетоводна сметка за %1."))
                                .replace(QStringLiteral("%1"), bank));
        return gl;
    };
    const QString stamp =
        VarToStr(db.Query(QStringLiteral("SELECT strftime('%Y%m%d %H:%M:%S', 'now', 'localtime')")).rows[0][0]);
    // Each step (the dispatch, a receipt, the return) is a transaction of its own under the transfer's id, so that
    // the kit's balancing account of an entry is the other side of its own step.
    PostingKit::TPostedDocument posted{company, id, number, day, group, QString(), QString()};
    // Each entry carries its amount in the transfer's currency beside the local one: the transfer has no contragent
    // entry for the kit to take the rate from.
    auto entry = [&](const QString &gl, qint64 debit, qint64 credit, qint64 inCurrency, const QString &what) {
        if (posted.transaction == 0) posted.transaction = PostingKit::NewTransactionNo(db, company);
        PostingKit::WriteGLEntry(db, posted, gl, what, debit, credit, debit != 0 ? inCurrency : 0,
                                 credit != 0 ? inCurrency : 0);
    };
    auto local = [&](qint64 c) { return cents(static_cast<long double>(c) / 100 * factor); };

    if (option == 0) {
        if (group.compare(sender, Qt::CaseInsensitive) != 0)
            refuse("err_PostTransferWrongBGroup", "Текущият обект не може да осчетоводи този трансфер!");
        if (isShipped) refuse("err_TransferShipped", "Трансферът вече е изпратен!");
        if (total <= 0) refuse("err_DocWithZeroValue", "Документ с нулева стойност не може да бъде записан!");
        if (account.isEmpty()) account = VarToStr(d[4]);
        const qint64 lcy = local(total);
        entry(transit, lcy, 0, total, QStringLiteral("Изпратени парични средства ") + number);
        entry(glOf(account), 0, lcy, total, QStringLiteral("Изпратени парични средства ") + number);
        db.Query(
            QStringLiteral("UPDATE D_FundsTransfer SET SenderBankAccount_Id = ?3, ShipmentValue = TotalValue, "
                           "ShipmentValue_LCY = ?4, TotalValue_LCY = ?4, CompletelyShiped = 1, DocStatus = 1, "
                           "ShipmentDate = ?5, ShipmentUser_Id = ?6, C_User_Id = ?6, C_DateTime = ?7 "
                           "WHERE Comp_Id = ?1 AND Id = ?2"),
            {Variant(company), Variant(id), Variant(account), money(lcy), Variant(day), Variant(user), Variant(stamp)});
    } else if (option == 1) {
        if (group.compare(receiver, Qt::CaseInsensitive) != 0 || !isShipped)
            refuse("err_PostTransferWrongBGroup", "Текущият обект не може да осчетоводи този трансфер!");
        if (isReceived) refuse("err_TransferReceived", "Трансферът вече е получен!");
        const qint64 amount = cents(given);
        if (amount > shipped - received - returned)
            refuse("err_TransferAmountOverLimit", "Сумата е по-голяма от допустимата!");
        const QString gl = glOf(account);
        const bool complete = received + amount + returned >= shipped;
        // The receipt that completes the transfer takes what is left in transit, so no rounding stays there.
        const qint64 lcy = complete ? shippedLcy - receivedLcy - returnedLcy : local(amount);
        if (lcy != 0) {
            entry(gl, lcy, 0, amount, QStringLiteral("Получени парични средства ") + number);
            entry(transit, 0, lcy, amount, QStringLiteral("Получени парични средства ") + number);
        }
        db.Query(QStringLiteral("UPDATE D_FundsTransfer SET ReceiverBankAccount_Id = ?3, ReceivedValue = ?4, "
                                "ReceivedValue_LCY = round(ReceivedValue_LCY + ?5, 2), CompletelyReceived = ?6, "
                                "DocStatus = CASE WHEN ?6 = 1 THEN 2 ELSE DocStatus END, ReceivedDate = ?7, "
                                "ReceiveUser_Id = ?8, C_User_Id = ?8, C_DateTime = ?9 WHERE Comp_Id = ?1 AND Id = ?2"),
                 {Variant(company), Variant(id), Variant(account), money(received + amount), money(lcy),
                  Variant(complete ? 1 : 0), Variant(day), Variant(user), Variant(stamp)});
    } else {
        if (group.compare(receiver, Qt::CaseInsensitive) == 0)
            refuse("err_NotAllowReturnFromReceiver", "Обектът получател не може да връща трансфер!");
        if (!isShipped) refuse("err_PostTransferWrongBGroup", "Текущият обект не може да осчетоводи този трансфер!");
        if (isReceived) refuse("err_TransferReceived", "Трансферът вече е получен!");
        // The return is of all that is left (it closes the transfer), whatever amount the caller names.
        const qint64 amount = shipped - received - returned;
        if (account.isEmpty()) account = VarToStr(d[4]);
        const QString gl = glOf(account);
        // The return closes the transfer: it takes what is left in transit.
        const qint64 lcy = shippedLcy - receivedLcy - returnedLcy;
        if (lcy != 0) {
            entry(gl, lcy, 0, amount, QStringLiteral("Върнати парични средства ") + number);
            entry(transit, 0, lcy, amount, QStringLiteral("Върнати парични средства ") + number);
        }
        db.Query(
            QStringLiteral("UPDATE D_FundsTransfer SET ReturnedValue = ?3, ReturnedValue_LCY = "
                           "round(ReturnedValue_LCY + ?4, 2), CompletelyReceived = 1, DocStatus = 2, C_User_Id = ?5, "
                           "C_DateTime = ?6 WHERE Comp_Id = ?1 AND Id = ?2"),
            {Variant(company), Variant(id), money(returned + amount), money(lcy), Variant(user), Variant(stamp)});
    }
    PostingKit::LogPosting(db, args, "PostFundsTransfer", id, QStringLiteral("TransOption=%1").arg(option));
    return rowsOf({QStringLiteral("Result")}, {{Variant(0)}});
}

}   // namespace

CORVAN_SERVER_ROUTINES(registry)
{
    registry.AddProcedure(QStringLiteral("sp_SetAccountSums"), 1, 1, setAccountSums);
    registry.AddTableFunction(QStringLiteral("fn_GetAccForAccTransfer"), 1, 2, accForAccTransfer);
    registry.AddTableFunction(QStringLiteral("fn_GetAccountPostingSuggestion"), 3, 3, accountPostingSuggestion);
    registry.AddTableFunction(QStringLiteral("fn_CurrencyDifferencesByDocs"), 3, 3, currencyDifferencesByDocs);
    registry.AddProcedure(QStringLiteral("srv_PostFundsTransfer"), 8, 8, postFundsTransfer);
}
