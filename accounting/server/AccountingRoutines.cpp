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
//     account of funds in transit; answers [0]. A refusal raises its reason and writes nothing (the method's one
//     transaction); a date in the closed period is refused by fn_PostingDateClosed's rule.
#include "appserver/db/Database.h"
#include "appserver/db/ProcedureRegistry.h"
#include "appserver/db/RoutineChecks.h"

#include <QtCore/QDate>
#include <QtCore/QHash>
#include <QtCore/QMap>
#include <QtCore/QRegularExpression>

namespace {

SqlResult rowsOf(const QStringList &Columns, const QList<QList<Variant>> &Rows)
{
    SqlResult out;
    for (const QString &c : Columns) out.columns.append({c, QString(), QString(), QString()});
    out.rows = Rows;
    return out;
}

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
    const QString company = RoutineText(args, 0);
    CheckRoutineCompany(db, routine, company);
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
    QList<QList<Variant>> rows;
    for (const QList<Variant> &x : r.rows)
        if (x[4].ToInt64() != 0) rows.append({x[0], x[1], x[2], x[3], money(x[4].ToInt64()), x[5], x[6], Variant(day)});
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
        QStringLiteral("SELECT e.Id, e.Businessgroup_Id, e.Gen_PostingType, e.DocumentType, e.Document_Id, "
                       "e.DocumentNo, substr(e.PostingDate, 1, 8), e.Contragent_Id, c.Code, c.Name, e.Currency_Id, "
                       "round(e.Amount * 100) + (SELECT round(total(d.Amount) * 100) FROM G_ContragentEntryDetail d "
                       "WHERE d.ContragentEntry_Id = e.Id AND substr(d.PostingDate, 1, 8) <= ?2), "
                       "ifnull(c.PostingGroup, '') "
                       "FROM G_ContragentEntry e JOIN N_Contragent c ON c.Id = e.Contragent_Id "
                       "WHERE e.Comp_Id = ?1 AND e.Gen_PostingType = ?3 AND e.Opened = 1 AND e.Annul = 0 "
                       "AND ifnull(e.Currency_Id, '') NOT IN ('', ?4) AND substr(e.PostingDate, 1, 8) <= ?2 "
                       "ORDER BY e.PostingDate, e.Id"),
        {Variant(company), Variant(day), Variant(kind), Variant(local)});
    QList<QList<Variant>> rows;
    for (const QList<Variant> &e : open.rows) {
        const qint64 remaining = e[11].ToInt64();
        if (remaining == 0) continue;
        const double then = rateOn(db, company, VarToStr(e[10]), VarToStr(e[6]));
        const double now = rateOn(db, company, VarToStr(e[10]), day);
        if (then <= 0 || now <= 0) continue;
        const qint64 change = cents(static_cast<long double>(remaining) / 100 * (now - then));
        if (change == 0) continue;
        // A receivable that grows is a gain, a liability that grows a loss.
        const bool gain = kind == 1 ? change > 0 : change < 0;
        const qint64 lineLcy = kind == 1 ? change : -change;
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
                     money(cents(static_cast<long double>(remaining) / 100 * then)),
                     money(remaining),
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

QString shownDate(const QString &Day)
{
    return Day.size() < 8 ? Day : Day.mid(6, 2) + u'.' + Day.mid(4, 2) + u'.' + Day.left(4);
}

void refuseClosedDate(Database &db, const QString &Company, const QString &Day, const QString &Document)
{
    const SqlResult r = db.Query(QStringLiteral("SELECT fn_PostingDateClosed(?1, ?2), (SELECT ifnull(ClosedUntil, '') "
                                                "FROM C_PostingSetup WHERE Comp_Id = ?1)"),
                                 {Variant(Company), Variant(Day)});
    if (r.rows.isEmpty() || r.rows[0][0].ToInt() != 1) return;
    QString text = constantText(
        db, QStringLiteral("err_PostingDateClosed"),
        QStringLiteral("Периодът до %1 е приключен: документ %2 с дата %3 не може да се осчетоводи или анулира."));
    const QStringList values{shownDate(VarToStr(r.rows[0][1]).trimmed().left(8)), Document, shownDate(Day)};
    for (int i = 0; i < values.size(); ++i) text.replace(QStringLiteral("%%1").arg(i + 1), values[i]);
    throw ESqlError(text);
}

SqlResult postFundsTransfer(Database &db, const QList<Variant> &args)
{
    const QString routine = QStringLiteral("srv_PostFundsTransfer");
    const QString company = RoutineText(args, 0), group = RoutineText(args, 1), user = RoutineText(args, 2);
    CheckRoutineCompany(db, routine, company);
    needTables(db, routine, {"D_FundsTransfer", "C_GLSetup", "N_BankAccount", "G_LEntry"});
    const QString id = RoutineText(args, 4);
    const qint64 option = RoutineWholeNumber(args, 5, routine, QStringLiteral("transfer option"));
    QString account = RoutineText(args, 6).trimmed();
    bool numeric = false;
    const double given = VarToStr(args.value(7)).trimmed().toDouble(&numeric);
    if (option < 0 || option > 2)
        throw ESqlError(QStringLiteral("%1: transfer option %2 is none of 0, 1, 2").arg(routine).arg(option));
    if (!numeric || given < 0)
        throw ESqlError(QStringLiteral("%1: \"%2\" is no amount").arg(routine, VarToStr(args.value(7))));

    const SqlResult doc = db.Query(
        QStringLiteral(
            "SELECT ifnull(DocumentNo, Id), substr(ifnull(PostingDate, ''), 1, 8), ifnull(BusinessGroup_Id, ''), "
            "ifnull(ReceiverBG_Id, ''), ifnull(SenderBankAccount_Id, ''), CurrencyFactor, "
            "round(TotalValue * 100), round(ShipmentValue * 100), round(ReceivedValue * 100), "
            "round(ReturnedValue * 100), CompletelyShiped, CompletelyReceived, round(TotalValue_LCY * 100), "
            "ifnull(Currency_Id, '') FROM D_FundsTransfer WHERE Comp_Id = ?1 AND Id = ?2"),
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
    double factor = d[5].ToDouble();
    if (VarToStr(d[13]).isEmpty() || factor <= 0) factor = 1;
    const qint64 total = d[6].ToInt64(), shipped = d[7].ToInt64(), received = d[8].ToInt64(), returned = d[9].ToInt64();
    const bool isShipped = d[10].ToInt() == 1, isReceived = d[11].ToInt() == 1;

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
    auto entry = [&](const QString &gl, qint64 debit, qint64 credit, const QString &what) {
        db.Query(QStringLiteral("INSERT INTO G_LEntry (Comp_Id, Document_Id, DocumentNo, PostingDate, GLAccount_Id, "
                                "Description, DebitAmount, CreditAmount) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)"),
                 {Variant(company), Variant(id), Variant(number), Variant(day), Variant(gl), Variant(what),
                  money(debit), money(credit)});
    };
    auto local = [&](qint64 c) { return cents(static_cast<long double>(c) / 100 * factor); };

    if (option == 0) {
        if (group.compare(sender, Qt::CaseInsensitive) != 0)
            refuse("err_PostTransferWrongBGroup", "Текущият обект не може да осчетоводи този трансфер!");
        if (isShipped) refuse("err_TransferShipped", "Трансферът вече е изпратен!");
        if (total <= 0) refuse("err_DocWithZeroValue", "Документ с нулева стойност не може да бъде записан!");
        if (account.isEmpty()) account = VarToStr(d[4]);
        const qint64 lcy = local(total);
        entry(transit, lcy, 0, QStringLiteral("Изпратени парични средства ") + number);
        entry(glOf(account), 0, lcy, QStringLiteral("Изпратени парични средства ") + number);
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
        const qint64 lcy = local(amount);
        if (lcy != 0) {
            entry(gl, lcy, 0, QStringLiteral("Получени парични средства ") + number);
            entry(transit, 0, lcy, QStringLiteral("Получени парични средства ") + number);
        }
        const bool complete = received + amount + returned >= shipped;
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
        const qint64 amount = std::min(cents(given), shipped - received - returned);
        if (account.isEmpty()) account = VarToStr(d[4]);
        const QString gl = glOf(account);
        const qint64 lcy = local(amount);
        if (lcy != 0) {
            entry(gl, lcy, 0, QStringLiteral("Върнати парични средства ") + number);
            entry(transit, 0, lcy, QStringLiteral("Върнати парични средства ") + number);
        }
        db.Query(
            QStringLiteral("UPDATE D_FundsTransfer SET ReturnedValue = ?3, ReturnedValue_LCY = "
                           "round(ReturnedValue_LCY + ?4, 2), CompletelyReceived = 1, DocStatus = 2, C_User_Id = ?5, "
                           "C_DateTime = ?6 WHERE Comp_Id = ?1 AND Id = ?2"),
            {Variant(company), Variant(id), money(returned + amount), money(lcy), Variant(user), Variant(stamp)});
    }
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
