/*
 * Gives a SQLite connection the comparison rules and scalar functions that SQL Server text relies
 * on: case-blind collation and LIKE, text functions, date arithmetic, CONVERT, and the scalar
 * functions of the procedure registry. RegisterSqlFunctions installs them on one Database; SQLite
 * then calls the callbacks while a statement runs, and they set a result or an error on its
 * context. Dates travel as text: toMoment splits them into a day and milliseconds, the arithmetic
 * works on that, and momentText writes the stored form back. Some SQLite built-ins are wrapped in
 * a size check and then run on a private in-memory connection.
 */
#include "appserver/db/SqlFunctions.h"
#include "appserver/db/Database.h"
#include "appserver/db/ProcedureRegistry.h"
#include "appserver/db/SubDetailRights.h"
#include "appserver/dialect/SqlDateText.h"

#include <QtCore/QDate>
#include <QtCore/QDateTime>
#include <QtCore/QUuid>

#include <sqlite3.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unordered_map>
#include <memory>
#include <vector>

// ---- comparison and LIKE --------------------------------------------------------------------------------------

namespace {

// Drops trailing blanks (the space character, not tabs) without copying. The result is a view into
// the caller's text, so that text must outlive it.
QStringView trimRight(QStringView s)
{
    qsizetype n = s.size();
    while (n > 0 && s[n - 1] == u' ') --n;
    return s.left(n);
}

// Folds one UTF-16 unit by Qt's Unicode tables, so letters outside ASCII match their other case as
// well.
QChar fold(QChar c)
{
    return c.toCaseFolded();
}

}   // namespace

// Trailing blanks do not count, so 'Ab  ' equals 'ab' and a text of blanks equals the empty one.
// collateNoCase hands texts outside ASCII to this function and compares the others itself, so the
// two must keep to one and the same order.
int SqlNoCaseCompare(QStringView a, QStringView b)
{
    return trimRight(a).compare(trimRight(b), Qt::CaseInsensitive);
}

namespace {

// Matches the class at p[pi] == '['; on success pi moves past ']'. Returns -1 when the text has no closing ']'
// (the '[' is then an ordinary character), 0 for no match, 1 for a match.
int matchClass(QStringView p, qsizetype &pi, QChar c)
{
    qsizetype j = pi + 1;
    bool negate = false;
    if (j < p.size() && p[j] == u'^') {
        negate = true;
        ++j;
    }
    // A ']' directly after '[' or '[^' is a member of the class, not its end: '[]a]' holds ']' and
    // 'a'. That is why the search below accepts a ']' only past start.
    const qsizetype start = j;
    qsizetype close = -1;
    for (qsizetype k = start; k < p.size(); ++k) {
        if (p[k] == u']' && k > start) {
            close = k;
            break;
        }
    }
    // pi is still untouched here, which lets the caller compare the '[' as an ordinary character.
    if (close < 0) return -1;
    bool hit = false;
    const QChar fc = fold(c);
    for (qsizetype k = start; k < close; ++k) {
        // A '-' makes a range when another character follows it inside the class. In '[a-c]' close
        // is 4, so k = 1 takes the range a to c; in '[a-]' k + 2 equals close, so 'a' and '-'
        // stand for themselves. Bounds and character are folded, so '[A-C]' matches 'b'.
        if (k + 2 < close && p[k + 1] == u'-') {
            const QChar lo = fold(p[k]), hi = fold(p[k + 2]);
            if (fc >= lo && fc <= hi) hit = true;
            k += 2;
        } else if (fold(p[k]) == fc) {
            hit = true;
        }
    }
    // pi moves past the class on a mismatch too; the caller passes a copy and takes it over only
    // after a match.
    pi = close + 1;
    return hit != negate ? 1 : 0;
}

}   // namespace

// Matches the whole text with one retry point instead of recursion. starP is the pattern position
// after the latest '%', starS the text position from which the rest is being tried; on a mismatch
// that '%' swallows one more character. For '%ab' over 'aab' the first try fails at the second
// 'a', and the retry from starS = 1 matches. An earlier '%' needs no retry, since the later one
// can absorb the difference. Trailing blanks count here, unlike in SqlNoCaseCompare.
bool SqlLikeMatch(QStringView p, QStringView s, QChar escape)
{
    qsizetype pi = 0, si = 0, starP = -1, starS = 0;
    const bool hasEscape = !escape.isNull();
    while (si < s.size()) {
        bool advanced = false;
        if (pi < p.size()) {
            const QChar c = p[pi];
            // Tested before the wildcards, so an escaped '%', '_' or '[' stands for itself. An
            // escape character at the very end of the pattern has nothing to quote and falls
            // through to the branches below.
            if (hasEscape && c == escape && pi + 1 < p.size()) {
                if (fold(p[pi + 1]) == fold(s[si])) {
                    pi += 2;
                    ++si;
                    advanced = true;
                }
            } else if (c == u'%') {
                // A '%' may match nothing, so the loop goes on with the same text character and
                // merely remembers where to resume.
                starP = ++pi;
                starS = si;
                continue;
            } else if (c == u'_') {
                ++pi;
                ++si;
                advanced = true;
            } else if (c == u'[') {
                // matchClass works on the copy q, so pi stays at the '[' unless the class matched.
                // With no closing ']' the bracket is compared as itself: 'a[b' matches the text
                // 'a[b'.
                qsizetype q = pi;
                const int m = matchClass(p, q, s[si]);
                if (m == 1) {
                    pi = q;
                    ++si;
                    advanced = true;
                } else if (m == -1 && fold(s[si]) == u'[') {
                    ++pi;
                    ++si;
                    advanced = true;
                }
            } else if (fold(c) == fold(s[si])) {
                ++pi;
                ++si;
                advanced = true;
            }
        }
        if (advanced) continue;
        // Without an earlier '%' there is nothing to widen, so the mismatch is final.
        if (starP < 0) return false;
        pi = starP;
        si = ++starS;
    }
    while (pi < p.size() && p[pi] == u'%') ++pi;
    // The text is used up and leftover '%' signs have been skipped; whatever else remains would
    // still need a character. So 'ab%%' matches 'ab', and 'ab_' does not.
    return pi == p.size();
}

// ---- helpers ------------------------------------------------------------------------------------------------

namespace {

// The text call comes first because it converts the value to UTF-16; sqlite3_value_bytes16 then
// gives the size of that form in bytes, hence the halving. NULL becomes a null QString, so callers
// that treat NULL specially test isNull beforehand.
QString argText(sqlite3_value *v)
{
    const auto *p = static_cast<const QChar *>(sqlite3_value_text16(v));
    return p ? QString(p, sqlite3_value_bytes16(v) / 2) : QString();
}

bool isNull(sqlite3_value *v)
{
    return sqlite3_value_type(v) == SQLITE_NULL;
}

// SQLite takes the length in bytes, two per UTF-16 unit. SQLITE_TRANSIENT makes it copy the text
// during the call, which is needed because s is often a temporary.
void resultText(sqlite3_context *ctx, const QString &s)
{
    sqlite3_result_text16(ctx, s.utf16(), int(s.size() * 2), SQLITE_TRANSIENT);
}

// Makes the running statement fail with msg. It does not leave the callback, so callers must
// return after it without setting another result.
void resultError(sqlite3_context *ctx, const QString &msg)
{
    const QByteArray u = msg.toUtf8();
    sqlite3_result_error(ctx, u.constData(), int(u.size()));
}

// Day and time of day are kept apart so that months and weeks can be added without touching the
// time. datePart and formatStyle expect ms below 86400000, because they take the hour as ms /
// 3600000 with no wrap.
struct Moment {
    QDate date;
    qint64 ms = 0;   // time of day
};

// Day 0 of a TDateTime is 1899-12-30. The fraction counts forward from midnight for negative
// values too: -1.25 is 1899-12-29 06:00, as trunc gives day -1 and fabs turns the rest into
// 21600000 ms. On text that does not parse it returns false and leaves m alone.
bool toMoment(sqlite3_value *v, Moment &m)
{
    TDateTime dt;
    if (!SqlParseDateTime(argText(v).trimmed(), dt)) return false;
    const double days = std::trunc(dt.Value);
    m.date = QDate(1899, 12, 30).addDays(qint64(days));
    m.ms = qint64(std::llround(std::fabs(dt.Value - days) * 86400000.0));
    // Rounding to milliseconds can reach a full day when the fraction is just below 1. That
    // becomes 00:00 of the next day, which keeps ms within one day.
    if (m.ms >= 86400000) {
        m.ms -= 86400000;
        m.date = m.date.addDays(1);
    }
    return true;
}

// The inverse of toMoment: before day 0 the fraction is subtracted, so 1899-12-29 06:00 gives -1 -
// 0.25 = -1.25 again.
QString momentText(const Moment &m)
{
    const double days = double(QDate(1899, 12, 30).daysTo(m.date));
    const double frac = double(m.ms) / 86400000.0;
    return SqlDateTimeText(TDateTime(days >= 0 ? days + frac : days - frac));
}

// Takes the machine's local time and passes it through momentText, so the current time has the
// same text form as the result of DATEADD.
QString nowText()
{
    const QDateTime now = QDateTime::currentDateTime();
    Moment m;
    m.date = now.date();
    m.ms = now.time().msecsSinceStartOfDay();
    return momentText(m);
}

// Canonical date part names.
QString datePartName(const QString &raw)
{
    // An unknown part gives an empty string, which datePartArg turns into an error. The short
    // forms are easily confused: 'm' is month while 'mi' and 'n' are minute, 'y' is day of year,
    // 'w' is weekday and 'ww' is week.
    const QString p = raw.trimmed().toLower();
    static const QList<QPair<QString, QStringList>> table = {
        {QStringLiteral("year"), {QStringLiteral("year"), QStringLiteral("yy"), QStringLiteral("yyyy")}},
        {QStringLiteral("quarter"), {QStringLiteral("quarter"), QStringLiteral("qq"), QStringLiteral("q")}},
        {QStringLiteral("month"), {QStringLiteral("month"), QStringLiteral("mm"), QStringLiteral("m")}},
        {QStringLiteral("dayofyear"), {QStringLiteral("dayofyear"), QStringLiteral("dy"), QStringLiteral("y")}},
        {QStringLiteral("day"), {QStringLiteral("day"), QStringLiteral("dd"), QStringLiteral("d")}},
        {QStringLiteral("week"), {QStringLiteral("week"), QStringLiteral("wk"), QStringLiteral("ww")}},
        {QStringLiteral("weekday"), {QStringLiteral("weekday"), QStringLiteral("dw"), QStringLiteral("w")}},
        {QStringLiteral("hour"), {QStringLiteral("hour"), QStringLiteral("hh")}},
        {QStringLiteral("minute"), {QStringLiteral("minute"), QStringLiteral("mi"), QStringLiteral("n")}},
        {QStringLiteral("second"), {QStringLiteral("second"), QStringLiteral("ss"), QStringLiteral("s")}},
        {QStringLiteral("millisecond"), {QStringLiteral("millisecond"), QStringLiteral("ms")}},
    };
    for (const auto &e : table)
        if (e.second.contains(p)) return e.first;
    return QString();
}

// Sunday = 1 ... Saturday = 7 (the server's default first day of the week).
int weekday(const QDate &d)
{
    // Qt counts Monday as 1 and Sunday as 7, so Sunday gives 7 % 7 + 1 = 1 and Saturday 6 + 1 = 7.
    return d.dayOfWeek() % 7 + 1;
}

// part must be a canonical name from datePartName: a name that passes none of the tests falls
// through to the milliseconds at the end.
qint64 datePart(const QString &part, const Moment &m)
{
    if (part == QLatin1String("year")) return m.date.year();
    if (part == QLatin1String("quarter")) return (m.date.month() - 1) / 3 + 1;
    if (part == QLatin1String("month")) return m.date.month();
    if (part == QLatin1String("dayofyear")) return m.date.dayOfYear();
    if (part == QLatin1String("day")) return m.date.day();
    if (part == QLatin1String("weekday")) return weekday(m.date);
    if (part == QLatin1String("week")) {
        // Week 1 begins on 1 January, and each Sunday begins a new one. 2024 began on a Monday
        // (weekday 2): 6 January gives (6 + 2 - 2) / 7 + 1 = 1, and Sunday 7 January gives 7 / 7 +
        // 1 = 2.
        const QDate jan1(m.date.year(), 1, 1);
        return (m.date.dayOfYear() + weekday(jan1) - 2) / 7 + 1;
    }
    if (part == QLatin1String("hour")) return m.ms / 3600000;
    if (part == QLatin1String("minute")) return m.ms / 60000 % 60;
    if (part == QLatin1String("second")) return m.ms / 1000 % 60;
    return m.ms % 1000;   // millisecond
}

// ---- the functions ----------------------------------------------------------------------------------------

// The most work one call of a function whose cost grows with the product of its operands' lengths may do (LIKE,
// GLOB, instr, replace, the trims, charindex): one call cannot be stopped half-way by the statement's time limit,
// so beyond this it is refused. A few tenths of a second of work.
constexpr qint64 kLikeWorkBound = kSqlFunctionWorkBound;

// ---- SQLite's own functions, bounded ----------------------------------------------------------------------------
//
// instr, replace, glob, the trims and printf of SQLite do their work in one call. Each is replaced on the
// connection by a check of its operands' sizes, after which SQLite's own function computes the answer on a plain
// in-memory connection of the thread (no tables, nothing of the server's), so the answers stay SQLite's exactly.

struct TBuiltinConnection {
    sqlite3 *db = nullptr;
    // Prepared statements by their SQL text, kept as long as the thread, so a query over many rows
    // prepares "SELECT instr(?,?)" once. The '?' marks make the number of arguments part of the
    // key.
    std::unordered_map<std::string, sqlite3_stmt *> statements;
    // Runs when the thread ends. The statements belong to the connection, so they are finalized
    // before it is closed.
    ~TBuiltinConnection()
    {
        for (auto &s : statements) sqlite3_finalize(s.second);
        if (db) sqlite3_close_v2(db);
    }
};

// The replacements are not registered on this connection, so the name reaches SQLite's original
// function instead of coming back here without end. name becomes part of the SQL text, so it must
// be a fixed function name and not data; the operands are bound.
void callBuiltin(sqlite3_context *ctx, const char *name, int argc, sqlite3_value **argv)
{
    // One connection per thread is what allows SQLITE_OPEN_NOMUTEX below: no two threads share the
    // handle.
    thread_local TBuiltinConnection plain;
    if (!plain.db &&
        sqlite3_open_v2(":memory:", &plain.db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK)
        return sqlite3_result_error_nomem(ctx);
    // The caller's bound of a value's length holds for the answer too.
    sqlite3_limit(plain.db, SQLITE_LIMIT_LENGTH,
                  sqlite3_limit(sqlite3_context_db_handle(ctx), SQLITE_LIMIT_LENGTH, -1));
    std::string sql = std::string("SELECT ") + name + "(";
    for (int i = 0; i < argc; ++i) sql += i == 0 ? "?" : ",?";
    sql += ")";
    // A reference into the map: a new key starts as null and the prepare fills it in place. After
    // a failed prepare it stays null, so the next call tries again.
    sqlite3_stmt *&st = plain.statements[sql];
    if (!st && sqlite3_prepare_v2(plain.db, sql.c_str(), int(sql.size()), &st, nullptr) != SQLITE_OK)
        return sqlite3_result_error(ctx, sqlite3_errmsg(plain.db), -1);
    for (int i = 0; i < argc; ++i) sqlite3_bind_value(st, i + 1, argv[i]);
    const int rc = sqlite3_step(st);
    if (rc == SQLITE_ROW)
        sqlite3_result_value(ctx, sqlite3_column_value(st, 0));
    else if (rc == SQLITE_TOOBIG)
        sqlite3_result_error_toobig(ctx);
    else if (rc == SQLITE_NOMEM)
        sqlite3_result_error_nomem(ctx);
    else
        sqlite3_result_error(ctx, sqlite3_errmsg(plain.db), -1);
    // Must come after the result has been handed over, since a column's value is valid only until
    // the statement is reset. Clearing the bindings lets go of operands that may be large, while
    // the statement itself stays cached.
    sqlite3_reset(st);
    sqlite3_clear_bindings(st);
}

// NULL counts as 0. A number is measured by its text form, which SQLite makes for the call: 1234
// counts as 4 bytes.
qint64 valueBytes(sqlite3_value *v)
{
    return sqlite3_value_type(v) == SQLITE_NULL ? 0 : qint64(sqlite3_value_bytes(v));
}

void refuseWork(sqlite3_context *ctx, const char *name, qint64 a, qint64 b)
{
    resultError(ctx,
                QStringLiteral("Refused: %1() over operands of %2 and %3 bytes (too much work for one call; "
                               "the server takes at most %4 for their product)")
                    .arg(QLatin1String(name))
                    .arg(a)
                    .arg(b)
                    .arg(kSqlFunctionWorkBound));
}

// A function whose work grows with the product of the lengths of operands first and second.
template <int first, int second>
void productBound(sqlite3_context *ctx, int argc, sqlite3_value **argv, const char *name)
{
    // An operand the call does not have counts as 0. The product is taken in 64 bits, where two
    // lengths that each fit an int cannot overflow.
    const qint64 a = argc > first ? valueBytes(argv[first]) : 0, b = argc > second ? valueBytes(argv[second]) : 0;
    if (a * b > kSqlFunctionWorkBound) return refuseWork(ctx, name, a, b);
    callBuiltin(ctx, name, argc, argv);
}

void fnInstr(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    productBound<0, 1>(ctx, argc, argv, "instr");
}
// The third operand, the replacement text, is not part of the product; the length of the answer is
// held by the limit that callBuiltin copies to its connection.
void fnReplace(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    productBound<0, 1>(ctx, argc, argv, "replace");
}
void fnGlob(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    productBound<0, 1>(ctx, argc, argv, "glob");
}
// The second operand is the set of characters to drop, against which the characters at the ends
// are tested. Only the two-argument forms of the three trims are registered here; with one
// argument SQLite's own functions still answer.
void fnTrim(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    productBound<0, 1>(ctx, argc, argv, "trim");
}
void fnLtrim(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    productBound<0, 1>(ctx, argc, argv, "ltrim");
}
void fnRtrim(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    productBound<0, 1>(ctx, argc, argv, "rtrim");
}

// printf/format: the answer's length is at most the format's plus, per conversion, the larger of its width, its
// precision and its argument's length. Beyond the length of one value it is refused before any of it is made (a
// width or precision of millions, repeated, would otherwise be written out before the length bound stops it).
void fnPrintf(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    // Without arguments there is no format to measure, so SQLite gives its own answer.
    if (argc == 0) return callBuiltin(ctx, "printf", argc, argv);
    const auto *f = reinterpret_cast<const char *>(sqlite3_value_text(argv[0]));
    const qint64 fl = valueBytes(argv[0]);
    qint64 total = fl;
    int arg = 1;
    // Reads a width or a precision at f[i] and moves i past it; no digits give 0. A '*' consumes
    // the next argument, whose sign is dropped because a negative width merely aligns to the left.
    // The cap near 2^40 keeps a long run of digits from overflowing n.
    const auto number = [&](qint64 &i) {
        qint64 n = 0;
        if (i < fl && f[i] == '*') {
            ++i;
            if (arg < argc) n = std::llabs(sqlite3_value_int64(argv[arg++]));
            return n;
        }
        while (i < fl && f[i] >= '0' && f[i] <= '9' && n < (qint64(1) << 40)) n = n * 10 + (f[i++] - '0');
        return n;
    };
    // For '%10d|%s' with 5 and 'abc' the total starts at 7 for the format, then adds max(10, 0, 1
    // * 2 + 32) = 34 and max(0, 0, 3 * 2 + 32) = 38, which makes 79. A NULL format leaves f null
    // and skips the loop.
    for (qint64 i = 0; f && i < fl; ++i) {
        if (f[i] != '%') continue;
        ++i;
        while (i < fl && std::strchr("-+ #0,!", f[i])) ++i;
        const qint64 width = number(i);
        qint64 precision = 0;
        if (i < fl && f[i] == '.') {
            ++i;
            precision = number(i);
        }
        while (i < fl && (f[i] == 'l' || f[i] == 'h')) ++i;
        qint64 len = 0;
        // '%%' takes no argument and adds nothing beyond its own format bytes. The doubling covers
        // conversions such as %q, which writes a single quote twice; the 32 leaves room for what
        // formatting adds to a number.
        if (i < fl && f[i] != '%' && arg < argc) len = valueBytes(argv[arg++]) * 2 + 32;
        total += std::max({width, precision, len});
        // Already far beyond a possible length limit, so counting on is pointless, and stopping
        // keeps total from overflowing.
        if (total > (qint64(1) << 40)) break;
    }
    // The -1 reads the connection's limit without changing it.
    const qint64 bound = sqlite3_limit(sqlite3_context_db_handle(ctx), SQLITE_LIMIT_LENGTH, -1);
    if (total > bound)
        return resultError(ctx,
                           QStringLiteral("Refused: printf() would make a text of up to %1 bytes (the server "
                                          "takes texts of at most %2 bytes)")
                               .arg(total)
                               .arg(bound));
    callBuiltin(ctx, "printf", argc, argv);
}

void fnLike(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    // NULL as text, pattern or escape gives NULL rather than 0, so NOT LIKE over a NULL is not
    // true either.
    if (isNull(argv[0]) || isNull(argv[1]) || (argc == 3 && isNull(argv[2]))) return sqlite3_result_null(ctx);
    // Stays the null character when there is no ESCAPE clause, which SqlLikeMatch reads as "no
    // escape".
    QChar esc;
    if (argc == 3) {
        const QString e = argText(argv[2]);
        if (e.size() != 1) return resultError(ctx, QStringLiteral("The ESCAPE of LIKE must be one character"));
        esc = e[0];
    }
    // like(pattern, value) is how SQLite calls the function for "value LIKE pattern".
    const QString pattern = argText(argv[0]), value = argText(argv[1]);
    // A "%" retries the rest of the pattern at every later character: the work grows with the product of the two
    // lengths, and one comparison cannot be stopped half-way. Beyond a bound it is refused.
    if (qint64(pattern.size()) * qint64(value.size()) > kLikeWorkBound && pattern.contains(u'%'))
        return resultError(ctx,
                           QStringLiteral("Refused: LIKE with a pattern of %1 characters over a text of %2 characters "
                                          "(too much work for one comparison)")
                               .arg(pattern.size())
                               .arg(value.size()));
    sqlite3_result_int(ctx, SqlLikeMatch(pattern, value, esc) ? 1 : 0);
}

// Qt maps letters outside ASCII too, where SQLite's own upper() changes ASCII letters alone. The
// same holds for fnLower.
void fnUpper(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (isNull(argv[0])) return sqlite3_result_null(ctx);
    resultText(ctx, argText(argv[0]).toUpper());
}

void fnLower(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (isNull(argv[0])) return sqlite3_result_null(ctx);
    resultText(ctx, argText(argv[0]).toLower());
}

void fnGetDate(sqlite3_context *ctx, int, sqlite3_value **)
{
    resultText(ctx, nowText());
}

// The Database is the user data given at registration, so it must live as long as the function
// stays registered.
void fnDbName(sqlite3_context *ctx, int, sqlite3_value **)
{
    resultText(ctx, static_cast<Database *>(sqlite3_user_data(ctx))->Name());
}

void fnNewId(sqlite3_context *ctx, int, sqlite3_value **)
{
    resultText(ctx, QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper());
}

// Trailing blanks are not counted: 'ab  ' gives 2 and a text of blanks gives 0.
void fnLen(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (isNull(argv[0])) return sqlite3_result_null(ctx);
    sqlite3_result_int64(ctx, trimRight(argText(argv[0])).size());
}

// A count beyond the end gives the whole text. A negative one has to be refused first, since Qt's
// left() would answer it with the whole text as well.
void fnLeft(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (isNull(argv[0]) || isNull(argv[1])) return sqlite3_result_null(ctx);
    const qint64 n = sqlite3_value_int64(argv[1]);
    if (n < 0) return resultError(ctx, QStringLiteral("Invalid length parameter passed to the LEFT function"));
    resultText(ctx, argText(argv[0]).left(n));
}

void fnRight(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (isNull(argv[0]) || isNull(argv[1])) return sqlite3_result_null(ctx);
    const qint64 n = sqlite3_value_int64(argv[1]);
    if (n < 0) return resultError(ctx, QStringLiteral("Invalid length parameter passed to the RIGHT function"));
    resultText(ctx, argText(argv[0]).right(n));
}

// Positions count from 1, and a start below 1 is taken as 1. indexOf counts from 0 and gives -1
// for "not found", so adding 1 yields the position or 0: charindex('b', 'abcb', 3) searches from
// index 2, finds index 3 and returns 4.
void fnCharIndex(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    if (isNull(argv[0]) || isNull(argv[1])) return sqlite3_result_null(ctx);
    qint64 start = argc == 3 && !isNull(argv[2]) ? sqlite3_value_int64(argv[2]) : 1;
    if (start < 1) start = 1;
    const QString what = argText(argv[0]), in = argText(argv[1]);
    // indexOf would find an empty text right at the start position; here it counts as not found.
    if (what.isEmpty()) return sqlite3_result_int64(ctx, 0);
    if (qint64(what.size()) * qint64(in.size()) > kLikeWorkBound)
        return refuseWork(ctx, "charindex", what.size() * 2, in.size() * 2);
    sqlite3_result_int64(ctx, in.indexOf(what, start - 1, Qt::CaseInsensitive) + 1);
}

// NULL arguments are skipped instead of making the whole answer NULL, so concat('a', NULL, 'b')
// gives 'ab'.
void fnConcat(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    QString out;
    for (int i = 0; i < argc; ++i)
        if (!isNull(argv[i])) out += argText(argv[i]);
    resultText(ctx, out);
}

// The date part an argument names (DATEADD, DATEDIFF, ...); empty once the function's error is set.
QString datePartArg(sqlite3_context *ctx, sqlite3_value *v, const char *function)
{
    // The callers run this before their NULL tests, so a misspelt part is an error even where the
    // date is NULL.
    const QString part = datePartName(argText(v));
    if (part.isEmpty())
        resultError(ctx, QStringLiteral("Unsupported date part in %1: %2").arg(QLatin1String(function), argText(v)));
    return part;
}

// A date argument as a moment; false once the conversion error is set.
bool dateArg(sqlite3_context *ctx, sqlite3_value *v, Moment &m)
{
    if (toMoment(v, m)) return true;
    resultError(ctx, QStringLiteral("Conversion failed when converting \"%1\" to a date").arg(argText(v)));
    return false;
}

// part goes to datePart unchecked, so it must be one of the canonical names, as the three callers
// below pass it.
void fnDatePartOf(sqlite3_context *ctx, int, sqlite3_value **argv, const char *part)
{
    if (isNull(argv[0])) return sqlite3_result_null(ctx);
    Moment m;
    if (!dateArg(ctx, argv[0], m)) return;
    sqlite3_result_int64(ctx, datePart(QString::fromLatin1(part), m));
}

void fnYear(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    fnDatePartOf(ctx, argc, argv, "year");
}
void fnMonth(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    fnDatePartOf(ctx, argc, argv, "month");
}
void fnDay(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    fnDatePartOf(ctx, argc, argv, "day");
}

// Day and larger parts move the date and keep the time; hour and smaller ones work on the
// milliseconds and carry into the day. Where the target month lacks the day, Qt takes the month's
// last one: 2024-01-31 plus one month is 2024-02-29.
void fnDateAdd(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    const QString part = datePartArg(ctx, argv[0], "DATEADD");
    if (part.isEmpty()) return;
    if (isNull(argv[1]) || isNull(argv[2])) return sqlite3_result_null(ctx);
    Moment m;
    if (!dateArg(ctx, argv[2], m)) return;
    const qint64 n = sqlite3_value_int64(argv[1]);
    if (part == QLatin1String("year"))
        m.date = m.date.addYears(int(n));
    else if (part == QLatin1String("quarter"))
        m.date = m.date.addMonths(int(n * 3));
    else if (part == QLatin1String("month"))
        m.date = m.date.addMonths(int(n));
    else if (part == QLatin1String("week"))
        m.date = m.date.addDays(n * 7);
    else if (part == QLatin1String("day") || part == QLatin1String("dayofyear") || part == QLatin1String("weekday"))
        m.date = m.date.addDays(n);
    else {
        qint64 unit = 1;
        if (part == QLatin1String("hour"))
            unit = 3600000;
        else if (part == QLatin1String("minute"))
            unit = 60000;
        else if (part == QLatin1String("second"))
            unit = 1000;
        // Integer division cuts toward zero, so a negative rest borrows a day. For 01:00 minus 2
        // hours total is -3600000 and days is 0; the rest becomes 82800000 (23:00) and days -1.
        qint64 total = m.ms + n * unit;
        qint64 days = total / 86400000;
        total %= 86400000;
        if (total < 0) {
            total += 86400000;
            --days;
        }
        m.date = m.date.addDays(days);
        m.ms = total;
    }
    // 1753 to 9999 is the year range of SQL Server's datetime. A result outside it fails the
    // statement instead of being stored.
    if (!m.date.isValid() || m.date.year() < 1753 || m.date.year() > 9999)
        return resultError(ctx, QStringLiteral("DATEADD gives a date out of range"));
    resultText(ctx, momentText(m));
}

// Counts the boundaries crossed, not the full units elapsed: 2023-12-31 to 2024-01-01 is one year,
// and 10:59 to 11:01 is one hour. Both dates are numbered in the unit from a common origin and
// subtracted, so a second date before the first gives a negative count.
void fnDateDiff(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    const QString part = datePartArg(ctx, argv[0], "DATEDIFF");
    if (part.isEmpty()) return;
    if (isNull(argv[1]) || isNull(argv[2])) return sqlite3_result_null(ctx);
    Moment a, b;
    if (!toMoment(argv[1], a) || !toMoment(argv[2], b))
        return resultError(ctx, QStringLiteral("Conversion failed when converting a value of DATEDIFF to a date"));
    // Julian day 0 is a Monday, so (day + 1) / 7 goes up on Sundays. Saturday 2024-01-06 (2460316)
    // gives 351473 and Sunday 2024-01-07 (2460317) gives 351474, one week apart.
    const qint64 ja = a.date.toJulianDay(), jb = b.date.toJulianDay();
    qint64 r = 0;
    if (part == QLatin1String("year"))
        r = b.date.year() - a.date.year();
    else if (part == QLatin1String("quarter"))
        r = (b.date.year() * 4 + (b.date.month() - 1) / 3) - (a.date.year() * 4 + (a.date.month() - 1) / 3);
    else if (part == QLatin1String("month"))
        r = (b.date.year() * 12 + b.date.month()) - (a.date.year() * 12 + a.date.month());
    else if (part == QLatin1String("week"))
        r = (jb + 1) / 7 - (ja + 1) / 7;   // weeks begin on Sunday
    else if (part == QLatin1String("day") || part == QLatin1String("dayofyear") || part == QLatin1String("weekday"))
        r = jb - ja;
    else if (part == QLatin1String("hour"))
        r = (jb * 24 + b.ms / 3600000) - (ja * 24 + a.ms / 3600000);
    else if (part == QLatin1String("minute"))
        r = (jb * 1440 + b.ms / 60000) - (ja * 1440 + a.ms / 60000);
    else if (part == QLatin1String("second"))
        r = (jb * 86400 + b.ms / 1000) - (ja * 86400 + a.ms / 1000);
    else
        r = (jb - ja) * 86400000 + (b.ms - a.ms);
    sqlite3_result_int64(ctx, r);
}

void fnDatePart(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    const QString part = datePartArg(ctx, argv[0], "DATEPART");
    if (part.isEmpty()) return;
    if (isNull(argv[1])) return sqlite3_result_null(ctx);
    Moment m;
    if (!dateArg(ctx, argv[1], m)) return;
    sqlite3_result_int64(ctx, datePart(part, m));
}

void fnDateName(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    const QString part = datePartArg(ctx, argv[0], "DATENAME");
    if (part.isEmpty()) return;
    if (isNull(argv[1])) return sqlite3_result_null(ctx);
    Moment m;
    if (!dateArg(ctx, argv[1], m)) return;
    // The names are English whatever the machine's locale. Both tables start at 0 while month and
    // weekday start at 1, hence the - 1 below; the other parts are returned as digits.
    static const char *const months[] = {"January", "February", "March",     "April",   "May",      "June",
                                         "July",    "August",   "September", "October", "November", "December"};
    static const char *const days[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
    if (part == QLatin1String("month")) return resultText(ctx, QString::fromLatin1(months[m.date.month() - 1]));
    if (part == QLatin1String("weekday")) return resultText(ctx, QString::fromLatin1(days[weekday(m.date) - 1]));
    resultText(ctx, QString::number(datePart(part, m)));
}

// ok turns false for a style without a case here, and fnConvert raises the error. For 31 January
// 2024 style 104 gives 31.01.2024, 101 gives 01/31/2024 and 112 gives 20240131.
QString formatStyle(const Moment &m, int style, bool &ok)
{
    ok = true;
    const QDate d = m.date;
    auto two = [](int v) { return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0')); };
    const QString yyyy = QStringLiteral("%1").arg(d.year(), 4, 10, QLatin1Char('0'));
    // Milliseconds are cut, not rounded: 10:00:59.999 reads 10:00:59 in style 120, while 121 and
    // 126 append the .999.
    const QString time = QStringLiteral("%1:%2:%3")
                             .arg(two(int(m.ms / 3600000)), two(int(m.ms / 60000 % 60)), two(int(m.ms / 1000 % 60)));
    const QString msec = QStringLiteral("%1").arg(m.ms % 1000, 3, 10, QLatin1Char('0'));
    switch (style) {
    case 112:
        return yyyy + two(d.month()) + two(d.day());
    case 104:
        return two(d.day()) + u'.' + two(d.month()) + u'.' + yyyy;
    case 103:
        return two(d.day()) + u'/' + two(d.month()) + u'/' + yyyy;
    case 101:
        return two(d.month()) + u'/' + two(d.day()) + u'/' + yyyy;
    case 102:
        return yyyy + u'.' + two(d.month()) + u'.' + two(d.day());
    case 105:
        return two(d.day()) + u'-' + two(d.month()) + u'-' + yyyy;
    case 23:
        return yyyy + u'-' + two(d.month()) + u'-' + two(d.day());
    case 108:
    case 8:
        return time;
    case 120:
    case 20:
        return yyyy + u'-' + two(d.month()) + u'-' + two(d.day()) + u' ' + time;
    case 121:
    case 21:
        return yyyy + u'-' + two(d.month()) + u'-' + two(d.day()) + u' ' + time + u'.' + msec;
    case 126:
        return yyyy + u'-' + two(d.month()) + u'-' + two(d.day()) + u'T' + time + u'.' + msec;
    default:
        ok = false;
        return QString();
    }
}

// sqlserver_convert('type', value[, style]): CONVERT and CAST of the client's SQL.
void fnConvert(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    // Blanks and letter case go first, so 'Decimal(18, 2)' becomes 'decimal(18,2)' with base
    // 'decimal', length 18 and scale 2. -1 stands for "not given"; 'max' keeps the length at -1,
    // so the text is not cut.
    QString type = argText(argv[0]).simplified().toLower();
    type.remove(u' ');
    int length = -1, scale = -1;
    const qsizetype open = type.indexOf(u'(');
    QString base = open < 0 ? type : type.left(open);
    if (open >= 0) {
        const QString inner = type.mid(open + 1).chopped(type.endsWith(u')') ? 1 : 0);
        const QStringList parts = inner.split(u',');
        if (parts.value(0) == QLatin1String("max"))
            length = -1;
        else
            length = parts.value(0).toInt();
        if (parts.size() > 1) scale = parts[1].toInt();
    }
    // Tested before the type is looked at, so NULL stays NULL even for a type that is not
    // supported.
    if (isNull(argv[1])) return sqlite3_result_null(ctx);
    sqlite3_value *v = argv[1];
    const bool hasStyle = argc > 2 && !isNull(argv[2]);
    const int style = hasStyle ? sqlite3_value_int(argv[2]) : -1;
    const QString failed = QStringLiteral("Conversion failed when converting \"%1\" to %2").arg(argText(v), type);

    if (base == QLatin1String("varchar") || base == QLatin1String("nvarchar") || base == QLatin1String("char") ||
        base == QLatin1String("nchar") || base == QLatin1String("text") || base == QLatin1String("ntext")) {
        QString s;
        const int t = sqlite3_value_type(v);
        if (t == SQLITE_INTEGER)
            s = QString::number(sqlite3_value_int64(v));
        else if (t == SQLITE_FLOAT)
            s = QString::number(sqlite3_value_double(v), 'g', 15);
        else {
            s = argText(v);
            // A style takes effect on text that reads as a date. Other text passes unchanged, and
            // for numbers the style is ignored.
            Moment m;
            if (hasStyle && toMoment(v, m)) {
                bool ok = false;
                s = formatStyle(m, style, ok);
                if (!ok) return resultError(ctx, QStringLiteral("Unsupported CONVERT style %1").arg(style));
            }
        }
        // Cutting comes before padding. char and nchar have a fixed width: 'abcdef' to char(4)
        // gives 'abcd', and 'ab' gets two blanks appended.
        if (length > 0 && s.size() > length) s.truncate(length);
        if (length > 0 && (base == QLatin1String("char") || base == QLatin1String("nchar")))
            s = s.leftJustified(length, u' ');
        return resultText(ctx, s);
    }
    if (base == QLatin1String("int") || base == QLatin1String("bigint") || base == QLatin1String("smallint") ||
        base == QLatin1String("tinyint") || base == QLatin1String("bit")) {
        // A float is cut toward zero, so -2.7 gives -2, but text must be a whole number: '12'
        // passes and '12.5' fails.
        qint64 r = 0;
        const int t = sqlite3_value_type(v);
        if (t == SQLITE_INTEGER)
            r = sqlite3_value_int64(v);
        else if (t == SQLITE_FLOAT)
            r = qint64(std::trunc(sqlite3_value_double(v)));
        else {
            bool ok = false;
            r = argText(v).trimmed().toLongLong(&ok);
            if (!ok) return resultError(ctx, failed);
        }
        // A bit is 0 or 1, so 5 and -1 both give 1.
        if (base == QLatin1String("bit")) r = r != 0;
        return sqlite3_result_int64(ctx, r);
    }
    if (base == QLatin1String("decimal") || base == QLatin1String("numeric") || base == QLatin1String("money") ||
        base == QLatin1String("smallmoney") || base == QLatin1String("float") || base == QLatin1String("real")) {
        double r = 0;
        const int t = sqlite3_value_type(v);
        if (t == SQLITE_INTEGER || t == SQLITE_FLOAT)
            r = sqlite3_value_double(v);
        else {
            bool ok = false;
            r = argText(v).trimmed().toDouble(&ok);
            if (!ok) return resultError(ctx, failed);
        }
        // Digits kept after the point: decimal without a scale keeps none and money keeps four,
        // while float and real stay at -1 and are not rounded. decimal(10,2) of 2.346 gives
        // round(234.6) / 100 = 2.35.
        int decimals = -1;
        if (base == QLatin1String("decimal") || base == QLatin1String("numeric"))
            decimals = scale < 0 ? 0 : scale;
        else if (base == QLatin1String("money") || base == QLatin1String("smallmoney"))
            decimals = 4;
        if (decimals >= 0) {
            const double f = std::pow(10.0, decimals);
            r = std::round(r * f) / f;
        }
        return sqlite3_result_double(ctx, r);
    }
    if (base == QLatin1String("date") || base == QLatin1String("datetime") || base == QLatin1String("smalldatetime") ||
        base == QLatin1String("datetime2")) {
        Moment m;
        const int t = sqlite3_value_type(v);
        if (t == SQLITE_INTEGER || t == SQLITE_FLOAT) {
            // A number is days since 1900-01-01, as the server counts.
            const double days = sqlite3_value_double(v);
            // floor instead of trunc keeps the time part from going negative: -0.25 gives day -1
            // and 0.75 of a day, 1899-12-31 18:00. This origin lies two days after the day 0 that
            // toMoment uses, so the two counts must not be mixed.
            const double whole = std::floor(days);
            m.date = QDate(1900, 1, 1).addDays(qint64(whole));
            m.ms = qint64(std::llround((days - whole) * 86400000.0));
        } else if (!toMoment(v, m)) {
            return resultError(ctx, failed);
        }
        // A date is written as midnight of its day, through the same momentText as the types with
        // a time.
        if (base == QLatin1String("date")) m.ms = 0;
        return resultText(ctx, momentText(m));
    }
    resultError(ctx, QStringLiteral("CONVERT to %1 is not supported").arg(type));
}

// ---- registry scalar functions -------------------------------------------------------------------------------

struct ScalarBinding {
    // Borrowed, as entry is: both must outlive the registration. The binding itself belongs to
    // SQLite and is deleted by the callback given in RegisterSqlFunctions.
    Database *db;
    const SqlRoutineEntry *entry;
};

// An integer that fits 32 bits arrives as int and a larger one as long long, so the variant's type
// depends on the value and not on the column. Blobs take the default path and are read as text.
Variant valueToVariant(sqlite3_value *v)
{
    switch (sqlite3_value_type(v)) {
    case SQLITE_NULL:
        return Variant::Null();
    case SQLITE_INTEGER: {
        const qint64 i = sqlite3_value_int64(v);
        if (i >= INT32_MIN && i <= INT32_MAX) return Variant(int(i));
        return Variant((long long)i);
    }
    case SQLITE_FLOAT:
        return Variant(sqlite3_value_double(v));
    default:
        return Variant(argText(v));
    }
}

// SQLite's C code calls this function, and an exception must not unwind through it. The catch
// blocks therefore turn what the routine throws into the statement's error.
void fnRegistryScalar(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    const auto *b = static_cast<const ScalarBinding *>(sqlite3_user_data(ctx));
    try {
        // The functions are registered for any number of arguments, so SQLite does not check the
        // count; argc is passed for checking before the routine reads its list.
        ProcedureRegistry::CheckArgs(*b->entry, argc);
        QList<Variant> args;
        for (int i = 0; i < argc; ++i) args.append(valueToVariant(argv[i]));
        const Variant r = b->entry->scalar(*b->db, args);
        // Null and Empty both become SQL NULL, a bool goes out as 0 or 1 and a date as stored
        // text. An array has no SQL form and fails the statement.
        if (r.IsNull() || r.IsEmpty())
            sqlite3_result_null(ctx);
        else if (r.IsBool())
            sqlite3_result_int(ctx, r.BoolValue() ? 1 : 0);
        else if (r.IsOrdinal())
            sqlite3_result_int64(ctx, r.ToInt64());
        else if (r.IsFloat())
            sqlite3_result_double(ctx, r.ToDouble());
        else if (r.IsDate())
            resultText(ctx, SqlDateTimeText(r.ToDateTime()));
        else if (r.IsArray())
            resultError(ctx, QStringLiteral("%1 returned an array").arg(b->entry->name));
        else
            resultText(ctx, r.ToString());
    } catch (const ESqlDialectError &e) {
        resultError(ctx, e.Message());
    } catch (const ESqlError &e) {
        resultError(ctx, e.Message());
    } catch (const std::exception &e) {
        resultError(ctx, QString::fromUtf8(e.what()));
    }
}

int collateNoCase(void *, int n1, const void *p1, int n2, const void *p2)
{
    // UTF-8, the database's encoding: SQLite prefers the collation of its own encoding, so this one replaces the
    // built-in ASCII-only NOCASE. ASCII is compared in place, as SqlNoCaseCompare compares it (trailing blanks
    // dropped, letters folded to lower case, a shorter text first); from the first byte outside ASCII on (a
    // character such as the Kelvin sign folds to an ASCII letter) the texts are decoded and compared whole.
    const auto *a = static_cast<const unsigned char *>(p1);
    const auto *b = static_cast<const unsigned char *>(p2);
    // The texts come with byte counts and need not end in a zero byte, so the loops go by these
    // lengths.
    int m1 = n1, m2 = n2;
    while (m1 > 0 && a[m1 - 1] == ' ') --m1;
    while (m2 > 0 && b[m2 - 1] == ' ') --m2;
    const int common = std::min(m1, m2);
    const auto lower = [](unsigned char c) { return c >= 'A' && c <= 'Z' ? static_cast<unsigned char>(c + 32) : c; };
    for (int i = 0; i < common; ++i) {
        const unsigned char x = a[i], y = b[i];
        // The OR has its top bit set when either byte has. The original texts are passed whole,
        // since SqlNoCaseCompare trims and folds them itself.
        if ((x | y) >= 0x80)
            return SqlNoCaseCompare(QString::fromUtf8(static_cast<const char *>(p1), n1),
                                    QString::fromUtf8(static_cast<const char *>(p2), n2));
        if (x == y) continue;
        const unsigned char lx = lower(x), ly = lower(y);
        if (lx != ly) return lx < ly ? -1 : 1;
    }
    // Here the shorter text is the start of the other: 'ab' sorts before 'abc', and 'ab  ' equals
    // 'AB'.
    return m1 == m2 ? 0 : m1 < m2 ? -1 : 1;
}

// Reads the connection's latest error text, so it has to follow directly on the call whose rc it
// tests.
void check(Database &db, int rc, const char *what)
{
    if (rc != SQLITE_OK)
        throw ESqlError(QStringLiteral("Cannot register %1: %2")
                            .arg(QString::fromLatin1(what), QString::fromUtf8(sqlite3_errmsg(db.Handle()))));
}

}   // namespace

// Needs an open handle and a filled procedure registry: the entries are read once here, so a
// scalar function added later is unknown to SQL on this connection. The first failure throws
// ESqlError, and what was registered before it stays.
void RegisterSqlFunctions(Database &db)
{
    sqlite3 *h = db.Handle();
    // SQLITE_DETERMINISTIC lets SQLite reuse an answer for equal arguments and accept the function
    // in an index. getdate and newid go without it, or one value could serve a whole statement.
    const int utf8 = SQLITE_UTF8 | SQLITE_DETERMINISTIC;
    // Indexes with this collation are stored in its order, so a change to what collateNoCase
    // returns calls for rebuilding them.
    check(db, sqlite3_create_collation_v2(h, "NOCASE", SQLITE_UTF8, nullptr, collateNoCase, nullptr), "NOCASE");
    // One row per name and argument count, which is why like and charindex appear twice; an nArg
    // of -1 takes any number.
    struct Fn {
        const char *name;
        int nArg;
        void (*fn)(sqlite3_context *, int, sqlite3_value **);
        bool deterministic;
    };
    const Fn fns[] = {
        {"like", 2, fnLike, true},
        {"like", 3, fnLike, true},
        {"upper", 1, fnUpper, true},
        {"lower", 1, fnLower, true},
        {"getdate", 0, fnGetDate, false},
        {"sysdatetime", 0, fnGetDate, false},
        {"newid", 0, fnNewId, false},
        {"len", 1, fnLen, true},
        {"sqlserver_left", 2, fnLeft, true},
        {"sqlserver_right", 2, fnRight, true},
        {"charindex", 2, fnCharIndex, true},
        {"charindex", 3, fnCharIndex, true},
        {"concat", -1, fnConcat, true},
        {"year", 1, fnYear, true},
        {"month", 1, fnMonth, true},
        {"day", 1, fnDay, true},
        {"dateadd", 3, fnDateAdd, true},
        {"datediff", 3, fnDateDiff, true},
        {"datepart", 2, fnDatePart, true},
        {"datename", 2, fnDateName, true},
        {"sqlserver_convert", 2, fnConvert, true},
        {"sqlserver_convert", 3, fnConvert, true},
        {"instr", 2, fnInstr, true},
        {"replace", 3, fnReplace, true},
        {"glob", 2, fnGlob, true},
        {"trim", 2, fnTrim, true},
        {"ltrim", 2, fnLtrim, true},
        {"rtrim", 2, fnRtrim, true},
        {"printf", -1, fnPrintf, true},
        {"format", -1, fnPrintf, true},
    };
    for (const Fn &f : fns)
        check(db,
              sqlite3_create_function_v2(h, f.name, f.nArg, f.deterministic ? utf8 : SQLITE_UTF8, nullptr, f.fn,
                                         nullptr, nullptr, nullptr),
              f.name);
    // Registered apart from the table because it needs &db as its user data, where the table's
    // functions get nullptr.
    check(db, sqlite3_create_function_v2(h, "db_name", 0, SQLITE_UTF8, &db, fnDbName, nullptr, nullptr, nullptr),
          "db_name");
    RegisterSubDetailAggregate(db);

    for (const SqlRoutineEntry *e : db.Procedures().Entries()) {
        if (e->kind != SqlRoutineKind::ScalarFunction) continue;
        // SQLite owns the binding once it is passed on. The deleter runs when the function is
        // replaced or the connection closes, and also when the registration fails, so check may
        // throw without deleting it.
        auto *binding = new ScalarBinding{&db, e};
        const QByteArray name = e->name.toUtf8();
        check(db,
              sqlite3_create_function_v2(h, name.constData(), -1, SQLITE_UTF8, binding, fnRegistryScalar, nullptr,
                                         nullptr, [](void *p) { delete static_cast<ScalarBinding *>(p); }),
              name.constData());
    }
}
