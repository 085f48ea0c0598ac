/*
 * Shared steps for posting and annulling documents in the SQLite ledger: it reads argument values,
 * checks the caller, numbers documents, picks accounts, writes the entries and reverses them.
 * Amounts travel as whole cents, and stock quantities are compared as whole thousandths. The
 * ledger, VAT and contragent writers each finish with CompleteGLEntries, which works out the
 * derived columns of the document's ledger entries again from what is written so far.
 * ReverseDocuments undoes a document by adding opposite entries, while the stock check and
 * AnnulPayments read the state before that and so go first. Refusals are thrown as ESqlError, so
 * undoing what was already written rests with the caller's transaction.
 */
#include "PostingKit.h"

#include "appserver/db/Database.h"

#include <QtCore/QDate>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QMap>
#include <QtCore/QRegularExpression>

namespace PostingKit {

// ---- values ---------------------------------------------------------------------------------------------------------

double NumberOf(const Variant &v, bool *ok)
{
    // Cleared before the early return, so null, empty and array values report false along with
    // their 0. A caller that passes no flag cannot tell such a value from a real zero.
    if (ok) *ok = false;
    if (v.IsNull() || v.IsEmpty() || v.IsArray()) return 0;
    QString s = VarToStr(v).trimmed();
    // A decimal comma is accepted: "12,50" reads as 12.5. A text with both separators, such as
    // "1,234.50", turns into "1.234.50", does not parse and gives 0 with the flag false.
    s.replace(QLatin1Char(','), QLatin1Char('.'));
    bool good = false;
    const double d = s.toDouble(&good);
    if (ok) *ok = good;
    return good ? d : 0;
}

// Rounds to the nearest whole hundredth, halves away from zero: "12,5" gives 1250. A text that is
// not a number counts as 0 here, because the parse flag is not asked for.
qint64 Hundredths(const Variant &v)
{
    return qRound64(NumberOf(v) * 100.0);
}

// The unit in which the stock checks compare quantities: 2.5 gives 2500, so the comparison runs on
// integers and not on binary fractions.
qint64 Thousandths(const Variant &v)
{
    return qRound64(NumberOf(v) * 1000.0);
}

// Four decimals are kept and the rest rounded: 1.95583 gives 19558.
qint64 TenThousandths(const Variant &v)
{
    return qRound64(NumberOf(v) * 10000.0);
}

// Divides with halves rounded away from zero. The divisor must be positive: the sign is taken from
// the numerator alone.
qint64 DivRound(__int128 n, qint64 d)
{
    // Rounding works on the magnitude so that a negative amount mirrors the positive one. For -15
    // by 10, a is 15, the quotient 1 and the remainder 5; twice 5 reaches 10, so m is 2 and the
    // result -2.
    const __int128 a = n < 0 ? -n : n;
    const __int128 m = a / d + (2 * (a % d) >= d ? 1 : 0);
    return qint64(n < 0 ? -m : m);
}

// The amount columns hold decimal amounts, so cents turn into a floating-point value only here, on
// the way to the database. Queries that read amounts back as cents round after multiplying by 100,
// which removes the binary error.
Variant Money(qint64 cents)
{
    return Variant(double(cents) / 100.0);
}

// Two decimals are kept even for whole amounts, with a point as separator: 1250 gives "12.50" and
// 1200 gives "12.00".
QString MoneyText(qint64 cents)
{
    return QString::number(double(cents) / 100.0, 'f', 2);
}

// The rate is in hundredths of a percent, so 20 percent is 2000 and the divisor is 100 times 100.
// A base of 1999 cents gives 3998000 / 10000 = 399.8, rounded to 400 cents. The product is taken
// in 128 bits so that a large base cannot overflow it.
qint64 VatOf(qint64 baseCents, qint64 rateHundredths)
{
    return DivRound(__int128(baseCents) * rateHundredths, 10000);
}

// ---- answers and refusals -------------------------------------------------------------------------------------------

SqlResult Answer(const QList<Variant> &row)
{
    // The column names go by position: a row of three values answers as Result, Value1, Value2.
    QStringList names{QStringLiteral("Result")};
    for (int i = 1; i < row.size(); ++i) names << QStringLiteral("Value%1").arg(i);
    SqlResult out = Answer(names, row);
    // Only the first column gets a declared type; the others keep the empty one they were built
    // with.
    out.columns[0].declType = QStringLiteral("INTEGER");
    return out;
}

// Names and values are matched by position only, and the lengths are not compared: the caller
// gives one name for each value.
SqlResult Answer(const QStringList &names, const QList<Variant> &row)
{
    SqlResult out;
    for (const QString &n : names) out.columns.append({n, QString(), QString(), QString()});
    out.rows.append(row);
    return out;
}

// The caption stored under the key replaces the built-in text, and the markers are filled in
// afterwards, so a stored caption may place %1, %2 and so on in its own order or leave some out.
QString Message(Database &db, const char *key, const QString &fallback, const QStringList &values)
{
    QString text = fallback;
    // The table is looked for first, so a refusal still gives its own text in a database without
    // S_Constants.
    if (DatabaseHasTable(db, QStringLiteral("S_Constants"))) {
        const SqlResult r = db.Query(QStringLiteral("SELECT Caption FROM S_Constants WHERE Id = ?1"),
                                     {Variant(QString::fromLatin1(key))});
        // A caption stored empty counts as not given, which keeps a refusal from being thrown
        // without a text.
        if (!r.rows.isEmpty() && !VarToStr(r.rows[0][0]).isEmpty()) text = VarToStr(r.rows[0][0]);
    }
    // One pass, as QString::arg reads its markers: "%" and one or two digits, "%10" the tenth value (not the first
    // followed by "0"); a value's own text is never read for markers. A marker without its value stays as written.
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        // A percent sign at the very end, or one not followed by a digit, is ordinary text: "20%
        // ДДС" passes through unchanged.
        if (text[i] != u'%' || i + 1 >= text.size() || !text[i + 1].isDigit()) {
            out += text[i];
            continue;
        }
        // Stops after two digits at most. In "%123" the marker is %12, and the 3 after it is
        // copied as text.
        qsizetype end = i + 1;
        while (end < text.size() && end < i + 3 && text[end].isDigit()) ++end;
        const int n = text.mid(i + 1, end - i - 1).toInt();
        // Markers count from 1, so %0 is copied as written, just like a number beyond the values
        // given.
        if (n < 1 || n > values.size()) {
            out += text.mid(i, end - i);
        } else {
            out += values[n - 1];
        }
        // Stands on the marker's last character, as the loop's own increment then moves to the
        // first one after it.
        i = end - 1;
    }
    return out;
}

// Does not return: it throws the finished message. The checks in this code rely on that and go on
// to read rows or accounts right after a call to it, with no return of their own.
void Refuse(Database &db, const char *key, const QString &fallback, const QStringList &values)
{
    throw ESqlError(Message(db, key, fallback, values));
}

// ---- the caller and the day -------------------------------------------------------------------------------------------

RoutineCaller PostingCaller(Database &db, const QString &routine, const QList<Variant> &args, RoutineRight right,
                            const QList<int> &forms, const std::function<QString()> &refusal)
{
    // Positions 0 and 2 of a routine's arguments are the company and the user; LogPosting reads
    // the business group from 1 and the session from 3. A routine using these helpers must keep
    // that order at the start of its arguments.
    return CheckRoutineCaller(db, routine, RoutineText(args, 0), RoutineText(args, 2), right, forms, refusal);
}

bool CallerIsCashier(Database &db, const RoutineCaller &caller)
{
    // The server's own call without a session and without a user (as for the rights: none given, none checked).
    if (!db.GuardEnforced() && caller.user.isEmpty()) return true;
    // An administrator passes without a lookup. Another user needs a row in the caller's own
    // company with the cashier flag at 1; the same user id in another company does not count.
    return caller.administrator ||
        db.Query(QStringLiteral("SELECT 1 FROM N_Users WHERE Comp_Id = ?1 AND Id = ?2 AND is_Cashier = 1"),
                 {Variant(caller.company), Variant(caller.user)})
            .rows.size() == 1;
}

void RefuseUnlessCashier(Database &db, const RoutineCaller &caller)
{
    if (!CallerIsCashier(db, caller)) Refuse(db, "err_NotCashier", QStringLiteral("Нямате права за работа с каса!"));
}

// The argument sent is the caller's own answer. It holds when there is no operations table or no
// row for the payment method, and a row found overrides it.
bool PaymentMethodTakesCash(Database &db, const QString &company, const QString &group, const QString &method,
                            bool sent)
{
    if (!DatabaseHasTable(db, QStringLiteral("N_CashBankOperation"))) return sent;
    // The comparison in ORDER BY gives 1 for the row of the caller's business group, so that row
    // sorts first. Without one, a row of another group for the same method decides.
    const SqlResult r = db.Query(QStringLiteral("SELECT DirectPay FROM N_CashBankOperation WHERE Comp_Id = ?1 AND "
                                                "PaymentMethod_Id = ?2 ORDER BY BusinessGroup_Id = ?3 DESC LIMIT 1"),
                                 {Variant(company), Variant(method), Variant(group)});
    return r.rows.isEmpty() ? sent : NumberOf(r.rows[0][0]) == 1;
}

// Turns a value into a day as yyyyMMdd: "5.3.2024" and "20240305 10:15" both give "20240305". A
// null or empty value gives an empty text, which callers must take as no date; other text is
// refused, with the argument what naming the field in the message.
QString DayOf(Database &db, const Variant &v, const QString &what)
{
    if (v.IsNull() || v.IsEmpty()) return QString();
    // SQLite makes the text of the value, so a day given as a number and one given as text go
    // through the same patterns below.
    const QString t = VarToStr(db.Query(QStringLiteral("SELECT '' || ?1"), {v}).rows[0][0]).trimmed();
    if (t.isEmpty()) return QString();
    // Eight digits, alone or followed by a space or T and a time, which is dropped. A day with
    // dashes, as in "2024-03-05", matches neither pattern and is refused.
    static const QRegularExpression compact(QStringLiteral("^(\\d{8})([ T].*)?$"));
    static const QRegularExpression dotted(QStringLiteral("^(\\d{1,2})\\.(\\d{1,2})\\.(\\d{4})( .*)?$"));
    QString day;
    if (const auto m = compact.match(t); m.hasMatch())
        day = m.captured(1);
    else if (const auto d = dotted.match(t); d.hasMatch())
        day = d.captured(3) + d.captured(2).rightJustified(2, u'0') + d.captured(1).rightJustified(2, u'0');
    // The patterns check only the shape; the calendar check also turns away days such as
    // "20240230" or "31.4.2024".
    if (day.isEmpty() || !QDate::fromString(day, QStringLiteral("yyyyMMdd")).isValid())
        throw ESqlError(QStringLiteral("%1 \"%2\" не е дата.").arg(what, t));
    return day;
}

// Local time, not UTC, in the same yyyyMMdd form that DayOf returns, so days from both compare
// correctly as plain text.
QString Today(Database &db)
{
    return VarToStr(db.Query(QStringLiteral("SELECT strftime('%Y%m%d', 'now', 'localtime')")).rows[0][0]);
}

QString NowText(Database &db)
{
    return VarToStr(db.Query(QStringLiteral("SELECT strftime('%Y%m%d %H:%M:%S', 'now', 'localtime')")).rows[0][0]);
}

// The SQL function fn_PostingDateClosedText decides: an empty answer lets the posting go on, any
// other text is the refusal itself and is thrown as it stands. It needs to be called before the
// first entry is written for that day.
void RefuseClosedDate(Database &db, const QString &company, const QString &day, const QString &document)
{
    const SqlResult r = db.Query(QStringLiteral("SELECT fn_PostingDateClosedText(?1, ?2, ?3)"),
                                 {Variant(company), Variant(day), Variant(document)});
    const QString text = r.rows.isEmpty() ? QString() : VarToStr(r.rows[0][0]);
    if (!text.isEmpty()) throw ESqlError(text);
}

// SQLite keeps only the row id of the connection's latest insert, so this must be read straight
// after the insert it belongs to, before another statement inserts a row.
qint64 LastId(Database &db)
{
    return db.Query(QStringLiteral("SELECT last_insert_rowid()")).rows[0][0].ToInt64();
}

void LogPosting(Database &db, const QList<Variant> &args, const char *method, const QString &doc, const QString &params,
                const QString &descr, const Variant &date)
{
    // The guard stays relaxed until the function returns, so the relaxation covers this one insert
    // and nothing the caller does afterwards.
    SqlGuardRelax relax(db);
    db.Query(
        QStringLiteral("INSERT INTO S_PostingLog (Comp_Id, BusinessGroup_Id, User_Id, Method, Doc_Id, Params, "
                       "AnnulDescr, AnnulDate, Session_Id, C_DateTime) "
                       "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, strftime('%Y%m%d %H:%M:%S', 'now', 'localtime'))"),
        {Variant(RoutineText(args, 0)), Variant(RoutineText(args, 1)), Variant(RoutineText(args, 2)),
         Variant(QString::fromLatin1(method)), Variant(doc), Variant(params), Variant(descr), date,
         Variant(RoutineText(args, 3))});
}

// ---- numbers ----------------------------------------------------------------------------------------------------------

namespace {

bool hasColumn(Database &db, const QString &table, const QString &column)
{
    if (!DatabaseHasTable(db, table)) return false;
    for (const auto &r : db.Query(QStringLiteral("PRAGMA table_info(%1)").arg(table)).rows)
        if (VarToStr(r[1]).compare(column, Qt::CaseInsensitive) == 0) return true;
    return false;
}

}   // namespace

// Looks from the narrow setting to the wide one: the series of the sub-document on the given side,
// then the company's posting series. An empty result means that neither names a series.
QString PostedSeries(Database &db, const QString &company, const QString &subDocument, int side)
{
    if (!subDocument.isEmpty() && hasColumn(db, QStringLiteral("N_SubDocument"), QStringLiteral("Post_Series_Id"))) {
        const SqlResult s = db.Query(QStringLiteral("SELECT trim(ifnull(Post_Series_Id, '')) FROM N_SubDocument "
                                                    "WHERE Comp_Id = ?1 AND Id = ?2 AND SaleOrPurchase = ?3"),
                                     {Variant(company), Variant(subDocument), Variant(side)});
        // A sub-document whose series is blank does not stop the search; the company's series is
        // tried next.
        if (!s.rows.isEmpty() && !VarToStr(s.rows[0][0]).isEmpty()) return VarToStr(s.rows[0][0]);
    }
    if (!DatabaseHasTable(db, QStringLiteral("C_PostingSetup"))) return QString();
    const SqlResult setup =
        db.Query(QStringLiteral("SELECT trim(ifnull(PostingSeries_Id, '')) FROM C_PostingSetup WHERE Comp_Id = ?1"),
                 {Variant(company)});
    return setup.rows.isEmpty() ? QString() : VarToStr(setup.rows[0][0]);
}

// Takes the next free number of a series and moves its counter on. With prefix "F", NoLength 6,
// StartNo 1 and a highest LastNo of 41, the digits get width 5 and the first try is "F00042". If
// one of the given tables already holds that number for the company, "F00043" is tried, and the
// counter is written with the number that was free.
QString NextDocumentNo(Database &db, const QString &company, const QString &series, const QString &docNo,
                       const QList<TTakenNumbers> &taken)
{
    const SqlResult s =
        db.Query(QStringLiteral("SELECT Prefix, NoLength, Active, Comp_Id, StartNo FROM N_Series WHERE Id = ?1"),
                 {Variant(series)});
    // A series of another company is refused with the same message as a missing one. The counter
    // written below with the guard relaxed depends on this check.
    if (s.rows.isEmpty() || VarToStr(s.rows[0][3]).trimmed().compare(company, Qt::CaseInsensitive) != 0)
        Refuse(db, "err_PostSale_SeriesMissing",
               QStringLiteral("Серията %1 на фактурите не е на фирмата: документ %2 не е осчетоводен."),
               {series, docNo});
    if (s.rows[0][2].ToInt() == 0)
        Refuse(db, "err_PostSale_SeriesInactive",
               QStringLiteral("Серията %1 на фактурите не е активна: документ %2 не е осчетоводен."), {series, docNo});
    const QString prefix = VarToStr(s.rows[0][0]);
    // A length of 0 or null means no fixed length: the digits are not padded and the limit in the
    // loop does not apply.
    const int length = s.rows[0][1].IsNull() ? 0 : s.rows[0][1].ToInt();
    const int width = qMax(0, length - int(prefix.size()));
    // The counter has a row for each business group, and the highest among them counts, so the
    // number is new for the series as a whole.
    const Variant top =
        db.Query(QStringLiteral("SELECT max(LastNo) FROM N_SeriesNo WHERE Serie_Id = ?1"), {Variant(series)})
            .rows[0][0];
    // One below the start number, because the loop adds one before it builds the number. With
    // StartNo 100 and no counter yet, the first number is 100; a counter already past the start
    // wins.
    qint64 last = s.rows[0][4].ToInt64() - 1;
    if (!top.IsNull() && top.ToInt64() > last) last = top.ToInt64();
    QStringList checks;
    // Tables that this database does not have are left out, as a query naming one would fail.
    // Table and column names are put into the text, so the caller must pass fixed names.
    for (const TTakenNumbers &t : taken)
        if (DatabaseHasTable(db, t.table))
            checks << QStringLiteral("SELECT 1 FROM %1 WHERE Comp_Id = ?1 AND %2 = ?2").arg(t.table, t.column);
    // The limit applies to the whole union: one hit in one table is enough to call the number
    // taken.
    const QString takenQuery = checks.join(QStringLiteral(" UNION ALL ")) + QStringLiteral(" LIMIT 1");
    QString number;
    for (int tries = 0;; ++tries) {
        // Ends the search when a very long run of numbers is taken, so that a posting cannot stay
        // in this loop.
        if (tries > 100000)
            Refuse(db, "err_PostSale_SeriesFull",
                   QStringLiteral("Серията %1 няма свободен номер: документ %2 не е осчетоводен."), {series, docNo});
        ++last;
        number = prefix + QStringLiteral("%1").arg(last, width, 10, QLatin1Char('0'));
        // After "F99999" in a series of length 6 comes "F100000" with seven characters: the series
        // is full, and the number is not cut or wrapped around.
        if (length > 0 && number.size() > length)
            Refuse(db, "err_PostSale_SeriesFull",
                   QStringLiteral("Серията %1 няма свободен номер: документ %2 не е осчетоводен."), {series, docNo});
        if (checks.isEmpty() || db.Query(takenQuery, {Variant(company), Variant(number)}).rows.isEmpty()) break;
    }
    // The company's counter is the server's own row, under no business group: written with the guard relaxed (the
    // series was checked to be the session's company's above).
    SqlGuardRelax relax(db);
    // The insert or update relies on the counter being unique by series and business group.
    // Numbers that were skipped as taken are passed over for good, because LastNo gets the number
    // finally chosen.
    db.Query(QStringLiteral("INSERT INTO N_SeriesNo (Serie_Id, BusinessGroup_Id, LastNo) VALUES (?1, '', ?2) "
                            "ON CONFLICT (Serie_Id, BusinessGroup_Id) DO UPDATE SET LastNo = ?2"),
             {Variant(series), Variant(last)});
    // Counters of the business groups that lag behind are raised to the same number, so code that
    // reads one group's row does not give this number out again.
    db.Query(QStringLiteral("UPDATE N_SeriesNo SET LastNo = ?2 WHERE Serie_Id = ?1 AND LastNo < ?2"),
             {Variant(series), Variant(last)});
    return number;
}

// ---- accounts ---------------------------------------------------------------------------------------------------------

namespace {

// Three outcomes: a setup without the table, the column or a row for the pair of groups gives the
// fallback; a row with a blank account refuses the posting; otherwise the row's account is used. A
// blank is refused because the pair has been set up but not finished, and posting to the fallback
// would hide that.
QString setupAccount(Database &db, const QString &table, const QString &busColumn, const QString &prodColumn,
                     const QString &company, const QString &busGroup, const QString &prodGroup, const QString &column,
                     const QString &fallback, const QString &document)
{
    if (!hasColumn(db, table, column)) return fallback;
    const SqlResult r = db.Query(QStringLiteral("SELECT trim(ifnull(%1, '')) FROM %2 WHERE Comp_Id = ?1 AND "
                                                "%3 = ?2 AND %4 = ?3 LIMIT 1")
                                     .arg(column, table, busColumn, prodColumn),
                                 {Variant(company), Variant(busGroup), Variant(prodGroup)});
    if (r.rows.isEmpty()) return fallback;
    const QString account = VarToStr(r.rows[0][0]);
    if (account.isEmpty())
        Refuse(db, "err_Posting_SetupNoAccount",
               QStringLiteral("%1 %2 / %3 няма сметка %4: документ %5 не е осчетоводен."),
               {table.compare(QLatin1String("G_VATPostingSetup"), Qt::CaseInsensitive) == 0
                    ? QStringLiteral("ДДС настройката за осчетоводяване")
                    : QStringLiteral("Общата настройка за осчетоводяване"),
                busGroup, prodGroup, column, document});
    return account;
}

}   // namespace

// Looks in the general posting setup by business and product group; the column chooses which of
// the row's accounts is wanted.
QString GeneralAccount(Database &db, const QString &company, const QString &busGroup, const QString &prodGroup,
                       const QString &column, const QString &fallback, const QString &document)
{
    return setupAccount(db, QStringLiteral("G_LPostingSetup"), QStringLiteral("Gen_Bus_PostingGroup"),
                        QStringLiteral("Gen_Prod_PostingGroup"), company, busGroup, prodGroup, column, fallback,
                        document);
}

// The same rules as GeneralAccount, applied to the VAT setup and its own pair of groups.
QString VATAccount(Database &db, const QString &company, const QString &busGroup, const QString &prodGroup,
                   const QString &column, const QString &fallback, const QString &document)
{
    return setupAccount(db, QStringLiteral("G_VATPostingSetup"), QStringLiteral("VATBus_PostingGroup"),
                        QStringLiteral("VATProd_PostingGroup"), company, busGroup, prodGroup, column, fallback,
                        document);
}

// The account comes from the posting group the contragent belongs to, not from the contragent's
// own row.
QString ContragentAccount(Database &db, const QString &company, const QString &contragent, const QString &column,
                          const QString &fallback, const QString &document)
{
    if (contragent.isEmpty() || !hasColumn(db, QStringLiteral("G_ContragentPostingGroup"), column)) return fallback;
    const SqlResult r = db.Query(QStringLiteral("SELECT g.Id, trim(ifnull(g.%1, '')) FROM N_Contragent c "
                                                "JOIN G_ContragentPostingGroup g ON g.Comp_Id = c.Comp_Id AND "
                                                "g.Id = c.PostingGroup WHERE c.Comp_Id = ?1 AND c.Id = ?2")
                                     .arg(column),
                                 {Variant(company), Variant(contragent)});
    // No row means that the contragent is unknown in this company or that its posting group does
    // not exist; both take the fallback.
    if (r.rows.isEmpty()) return fallback;
    const QString account = VarToStr(r.rows[0][1]);
    // As in setupAccount, a group that exists but has a blank account is refused and not replaced
    // by the fallback.
    if (account.isEmpty())
        Refuse(db, "err_Posting_GroupNoAccount",
               QStringLiteral("Счетоводната група на контрагенти %1 няма сметка %2: документ %3 не е осчетоводен."),
               {VarToStr(r.rows[0][0]), column, document});
    return account;
}

// A fixed account: unlike the ones above, it is not looked up in a setup and has no fallback.
QString CashAccount()
{
    return QStringLiteral("501");
}

QString BankAccount()
{
    return QStringLiteral("503");
}

// ---- writers ----------------------------------------------------------------------------------------------------------

namespace {

// Values not given are stored as NULL, so the SQL that tests with IS NULL or ifnull sees them as
// missing.
Variant textOrNull(const QString &s)
{
    return s.isEmpty() ? Variant::Null() : Variant(s);
}

// Counts real tables only: a view of the same name gives false, and the name must match in case.
bool hasTable(Database &db, const char *table)
{
    return !db.Query(QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?1"),
                     {Variant(QString::fromLatin1(table))})
                .rows.isEmpty();
}

}   // namespace

// Called again after each write, because a new entry can change what the earlier ones should show:
// their balancing account, currency amounts, document kind or VAT groups. It touches only this
// document's entries that are not reversals.
void CompleteGLEntries(Database &db, const QString &company, const QString &document)
{
    const bool vatGroups = hasTable(db, "G_VATEntry") && hasTable(db, "G_VATPostingSetup") &&
        hasTable(db, "N_Contragent") && hasTable(db, "C_GLSetup");
    // Appended to statements that already end in a WHERE clause, hence the leading AND. The two
    // parameters are used only here; the statements themselves have none, so they can also run
    // over the whole ledger.
    const QString narrowed = QStringLiteral(" AND G_LEntry.Comp_Id = ?1 AND G_LEntry.Document_Id = ?2");
    SqlParams p;
    p.positional = {Variant(company), Variant(document)};
    db.Query(LedgerEntryCompletion(hasTable(db, "G_VATDocument"), vatGroups) + narrowed, p);
    // Must follow the first statement, which sets the VAT business group that this one looks the
    // product group up by.
    if (vatGroups) db.Query(LedgerEntryVATProductGroup() + narrowed, p);
}

// Builds one UPDATE that derives an entry's columns from the other entries of its document, using
// subqueries and no parameters. The caller must say truthfully whether the VAT tables exist,
// because a text naming a missing table would not run.
QString LedgerEntryCompletion(bool withVATDocuments, bool withVATGroups)
{
    // The document's contragent entry (the first the posting wrote) gives its kind, its contragent and its currency.
    const QString entry = QStringLiteral("(SELECT c.%1 FROM G_ContragentEntry c WHERE c.Comp_Id = G_LEntry.Comp_Id "
                                         "AND c.Document_Id = G_LEntry.Document_Id ORDER BY c.Id LIMIT 1)");
    const QString contragent = entry.arg(QStringLiteral("Contragent_Id"));
    // The candidates are tried in turn by coalesce: the contragent entry's kind, then the one
    // mapped from the VAT document ('03' to 2, '02' to 3, others to 1), and 0 if there is neither.
    QString kind = entry.arg(QStringLiteral("DocumentType"));
    if (withVATDocuments)
        kind += QStringLiteral(", (SELECT CASE d.DocType WHEN '03' THEN 2 WHEN '02' THEN 3 ELSE 1 END FROM "
                               "G_VATDocument d WHERE d.Comp_Id = G_LEntry.Comp_Id AND d.Document_Id = "
                               "G_LEntry.Document_Id LIMIT 1)");
    // The account of the largest entry on the other side of the entry's transaction.
    const QString other = QStringLiteral(
        "(SELECT o.GLAccount_Id FROM G_LEntry o WHERE o.Comp_Id = G_LEntry.Comp_Id AND o.Document_Id = "
        "G_LEntry.Document_Id AND o.Reversal = G_LEntry.Reversal AND o.TransactionNo IS G_LEntry.TransactionNo AND "
        "(o.DebitAmount > o.CreditAmount) <> (G_LEntry.DebitAmount > G_LEntry.CreditAmount) ORDER BY "
        "abs(o.DebitAmount - o.CreditAmount) DESC, o.Id LIMIT 1)");
    // The rate of the document's currency: its contragent entry's amount in a foreign currency to its amount; 1 in
    // the local currency.
    const QString entryRate = QStringLiteral("(SELECT abs(CAST(c.Amount_ACY AS REAL) / c.Amount) FROM "
                                             "G_ContragentEntry c WHERE c.Comp_Id = G_LEntry.Comp_Id AND c.Document_Id "
                                             "= G_LEntry.Document_Id AND c.Amount_ACY IS NOT NULL AND c.Amount <> 0 "
                                             "ORDER BY c.Id LIMIT 1)");
    // With a contragent entry of 195.58 and 100.00 in its currency, the rate is about 0.5113, and
    // a debit of 97.79 gets 50.00 in that currency. The sign does not matter, as the absolute
    // value is taken.
    const QString rate = QStringLiteral("coalesce(%1, 1)").arg(entryRate);
    // Without that rate an entry keeps the currency amounts it was written with (a funds transfer's, at its own
    // rate); an entry written without them has zeros there and takes its own amounts.
    const QString kept = QStringLiteral("(%1 IS NULL AND (Add_CurrencyDebitAmount <> 0 OR Add_CurrencyCreditAmount "
                                        "<> 0))")
                             .arg(entryRate);
    // In an SQLite UPDATE the right-hand sides read the row as it was before the statement. The
    // net currency amount therefore repeats the debit and credit expressions; reading the two
    // columns set just above it would give their old values.
    QString sql = QStringLiteral("UPDATE G_LEntry SET DocumentType = coalesce(%1, 0), Bal_AccountNo = %2, "
                                 "Bal_AccountType = CASE WHEN %2 IS NULL THEN NULL ELSE 2 END, "
                                 "SourceType = CASE WHEN %3 IS NULL THEN SourceType ELSE 1 END, "
                                 "SourceNo = coalesce(%3, SourceNo), "
                                 "Add_CurrencyDebitAmount = CASE WHEN %5 THEN Add_CurrencyDebitAmount ELSE "
                                 "round(DebitAmount * %4, 2) END, "
                                 "Add_CurrencyCreditAmount = CASE WHEN %5 THEN Add_CurrencyCreditAmount ELSE "
                                 "round(CreditAmount * %4, 2) END, "
                                 "Additional_CurrencyAmount = CASE WHEN %5 THEN Add_CurrencyDebitAmount - "
                                 "Add_CurrencyCreditAmount ELSE round(DebitAmount * %4, 2) - round(CreditAmount * "
                                 "%4, 2) END")
                      .arg(kind, other, contragent, rate, kept);
    if (withVATGroups) {
        // The document's VAT rate: that of its largest VAT base; no VAT groups without one.
        const QString vatRate =
            QStringLiteral("(SELECT v.VATPercent FROM G_VATEntry v WHERE v.Comp_Id = G_LEntry.Comp_Id AND "
                           "v.Document_Id = G_LEntry.Document_Id AND v.Reversal = 0 ORDER BY abs(v.VATBase) DESC, "
                           "v.Id LIMIT 1)");
        // The contragent's own VAT group comes first. Otherwise a setup row with the document's
        // rate is taken, the company's default group from C_GLSetup sorting ahead of the rest and
        // the lowest group code deciding after that. A document without a VAT entry gets NULL.
        sql += QStringLiteral(
                   ", VATBus_PostingGroup = CASE WHEN %1 IS NULL THEN NULL ELSE coalesce((SELECT "
                   "nullif(trim(n.VATBus_PostingGroup), '') FROM N_Contragent n WHERE n.Id = %2), (SELECT "
                   "s.VATBus_PostingGroup FROM G_VATPostingSetup s LEFT JOIN C_GLSetup g ON g.Id = s.Comp_Id WHERE "
                   "s.Comp_Id = G_LEntry.Comp_Id AND s.VATPercent = %1 ORDER BY s.VATBus_PostingGroup IS "
                   "g.VATBus_PostingGroup DESC, s.VATBus_PostingGroup LIMIT 1)) END")
                   .arg(vatRate, contragent);
    }
    // Reversing entries are left out: they carry the values copied from their originals. The WHERE
    // clause must stay last, as CompleteGLEntries adds its conditions behind it.
    return sql + QStringLiteral(" WHERE G_LEntry.Reversal = 0");
}

// Finds the product group from the entry's VAT business group and the rate of the document's
// largest VAT base. If several match, the lowest code is taken; if none does, the column becomes
// NULL.
QString LedgerEntryVATProductGroup()
{
    return QStringLiteral(
        "UPDATE G_LEntry SET VATProd_PostingGroup = (SELECT s.VATProd_PostingGroup FROM G_VATPostingSetup s WHERE "
        "s.Comp_Id = G_LEntry.Comp_Id AND s.VATBus_PostingGroup = G_LEntry.VATBus_PostingGroup AND s.VATPercent = "
        "(SELECT v.VATPercent FROM G_VATEntry v WHERE v.Comp_Id = G_LEntry.Comp_Id AND v.Document_Id = "
        "G_LEntry.Document_Id AND v.Reversal = 0 ORDER BY abs(v.VATBase) DESC, v.Id LIMIT 1) ORDER BY "
        "s.VATProd_PostingGroup LIMIT 1) WHERE G_LEntry.Reversal = 0");
}

// The quantity is written with the sign given: stock is the plain sum of these entries, so goods
// coming in are positive and goods going out negative. An entry without a store falls back to the
// document's business group. The returned id is what WriteValueEntry links to.
qint64 WriteItemEntry(Database &db, const TPostedDocument &doc, ItemEntryKind kind, const QString &item,
                      const QString &description, double quantity)
{
    db.Query(QStringLiteral("INSERT INTO G_LItemEntry (Comp_Id, Document_Id, AppliesToDoc_Id, DocumentNo, PostingDate, "
                            "Item_Id, Description, Quantity, BusinessGroup_Id, EntryType, Contragent_Id) "
                            "VALUES (?1, ?2, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10)"),
             {Variant(doc.company), Variant(doc.id), Variant(doc.number), Variant(doc.day), Variant(item),
              Variant(description), Variant(quantity), textOrNull(doc.store.isEmpty() ? doc.group : doc.store),
              Variant(int(kind)), textOrNull(doc.contragent)});
    return LastId(db);
}

// Needs the id from WriteItemEntry, so the item entry is written first. The store is chosen by the
// same rule as there, which keeps quantity and value under the same business group.
void WriteValueEntry(Database &db, const TPostedDocument &doc, ItemEntryKind kind, qint64 itemEntry,
                     const QString &item, double quantity, qint64 costCents, qint64 salesCents)
{
    db.Query(QStringLiteral("INSERT INTO G_ValueEntry (Comp_Id, ItemEntry_Id, Document_Id, DocumentNo, PostingDate, "
                            "Item_Id, Quantity, CostAmount, SalesAmount, BusinessGroup_Id, EntryType) "
                            "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11)"),
             {Variant(doc.company), Variant(itemEntry), Variant(doc.id), Variant(doc.number), Variant(doc.day),
              Variant(item), Variant(quantity), Money(costCents), Money(salesCents),
              textOrNull(doc.store.isEmpty() ? doc.group : doc.store), Variant(int(kind))});
}

// The entry without a dimension: the empty text is stored as NULL.
void WriteGLEntry(Database &db, const TPostedDocument &doc, const QString &account, const QString &description,
                  qint64 debitCents, qint64 creditCents)
{
    WriteGLEntry(db, doc, account, description, debitCents, creditCents, QString());
}

void WriteGLEntry(Database &db, const TPostedDocument &doc, const QString &account, const QString &description,
                  qint64 debitCents, qint64 creditCents, const QString &dimension)
{
    // One transaction number per posted document: the one given for a step of it, else the one its first entry
    // took, else the company's next.
    db.Query(QStringLiteral("INSERT INTO G_LEntry (Comp_Id, Document_Id, DocumentNo, PostingDate, GLAccount_Id, "
                            "Description, DebitAmount, CreditAmount, DocumentDate, SourceType, SourceNo, "
                            "TransactionNo, AccountDimension_Id) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?4, ?9, ?10, "
                            "coalesce(?12, (SELECT TransactionNo FROM G_LEntry WHERE Comp_Id = ?1 AND Document_Id = ?2 "
                            "AND Reversal = 0 AND TransactionNo IS NOT NULL LIMIT 1), "
                            "(SELECT ifnull(max(TransactionNo), 0) + 1 FROM G_LEntry WHERE Comp_Id = ?1)), ?11)"),
             {Variant(doc.company), Variant(doc.id), Variant(doc.number), Variant(doc.day), Variant(account),
              Variant(description), Money(debitCents), Money(creditCents),
              doc.contragent.isEmpty() ? Variant::Null() : Variant(1), textOrNull(doc.contragent),
              textOrNull(dimension), doc.transaction > 0 ? Variant(doc.transaction) : Variant::Null()});
    // The balancing account shows why this runs after each entry. A debit of 120.00 written first
    // has nothing on the other side; once credits of 100.00 and 20.00 follow, the debit gets the
    // account of the 100.00 credit, and both credits get the debit's account.
    CompleteGLEntries(db, doc.company, doc.id);
}

void WriteGLEntry(Database &db, const TPostedDocument &doc, const QString &account, const QString &description,
                  qint64 debitCents, qint64 creditCents, qint64 currencyDebitCents, qint64 currencyCreditCents)
{
    // The entry is written and completed first, which fills its currency columns with computed
    // amounts; the update below then replaces them with the ones given. Those hold while the
    // document has no contragent entry with a currency amount. With one, LedgerEntryCompletion
    // works them out from that entry's rate.
    WriteGLEntry(db, doc, account, description, debitCents, creditCents, QString());
    // The entry just written is the document's last; the completion that follows keeps what is set here.
    db.Query(QStringLiteral("UPDATE G_LEntry SET Add_CurrencyDebitAmount = ?3, Add_CurrencyCreditAmount = ?4, "
                            "Additional_CurrencyAmount = ?5 WHERE Id = (SELECT max(Id) FROM G_LEntry WHERE Comp_Id = "
                            "?1 AND Document_Id = ?2)"),
             {Variant(doc.company), Variant(doc.id), Money(currencyDebitCents), Money(currencyCreditCents),
              Money(currencyDebitCents - currencyCreditCents)});
    CompleteGLEntries(db, doc.company, doc.id);
}

// The highest number plus one, and nothing is reserved: two calls with no ledger entry written in
// between give the same number. A caller puts it into the document's transaction field so that the
// entries of one step share it.
qint64 NewTransactionNo(Database &db, const QString &company)
{
    const SqlResult r =
        db.Query(QStringLiteral("SELECT ifnull(max(TransactionNo), 0) + 1 FROM G_LEntry WHERE Comp_Id = ?1"),
                 {Variant(company)});
    return r.rows.isEmpty() ? 1 : r.rows[0][0].ToInt64();
}

// Credits less debits, in cents: credits of 100.00 and a debit of 30.00 give 7000. Each row is
// rounded to cents before the sum, so binary errors do not add up, and reversals cancel their
// originals through their opposite amounts.
qint64 DimensionBalance(Database &db, const QString &company, const QString &account, const QString &dimension)
{
    const SqlResult r =
        db.Query(QStringLiteral("SELECT ifnull(sum(CAST(round(CreditAmount * 100) AS INTEGER) - "
                                "CAST(round(DebitAmount * 100) AS INTEGER)), 0) FROM G_LEntry "
                                "WHERE Comp_Id = ?1 AND GLAccount_Id = ?2 AND AccountDimension_Id = ?3"),
                 {Variant(company), Variant(account), Variant(dimension)});
    return r.rows.isEmpty() ? 0 : r.rows[0][0].ToInt64();
}

// The rate comes in hundredths of a percent and is stored as a percentage: 2000 becomes 20.
void WriteVATEntry(Database &db, const TPostedDocument &doc, qint64 baseCents, qint64 vatCents, qint64 rate)
{
    db.Query(QStringLiteral("INSERT INTO G_VATEntry (Comp_Id, Document_Id, DocumentNo, PostingDate, VATBase, "
                            "VATAmount, VATPercent) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)"),
             {Variant(doc.company), Variant(doc.id), Variant(doc.number), Variant(doc.day), Money(baseCents),
              Money(vatCents), Variant(double(rate) / 100.0)});
    // The VAT groups of the ledger entries depend on the rate of the largest base, which this
    // entry may have changed.
    CompleteGLEntries(db, doc.company, doc.id);
}

// Opens a claim or a debt of the contragent. The amount is signed, and the entry stays open until
// ApplyEntries brings it to zero. Without a due day the posting day is used, and the currency
// amount is stored only when a currency is named. The returned id is what the application
// functions expect.
qint64 WriteContragentEntry(Database &db, const TPostedDocument &doc, const TContragentEntry &e)
{
    db.Query(QStringLiteral("INSERT INTO G_ContragentEntry (Comp_Id, Businessgroup_Id, Contragent_Id, Document_Id, "
                            "DocumentNo, DocumentType, ExternalDocNo, Description, Gen_PostingType, PostingDate, "
                            "DueDate, Currency_Id, Amount, Amount_ACY, Opened) "
                            "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, 1)"),
             {Variant(doc.company), Variant(doc.group), Variant(doc.contragent), Variant(doc.id),
              textOrNull(doc.number), Variant(e.documentType), textOrNull(e.externalNo), textOrNull(e.description),
              Variant(e.postingType), Variant(doc.day), Variant(e.dueDay.isEmpty() ? doc.day : e.dueDay),
              textOrNull(e.currency), Money(e.cents), e.currency.isEmpty() ? Variant::Null() : Money(e.currencyCents)});
    // Read before the completion below, so that it is certain to be this insert's id.
    const qint64 id = LastId(db);
    // The document's ledger entries written before it take its kind and currency.
    CompleteGLEntries(db, doc.company, doc.id);
    return id;
}

// Writes one side of an application: a detail with the opposite of the given cents, then a check
// whether the entry is used up. For an entry of 120.00, applying 5000 cents leaves 70.00 and it
// stays open; a further 7000 brings it to zero and closes it.
void ApplyEntries(Database &db, const QString &company, const QString &contragent, const QString &day,
                  const QString &document, qint64 entry, qint64 against, qint64 cents, const QString &user,
                  const QString &now)
{
    db.Query(QStringLiteral("INSERT INTO G_ContragentEntryDetail (Comp_Id, ContragentEntry_Id, EntryType, PostingDate, "
                            "Contragent_Id, Document_Id, AppliedCntrEntry_Id, Amount, User_Id, C_datetime) "
                            "VALUES (?1, ?2, 2, ?3, ?4, ?5, ?6, ?7, ?8, ?9)"),
             {Variant(company), Variant(entry), Variant(day), Variant(contragent), Variant(document), Variant(against),
              Money(-cents), Variant(user), Variant(now)});
    // The remainder is the entry's amount plus the sum of its details, including the one just
    // inserted, so the insert has to come first. It is rounded because sums of decimal fractions
    // rarely reach an exact zero. The entry applied last is recorded as the one that closed it.
    db.Query(QStringLiteral("UPDATE G_ContragentEntry SET Opened = 0, ClosedByEntry_Id = ?2, ClosedAtDate = ?3 "
                            "WHERE Id = ?1 AND round(Amount + (SELECT ifnull(sum(d.Amount), 0) FROM "
                            "G_ContragentEntryDetail d WHERE d.ContragentEntry_Id = ?1), 2) = 0"),
             {Variant(entry), Variant(against), Variant(day)});
}

// Applies two entries against each other, one detail on each. The cents take the sign of the paid
// entry: for an invoice of 120.00 and a payment of -120.00, 12000 writes -120.00 on the invoice
// and 120.00 on the payment, and both close.
void SettleEntries(Database &db, const QString &company, const QString &contragent, const QString &day,
                   const QString &document, qint64 paid, qint64 payment, qint64 cents, const QString &user,
                   const QString &now)
{
    ApplyEntries(db, company, contragent, day, document, paid, payment, cents, user, now);
    ApplyEntries(db, company, contragent, day, document, payment, paid, -cents, user, now);
}

void WriteVATDocument(Database &db, const QString &company, const QString &document, int side, const QString &number,
                      const Variant &date, const QString &contragent, bool goods, const QString &vatKind,
                      const QString &docType)
{
    // A database without this table keeps no VAT documents, and the posting goes on without one.
    if (!DatabaseHasTable(db, QStringLiteral("G_VATDocument"))) return;
    // The VAT number is preferred, and BULSTAT stands in when it is null or blank. An unknown
    // contragent leaves both tax number and name NULL and does not stop the posting.
    const SqlResult c = db.Query(QStringLiteral("SELECT coalesce(nullif(trim(VATRegistrationNo), ''), BULSTAT), Name "
                                                "FROM N_Contragent WHERE Id = ?1"),
                                 {Variant(contragent)});
    // No completion runs here. The document type reaches the ledger entries with the next
    // CompleteGLEntries for the document, so this belongs before the last of the entry writers
    // when the kind should come from it.
    db.Query(QStringLiteral("INSERT INTO G_VATDocument (Comp_Id, Document_Id, Side, DocType, DocumentNo, DocumentDate, "
                            "Contr_TaxNo, Contr_Name, Subject, VATKind) VALUES (?1, ?2, ?3, ?10, ?4, ?5, ?6, ?7, ?8, "
                            "?9)"),
             {Variant(company), Variant(document), Variant(side), Variant(number), date,
              c.rows.isEmpty() ? Variant::Null() : Variant(VarToStr(c.rows[0][0]).left(15)),
              c.rows.isEmpty() ? Variant::Null() : c.rows[0][1],
              Variant(goods ? QStringLiteral("Стоки") : QStringLiteral("Услуги")), Variant(vatKind), Variant(docType)});
}

// ---- stock ------------------------------------------------------------------------------------------------------------

bool AllowsNegativeStock(Database &db, const QString &company)
{
    const SqlResult r =
        db.Query(QStringLiteral("SELECT AllowNegativeQTY FROM C_CompanySetup WHERE Id = ?1"), {Variant(company)});
    // Negative stock has to be allowed explicitly: a company without a setup row is treated as not
    // allowing it.
    return !r.rows.isEmpty() && r.rows[0][0].ToInt() == 1;
}

namespace {

// Declared ahead because the two functions below call it before its definition.
void refuseBelowZero(Database &db, const QString &company, const QString &store, const QString &docNo,
                     const QList<TStockTaken> &taken, bool annulment);

}   // namespace

// The check for goods leaving one store. It belongs before the item entries are written, as those
// already lower the stock it compares with.
void RefuseStoreBelowZero(Database &db, const QString &company, const QString &store, const QString &docNo,
                          const QList<TStockTaken> &taken)
{
    refuseBelowZero(db, company, store, docNo, taken, false);
}

// Annulling a document takes back the goods it brought in, which may have left the store since. It
// must run before ReverseDocuments: afterwards the stock is already lowered, and the same goods
// would be counted twice.
void RefuseAnnulmentBelowZero(Database &db, const QString &company, const QString &document, const QString &docNo)
{
    // Asked once here, because refuseBelowZero skips this question for an annulment.
    if (AllowsNegativeStock(db, company)) return;
    // Grouped by store, since each store must cover its own part. Items whose net quantity in the
    // document is zero or negative are left out: annulling them adds stock or changes nothing.
    QMap<QString, QList<TStockTaken>> byStore;
    for (const auto &r : db.Query(QStringLiteral("SELECT ifnull(BusinessGroup_Id, ''), Item_Id, CAST(round(sum("
                                                 "Quantity) * 1000) AS INTEGER) FROM G_LItemEntry WHERE Comp_Id = ?1 "
                                                 "AND Document_Id = ?2 AND Reversal = 0 GROUP BY 1, 2 ORDER BY "
                                                 "min(Id)"),
                                  {Variant(company), Variant(document)})
                             .rows)
        if (r[2].ToInt64() > 0) byStore[VarToStr(r[0])].append({VarToStr(r[1]), r[2].ToInt64()});
    for (auto it = byStore.cbegin(); it != byStore.cend(); ++it)
        refuseBelowZero(db, company, it.key(), docNo, it.value(), true);
}

namespace {

void refuseBelowZero(Database &db, const QString &company, const QString &store, const QString &docNo,
                     const QList<TStockTaken> &taken, bool annulment)
{
    // For a sale the company's setting is read here; nothing to take also ends the check.
    if (taken.isEmpty() || (!annulment && AllowsNegativeStock(db, company))) return;
    // The quantities by item, in the order of their first line.
    QStringList items;
    QMap<QString, qint64> wanted;
    for (const TStockTaken &t : taken) {
        // Lines are added up under the upper-case code, so "ab1" with 2000 and "AB1" with 3000 are
        // checked together as 5000. Checked one by one, each could pass against a stock of 4000.
        // The list of items keeps the spelling of the first line.
        const QString key = t.item.toUpper();
        if (!wanted.contains(key)) items << t.item;
        wanted[key] += t.quantity;
    }
    // The store's stock of every item in one statement (the items travel as one JSON array), read as the stock view
    // (G_LItemEntry_0) reads it: an entry without a store counts under the empty store only, in no other store.
    const bool classes = hasColumn(db, QStringLiteral("N_Item"), QStringLiteral("ProductClass_Id"));
    // One array parameter serves a document of any length, where a list of placeholders would run
    // into SQLite's limit on parameters. Ordering by the array's key keeps the order of the lines,
    // so the first short item reported is also the first in the document.
    const QString list =
        QString::fromUtf8(QJsonDocument(QJsonArray::fromStringList(items)).toJson(QJsonDocument::Compact));
    const SqlResult stocks = db.Query(
        QStringLiteral(
            "SELECT j.value, ifnull((SELECT CAST(round(sum(e.Quantity) * 1000) AS INTEGER) FROM G_LItemEntry "
            "e WHERE e.Comp_Id = ?1 AND e.Item_Id = j.value AND (e.BusinessGroup_Id = ?3 OR (?3 = '' AND "
            "ifnull(e.BusinessGroup_Id, '') = ''))), 0), %1 FROM json_each(?2) j ORDER BY j.key")
            .arg(classes ? QStringLiteral("EXISTS (SELECT 1 FROM N_Item i WHERE i.Comp_Id = ?1 AND i.Id = j.value AND "
                                          "ifnull(i.ProductClass_Id, '') = 'УСЛ')")
                         : QStringLiteral("0")),
        {Variant(company), Variant(list), Variant(store)});
    for (const auto &row : stocks.rows) {
        // Services keep no stock.
        if (row[2].ToInt() != 0) continue;
        const QString item = VarToStr(row[0]);
        const qint64 stock = row[1].ToInt64();
        const qint64 want = wanted.value(item.toUpper());
        // Taking exactly what is there is allowed and leaves zero.
        if (want <= stock) continue;
        QString storeName = store;
        const SqlResult g = db.Query(QStringLiteral("SELECT Name FROM N_BusinessGroup WHERE Comp_Id = ?1 AND Id = ?2"),
                                     {Variant(company), Variant(store)});
        // The message shows the store's code with its name in brackets, or the code alone when no
        // name is found.
        if (!g.rows.isEmpty() && !VarToStr(g.rows[0][0]).trimmed().isEmpty())
            storeName = QStringLiteral("%1 (%2)").arg(store, VarToStr(g.rows[0][0]).trimmed());
        // Thousandths go back to quantities with three decimals: 2500 shows as "2.500".
        const QStringList values{item, QString::number(double(stock) / 1000.0, 'f', 3),
                                 QString::number(double(want) / 1000.0, 'f', 3), storeName, docNo};
        // Both refusals throw, so an annulment does not reach the second one, and the first short
        // item ends the check.
        if (annulment)
            Refuse(db, "err_Posting_AnnulBelowZero",
                   QStringLiteral("Недостатъчна наличност на артикул %1: налични %2, за връщане %3 от склад %4. "
                                  "Документ %5 не е анулиран."),
                   values);
        Refuse(db, "err_Posting_StoreBelowZero",
               QStringLiteral("Недостатъчна наличност на артикул %1: налични %2, за продажба %3 в склад %4. Документ "
                              "%5 не е осчетоводен."),
               values);
    }
}

}   // namespace

// ---- the annulment writer ---------------------------------------------------------------------------------------------

void ReverseDocuments(Database &db, const QString &company, const QString &documents, const QList<Variant> &params,
                      const QString &day, const QString &user, const QString &now)
{
    // Reverses a set of documents by inserting copies with opposite amounts; the originals stay.
    // The argument documents is an SQL list or subquery in brackets whose own parameters start at
    // ?2, as ?1 is the company. The entries copied are those with Reversal 0, and they keep that
    // mark, so a caller runs this once for a document.
    QList<Variant> p = params;
    p.prepend(Variant(company));
    // With one parameter given, the list is company and document, so d is 3: the day is ?3, the
    // user ?4 and the time ?5. The numbers shift with the parameters, which is why they are put
    // into the text below.
    const int d = int(p.size()) + 1;   // ?d the day, ?d+1 the user, ?d+2 the time
    p << Variant(day) << Variant(user) << Variant(now);
    SqlParams sp;
    sp.positional = p;
    // Closes each of the copying statements. Ordering by id gives the reversals the same sequence
    // as their originals.
    const QString in = QStringLiteral(" AND Document_Id IN %1 ORDER BY Id").arg(documents);
    // The stock comes back in the store it left, for the same contragent and of the same kind.
    db.Query(QStringLiteral("INSERT INTO G_LItemEntry (Comp_Id, Document_Id, AppliesToDoc_Id, DocumentNo, PostingDate, "
                            "Item_Id, Description, Quantity, Reversal, BusinessGroup_Id, EntryType, Contragent_Id, "
                            "Measure_Id) SELECT Comp_Id, Document_Id, AppliesToDoc_Id, DocumentNo, ?%1, Item_Id, "
                            "Description, -Quantity, 1, BusinessGroup_Id, EntryType, Contragent_Id, Measure_Id "
                            "FROM G_LItemEntry WHERE Comp_Id = ?1 AND Reversal = 0")
                     .arg(d) +
                 in,
             sp);
    // The cost per unit keeps its sign: with the quantity negated, it still yields the negated
    // cost amount.
    db.Query(QStringLiteral("INSERT INTO G_ValueEntry (Comp_Id, ItemEntry_Id, Document_Id, DocumentNo, PostingDate, "
                            "Item_Id, Quantity, CostAmount, SalesAmount, Reversal, BusinessGroup_Id, EntryType, "
                            "DiscountAmount, CostPerUnit) SELECT Comp_Id, ItemEntry_Id, Document_Id, DocumentNo, ?%1, "
                            "Item_Id, -Quantity, -CostAmount, -SalesAmount, 1, BusinessGroup_Id, EntryType, "
                            "-DiscountAmount, CostPerUnit FROM G_ValueEntry WHERE Comp_Id = ?1 AND Reversal = 0")
                     .arg(d) +
                 in,
             sp);
    // Amounts are negated on their own side and not moved to the other: a debit of 120.00 is
    // reversed by a debit of -120.00, so the account's turnover goes back as well as its balance.
    // The transaction number and the derived columns are copied, because the completion skips
    // reversals.
    db.Query(QStringLiteral(
                 "INSERT INTO G_LEntry (Comp_Id, Document_Id, DocumentNo, PostingDate, GLAccount_Id, "
                 "Description, DebitAmount, CreditAmount, Reversal, DocumentType, DocumentDate, "
                 "ExternalDocumentNo, Bal_AccountType, Bal_AccountNo, VATAmount, Gen_PostingType, "
                 "Gen_Bus_PostingGroup, Gen_Prod_PostingGroup, VATBus_PostingGroup, VATProd_PostingGroup, "
                 "TransactionNo, SourceType, SourceNo, ValueEntry, No_Series, Additional_CurrencyAmount, "
                 "Add_CurrencyDebitAmount, Add_CurrencyCreditAmount, AccountDimension_Id) "
                 "SELECT Comp_Id, Document_Id, DocumentNo, ?%1, GLAccount_Id, Description, -DebitAmount, "
                 "-CreditAmount, 1, DocumentType, DocumentDate, ExternalDocumentNo, Bal_AccountType, "
                 "Bal_AccountNo, -VATAmount, Gen_PostingType, Gen_Bus_PostingGroup, Gen_Prod_PostingGroup, "
                 "VATBus_PostingGroup, VATProd_PostingGroup, TransactionNo, SourceType, SourceNo, "
                 "ValueEntry, No_Series, -Additional_CurrencyAmount, -Add_CurrencyDebitAmount, "
                 "-Add_CurrencyCreditAmount, AccountDimension_Id FROM G_LEntry WHERE Comp_Id = ?1 AND Reversal = 0")
                     .arg(d) +
                 in,
             sp);
    // The fixed assets' value in their books comes back too.
    db.Query(QStringLiteral("INSERT INTO G_LFAEntry (Comp_Id, Document_Id, DocumentNo, PostingDate, DocumentDate, "
                            "FA_Id, DepreciationBook_Id, FA_PostingType, Amount, DeprDays, FA_PostGroup_Id, "
                            "Description, BusinessGroup_Id, GLIntegrated, Reversal, User_Id, C_Datetime) "
                            "SELECT Comp_Id, Document_Id, DocumentNo, ?%1, DocumentDate, FA_Id, DepreciationBook_Id, "
                            "FA_PostingType, -Amount, -DeprDays, FA_PostGroup_Id, Description, BusinessGroup_Id, "
                            "GLIntegrated, 1, ?%2, ?%3 FROM G_LFAEntry WHERE Comp_Id = ?1 AND Reversal = 0")
                     .arg(d)
                     .arg(d + 1)
                     .arg(d + 2) +
                 in,
             sp);
    // The base and the VAT amount change sign, the rate does not, so totals by rate come out at
    // zero.
    db.Query(QStringLiteral("INSERT INTO G_VATEntry (Comp_Id, Document_Id, DocumentNo, PostingDate, VATBase, "
                            "VATAmount, VATPercent, Reversal) "
                            "SELECT Comp_Id, Document_Id, DocumentNo, ?%1, -VATBase, -VATAmount, VATPercent, 1 "
                            "FROM G_VATEntry WHERE Comp_Id = ?1 AND Reversal = 0")
                     .arg(d) +
                 in,
             sp);

    // The contragent entries: their applications, and their counterparts, are undone; each gets a reversing entry of
    // the opposite amount applied against it, and both are marked annulled and closed.
    const QString entries = QStringLiteral("(SELECT Id FROM G_ContragentEntry WHERE Comp_Id = ?1 AND Annul = 0 AND "
                                           "Document_Id IN %1)")
                                .arg(documents);
    // Copies each detail on either side of an application with the opposite amount. If an invoice
    // of 120.00 was paid, its -120.00 and the payment's 120.00 are both cancelled, and each entry
    // has its full amount left again.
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
    // Read into memory now, since the entries subquery takes only those not yet annulled and the
    // loop below marks them one by one. The reopening update uses the same subquery and must also
    // run before the loop.
    const SqlResult rows = db.Query(QStringLiteral("SELECT Id, Contragent_Id, Document_Id, "
                                                   "CAST(round(Amount * 100) AS INTEGER) FROM G_ContragentEntry "
                                                   "WHERE Id IN %1 ORDER BY Id")
                                        .arg(entries),
                                    sp);
    // The entries they were applied against are open again, those with something left (one annulled on its own
    // before, whose applications were undone then, stays closed).
    db.Query(QStringLiteral("UPDATE G_ContragentEntry SET Opened = 1, ClosedByEntry_Id = NULL, ClosedAtDate = NULL "
                            "WHERE Comp_Id = ?1 AND Id IN (SELECT ContragentEntry_Id FROM G_ContragentEntryDetail "
                            "WHERE AppliedCntrEntry_Id IN %1) AND Id NOT IN %1 AND round(Amount + (SELECT "
                            "total(d.Amount) FROM G_ContragentEntryDetail d WHERE d.ContragentEntry_Id = "
                            "G_ContragentEntry.Id), 2) <> 0")
                 .arg(entries),
             sp);
    for (const auto &r : rows.rows) {
        // The amount keeps its sign, so the same two calls below work for claims and for debts.
        const qint64 entry = r[0].ToInt64(), cents = r[3].ToInt64();
        // The reversing entry is born annulled but open: the mark keeps it out of a later
        // annulment, and the application below closes it.
        db.Query(QStringLiteral("INSERT INTO G_ContragentEntry (Comp_Id, Businessgroup_Id, Contragent_Id, Document_Id, "
                                "DocumentNo, DocumentType, ExternalDocNo, Description, Gen_PostingType, PostingDate, "
                                "DueDate, Currency_Id, Amount, Amount_ACY, Opened, Annul) "
                                "SELECT Comp_Id, Businessgroup_Id, Contragent_Id, Document_Id, DocumentNo, "
                                "DocumentType, ExternalDocNo, Description, Gen_PostingType, ?2, ?2, Currency_Id, "
                                "-Amount, -Amount_ACY, 1, 1 FROM G_ContragentEntry WHERE Id = ?1"),
                 {Variant(entry), Variant(day)});
        const qint64 reversal = LastId(db);
        // Opened again because it may have been closed by a payment; the application below then
        // closes it with the reversal recorded as the closing entry.
        db.Query(QStringLiteral("UPDATE G_ContragentEntry SET Annul = 1, Opened = 1 WHERE Id = ?1"), {Variant(entry)});
        const QString contragent = VarToStr(r[1]), document = VarToStr(r[2]);
        // With its old applications cancelled, an entry of 120.00 gets a detail of -120.00 and
        // closes against the reversal. The second call puts 120.00 on the reversal of -120.00 and
        // closes that too.
        ApplyEntries(db, company, contragent, day, document, entry, reversal, cents, user, now);
        ApplyEntries(db, company, contragent, day, document, reversal, entry, -cents, user, now);
    }
}

// Builds the test for ids made of the document's id, "-P" and digits; the document must be bound
// as ?2. For document "A7", "A7-P1" and "A7-P12" match, while "A7-P", "A7-Px" and "A71-P1" do not.
// The prefix is compared by substr and not by a pattern, so special characters in an id have no
// effect.
QString OwnPayment(const QString &column)
{
    return QStringLiteral("(substr(%1, 1, length(?2) + 2) = ?2 || '-P' AND length(%1) > length(?2) + 2 AND "
                          "NOT substr(%1, length(?2) + 3) GLOB '*[^0-9]*')")
        .arg(column);
}

// The document together with its own payments, in the form ReverseDocuments takes, with the
// document as the first parameter. It lists only payments not yet annulled, so the reversal must
// run before MarkOwnPaymentsAnnulled; after it the payments would be missing from the set.
QString OwnPaymentDocuments()
{
    return QStringLiteral("(SELECT ?2 UNION ALL SELECT Id FROM G_LJnlLine_Archive "
                          "WHERE Comp_Id = ?1 AND AppliesToDoc_Id = ?2 AND Annul = 0 AND ") +
        OwnPayment(QStringLiteral("Id")) + QStringLiteral(")");
}

void AnnulPayment(Database &db, const QString &company, const QString &payment, const QString &day,
                  const QString &descr, const QString &user, const QString &now)
{
    // A set of one: the payment is the first parameter after the company, hence ?2.
    ReverseDocuments(db, company, QStringLiteral("(?2)"), {Variant(payment)}, day, user, now);
    db.Query(QStringLiteral("UPDATE G_LJnlLine_Archive SET Annul = 1, AnnulDescr = ?3, AnnulDate = ?4 "
                            "WHERE Comp_Id = ?1 AND Id = ?2"),
             {Variant(company), Variant(payment), Variant(descr), Variant(day)});
}

// Gives the form whose rights cover the journal's posted lines. A type other than 1 or 0 gets
// 2100, including the -1 that AnnulPayments puts in for a null type.
int PostedJournalForm(int journalType)
{
    return journalType == 1 ? 960 : journalType == 0 ? 1100 : 2100;
}

// Deals with the payments of a document about to be annulled and adds up the cash to hand back.
// Payments made through a journal are annulled here, if the caller asked for that. The document's
// own payments are only counted: they are reversed with the document, and this must run before
// they are marked annulled.
TAnnulPayments AnnulPayments(Database &db, const QString &company, const QString &document, const Variant &defParam,
                             const QString &day, const QString &descr, const QString &user, const QString &now,
                             const char *refusalKey, const QString &refusalText, const QString &number)
{
    TAnnulPayments out;
    const Variant vCompany(company), vDoc(document);
    // A payment of a journal that pays the document stands on its own: annulled through its journal first, unless the
    // caller asks it annulled with the document (DefParam 1).
    const SqlResult paying =
        db.Query(QStringLiteral("SELECT p.Id, p.DocumentNo, p.DirectPay, "
                                "CAST(round(p.Amount_LCY * 100) AS INTEGER), "
                                "ifnull(p.JournalType, -1) FROM G_LJnlLine_Archive p WHERE p.Comp_Id = ?1 AND "
                                "p.AppliesToDoc_Id = ?2 AND p.Annul = 0 AND NOT ") +
                     OwnPayment(QStringLiteral("p.Id")) + QStringLiteral(" ORDER BY p.DocumentNo"),
                 {vCompany, vDoc});
    // Only the value 1, as a number or as text, asks for the payments to be annulled too; anything
    // else counts as not asked.
    const bool withJournals = !defParam.IsNull() && !defParam.IsEmpty() && !defParam.IsArray() &&
        VarToStr(defParam).trimmed() == QLatin1String("1");
    // Refused before anything is written. The message names the first of the payments by document
    // number, even if there are several.
    if (!paying.rows.isEmpty() && !withJournals)
        Refuse(db, refusalKey, refusalText, {number, VarToStr(paying.rows[0][1])});
    for (const auto &p : paying.rows) {
        // Each payment with the annul right of its journal's posted lines, as its own annulment asks.
        const int form = PostedJournalForm(p[4].ToInt());
        // The right is checked for each payment just before it is annulled. A refusal at the
        // second payment comes after the first has been reversed, so the caller's transaction must
        // be rolled back for that one to stand again.
        if (!RoutineUserHolds(db, company, user, RoutineRight::Annul, {form}))
            Refuse(db, "err_PayJournal_NoAnnulRight",
                   QStringLiteral("Текущият потребител няма права за анулиране на документи от текущия тип за форма с "
                                  "код : %1"),
                   {QString::number(form)});
        AnnulPayment(db, company, VarToStr(p[0]), day, descr, user, now);
        // Only direct payments touch the cash. The absolute value is used because the amount's
        // sign depends on the direction of the payment, while the sum counts what goes back.
        if (p[2].ToInt() == 1) {
            out.cashBack += qAbs(p[3].ToInt64());
            out.anyCash = true;
        }
    }
    // The cash the document's own payments still standing took: paid back with the annulment.
    const SqlResult own = db.Query(QStringLiteral("SELECT count(*), ifnull(sum(CAST(round(abs(Amount_LCY) * 100) AS "
                                                  "INTEGER)), 0) FROM G_LJnlLine_Archive WHERE Comp_Id = ?1 AND "
                                                  "AppliesToDoc_Id = ?2 AND Annul = 0 AND DirectPay = 1 AND ") +
                                       OwnPayment(QStringLiteral("Id")),
                                   {vCompany, vDoc});
    // Decided by the number of payments and not by their sum, so anyCash is set even when the
    // amounts come to zero.
    if (own.rows[0][0].ToInt() > 0) {
        out.cashBack += own.rows[0][1].ToInt64();
        out.anyCash = true;
    }
    return out;
}

// Marks the archive lines only; their entries are reversed by ReverseDocuments with the set from
// OwnPaymentDocuments, which has to come first. Payments annulled earlier keep the description and
// date they got then.
void MarkOwnPaymentsAnnulled(Database &db, const QString &company, const QString &document, const QString &descr,
                             const QString &day)
{
    db.Query(QStringLiteral("UPDATE G_LJnlLine_Archive SET Annul = 1, AnnulDescr = ?3, AnnulDate = ?4 WHERE "
                            "Comp_Id = ?1 AND AppliesToDoc_Id = ?2 AND Annul = 0 AND ") +
                 OwnPayment(QStringLiteral("Id")),
             {Variant(company), Variant(document), Variant(descr), Variant(day)});
}

}   // namespace PostingKit
