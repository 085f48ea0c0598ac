#include "appserver/db/Database.h"
#include "appserver/db/PackageData.h"
#include "appserver/db/ProcedureRegistry.h"
#include "appserver/dialect/SqlDateText.h"
#include "appserver/dialect/SqlDialect.h"
#include "appserver/db/SqlFunctions.h"
#include "appserver/db/SqlMemory.h"
#include "appserver/db/WriteGuard.h"

#include <QtCore/QCryptographicHash>
#include <QtCore/QDateTime>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QHash>
#include <QtCore/QRegularExpression>
#include <QtCore/QSet>

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <functional>
#include <list>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>

#ifndef CORVAN_APPSERVER_SQL_DIR
#define CORVAN_APPSERVER_SQL_DIR ""
#endif

ESqlError::ESqlError(const QString &msg) : std::runtime_error(msg.toStdString()), m_msg(msg) {}

namespace {

// Strict UTF-8 (RFC 3629: no overlong forms, no surrogates, nothing above U+10FFFF), as CBOR readers check texts.
bool validUtf8(const char *text, qsizetype n)
{
    const auto *p = reinterpret_cast<const uchar *>(text);
    const uchar *end = p + n;
    while (p < end) {
        // Eight ASCII bytes at a time.
        while (end - p >= 8) {
            quint64 w;
            std::memcpy(&w, p, 8);
            if (w & 0x8080808080808080ull) break;
            p += 8;
        }
        if (p == end) break;
        const uchar c = *p;
        if (c < 0x80) {
            ++p;
            continue;
        }
        int more;
        uchar lo = 0x80, hi = 0xBF;   // the range of the second byte
        if (c >= 0xC2 && c <= 0xDF)
            more = 1;
        else if (c >= 0xE0 && c <= 0xEF) {
            more = 2;
            if (c == 0xE0)
                lo = 0xA0;   // overlong
            else if (c == 0xED)
                hi = 0x9F;   // surrogates
        } else if (c >= 0xF0 && c <= 0xF4) {
            more = 3;
            if (c == 0xF0)
                lo = 0x90;   // overlong
            else if (c == 0xF4)
                hi = 0x8F;   // above U+10FFFF
        } else {
            return false;
        }
        if (end - p <= more || p[1] < lo || p[1] > hi) return false;
        for (int i = 2; i <= more; ++i)
            if ((p[i] & 0xC0) != 0x80) return false;
        p += more + 1;
    }
    return true;
}

// SQLite takes its configuration (memory statistics off, the allocator that counts each connection's memory) only
// before it initialises, before the first connection opens: hence at load time.
[[maybe_unused]] const bool sqliteConfigured = (SqlConfigureLibrary(), true);

}   // namespace

int SqlResult::columnIndex(const QString &name) const
{
    for (int i = 0; i < columns.size(); ++i)
        if (columns[i].name.compare(name, Qt::CaseInsensitive) == 0) return i;
    return -1;
}

namespace {

const int kCacheSize = 128;

QString sqliteMessage(sqlite3 *db)
{
    return QString::fromUtf8(sqlite3_errmsg(db));
}

// The server's wording for a few SQLite messages whose cause is a construct the dialect leaves to SQLite.
QString clearMessage(const QString &msg)
{
    if (msg.startsWith(QLatin1String("no such function: ")))
        return QStringLiteral("Unsupported SQL function: %1").arg(msg.mid(18));
    return msg;
}

Variant columnValue(sqlite3_stmt *st, int i, const QString &declType)
{
    switch (sqlite3_column_type(st, i)) {
    case SQLITE_NULL:
        return Variant::Null();
    case SQLITE_INTEGER: {
        const qint64 v = sqlite3_column_int64(st, i);
        if (declType.contains(QLatin1String("BIT")) || declType.contains(QLatin1String("BOOL"))) return Variant(v != 0);
        if (declType.contains(QLatin1String("MONEY"))) return Variant(Currency::fromRaw(v * 10000));
        if (v >= INT32_MIN && v <= INT32_MAX) return Variant(int(v));
        return Variant((long long)v);
    }
    case SQLITE_FLOAT: {
        const double v = sqlite3_column_double(st, i);
        if (declType.contains(QLatin1String("MONEY"))) return Variant(Currency::fromDouble(v));
        return Variant(v);
    }
    case SQLITE_TEXT: {
        // A text in a BLOB column reads as its UTF-8 bytes, one character a byte, as its blobs do.
        if (declType.contains(QLatin1String("BLOB")))
            return Variant(QString::fromLatin1(reinterpret_cast<const char *>(sqlite3_column_text(st, i)),
                                               sqlite3_column_bytes(st, i)));
        const auto *p = static_cast<const QChar *>(sqlite3_column_text16(st, i));
        const int bytes = sqlite3_column_bytes16(st, i);
        QString s(p, bytes / 2);
        if (declType.contains(QLatin1String("DATE")) || declType == QLatin1String("TIME")) {
            TDateTime dt;
            if (SqlParseDateTime(s, dt)) return Variant(dt);
        }
        return Variant(std::move(s));
    }
    default: {
        const auto *p = static_cast<const char *>(sqlite3_column_blob(st, i));
        return Variant(QString::fromLatin1(p, sqlite3_column_bytes(st, i)));
    }
    }
}

void bindValue(sqlite3 *db, sqlite3_stmt *st, int idx, const Variant &v, const QString &paramName)
{
    int rc = SQLITE_OK;
    if (v.IsNull() || v.IsEmpty())
        rc = sqlite3_bind_null(st, idx);
    else if (v.IsArray())
        throw ESqlError(
            QStringLiteral("The value of parameter %1 is an array; an SQL parameter takes one value").arg(paramName));
    else if (v.IsBool())
        rc = sqlite3_bind_int(st, idx, v.BoolValue() ? 1 : 0);
    else if (v.IsOrdinal())
        rc = sqlite3_bind_int64(st, idx, v.ToInt64());
    else if (v.IsFloat())
        rc = sqlite3_bind_double(st, idx, v.ToDouble());
    else if (v.IsDate()) {
        const QString s = SqlDateTimeText(v.ToDateTime());
        rc = sqlite3_bind_text16(st, idx, s.utf16(), int(s.size() * 2), SQLITE_TRANSIENT);
    } else {
        const QString s = v.ToString();
        rc = sqlite3_bind_text16(st, idx, s.utf16(), int(s.size() * 2), SQLITE_TRANSIENT);
    }
    if (rc != SQLITE_OK) throw ESqlError(sqliteMessage(db));
}

// A text bound as bytes: one character a byte; a text with a character above 255 is no such text and binds as its
// UTF-8.
void bindBytes(sqlite3 *db, sqlite3_stmt *st, int idx, const QString &s)
{
    bool latin = true;
    for (QChar ch : s) latin = latin && ch.unicode() <= 0xFF;
    const QByteArray b = latin ? s.toLatin1() : s.toUtf8();
    if (sqlite3_bind_blob64(st, idx, b.constData(), sqlite3_uint64(b.size()), SQLITE_TRANSIENT) != SQLITE_OK)
        throw ESqlError(sqliteMessage(db));
}

// A parameter's name as it is looked up: without its prefix character, case folded.
QString parameterKey(QStringView name)
{
    if (name.startsWith(u':') || name.startsWith(u'@') || name.startsWith(u'$') || name.startsWith(u'?'))
        name = name.mid(1);
    return name.toString().toCaseFolded();
}

void bindAll(sqlite3 *db, sqlite3_stmt *st, const SqlParams &params)
{
    const int count = sqlite3_bind_parameter_count(st);
    // The named values by name, made once: binding costs one look-up per parameter, whatever their number.
    QHash<QString, const Variant *> byName;
    bool indexed = false;
    for (int idx = 1; idx <= count; ++idx) {
        const char *rawName = sqlite3_bind_parameter_name(st, idx);
        const QString pname = rawName ? QString::fromUtf8(rawName) : QStringLiteral("?");
        if (!rawName || rawName[0] == '?') {
            if (idx - 1 >= params.positional.size())
                throw ESqlError(QStringLiteral("No value for parameter %1 (number %2)").arg(pname).arg(idx));
            const Variant &v = params.positional[idx - 1];
            if (params.bytes.contains(idx - 1) && v.IsStr())
                bindBytes(db, st, idx, v.StrRef());
            else
                bindValue(db, st, idx, v, pname);
            continue;
        }
        if (!indexed) {
            byName.reserve(params.named.size());
            for (const auto &nv : params.named) {
                const QString key = parameterKey(nv.first);
                if (!byName.contains(key))   // the first value of a name is the one bound
                    byName.insert(key, &nv.second);
            }
            indexed = true;
        }
        const Variant *value = byName.value(parameterKey(pname));
        if (!value) throw ESqlError(QStringLiteral("No value for parameter %1").arg(pname));
        bindValue(db, st, idx, *value, pname);
    }
}

// The values a statement runs with: the caller's, and the batch's variables it reads. A variable may not take the
// name of a value the caller binds (a filter's, the session's): the server's value is never replaced.
SqlParams withVariables(const SqlPlanStatement &st, const SqlParams &params)
{
    if (st.variables.isEmpty()) return params;
    SqlParams out = params;
    for (const auto &v : st.variables) {
        const QString key = parameterKey(v.first);
        for (const auto &nv : params.named)
            if (parameterKey(nv.first) == key)
                throw ESqlError(
                    QStringLiteral("Refused: the variable %1 has the name of a value the server binds").arg(v.first));
        out.named.append(v);
    }
    return out;
}

// The arguments of a table-function call, its bound parameters replaced by their values.
QList<Variant> callArguments(const SqlTableFunctionCall &call, const SqlParams &params)
{
    QList<Variant> args = call.args;
    for (qsizetype i = 0; i < args.size() && i < call.argParams.size(); ++i) {
        const QString &pname = call.argParams[i];
        if (pname.isEmpty()) continue;
        const QString bare = pname.mid(1);
        const Variant *value = nullptr;
        for (const auto &nv : params.named) {
            QString n = nv.first;
            if (n.startsWith(u':') || n.startsWith(u'@') || n.startsWith(u'$')) n = n.mid(1);
            if (n.compare(bare, Qt::CaseInsensitive) == 0) {
                value = &nv.second;
                break;
            }
        }
        if (!value) throw ESqlError(QStringLiteral("No value for parameter %1 of %2").arg(pname, call.name));
        args[i] = *value;
    }
    return args;
}

// The items of the outermost select list of a SQLite statement (the first SELECT at the top level, after any
// WITH clause), as written; empty when the text is not read so far (a SELECT * or no SELECT).
QStringList selectListItems(const QString &sql)
{
    QStringList items;
    int depth = 0, start = -1;
    const qsizetype n = sql.size();
    auto word = [&](qsizetype i, QLatin1String w) {
        if (i + w.size() > n || QStringView(sql).mid(i, w.size()).compare(w, Qt::CaseInsensitive) != 0) return false;
        const auto boundary = [&](qsizetype j) {
            return j < 0 || j >= n || !(sql[j].isLetterOrNumber() || sql[j] == u'_');
        };
        return boundary(i - 1) && boundary(i + w.size());
    };
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = sql[i];
        if (c == u'\'' || c == u'"' || c == u'[' || c == u'`') {
            const QChar close = c == u'[' ? QChar(u']') : c;
            for (++i; i < n && sql[i] != close; ++i) {}
            continue;
        }
        if (c == u'-' && i + 1 < n && sql[i + 1] == u'-') {
            while (i < n && sql[i] != u'\n') ++i;
            continue;
        }
        if (c == u'(') ++depth;
        if (c == u')') --depth;
        if (depth != 0) continue;
        if (start < 0) {
            if (word(i, QLatin1String("SELECT"))) {
                i += 6;
                while (i < n && sql[i].isSpace()) ++i;
                if (word(i, QLatin1String("DISTINCT")))
                    i += 8;
                else if (word(i, QLatin1String("ALL")))
                    i += 3;
                start = int(i);
                --i;
            }
            continue;
        }
        const bool end = word(i, QLatin1String("FROM")) || word(i, QLatin1String("UNION")) ||
            word(i, QLatin1String("WHERE")) || word(i, QLatin1String("ORDER")) || word(i, QLatin1String("LIMIT")) ||
            word(i, QLatin1String("GROUP")) || word(i, QLatin1String("EXCEPT")) || word(i, QLatin1String("INTERSECT"));
        if (c == u',' || end) {
            items << sql.mid(start, i - start).trimmed();
            start = int(i + 1);
            if (end) return items;
        }
    }
    if (start >= 0) items << sql.mid(start).trimmed();
    return items;
}

// The type a select-list item states for itself: the target of a CAST or CONVERT (translated into
// sqlserver_convert('type', ...)) or of SQLite's own CAST(x AS type) that makes the whole item, and INTEGER for a
// COUNT; empty otherwise. SQLite declares no type for an expression, and the first row's value cannot stand for
// it (a sum of decimals whose first value is whole would read as an integer).
QString statedType(const QString &item)
{
    static const QRegularExpression call(QStringLiteral("^(sqlserver_convert|cast|count)\\s*\\("),
                                         QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = call.match(item);
    if (!m.hasMatch()) return QString();
    // The call's closing bracket; after it only an alias may follow.
    int depth = 0;
    qsizetype close = -1;
    for (qsizetype i = m.capturedEnd() - 1; i < item.size() && close < 0; ++i) {
        const QChar c = item[i];
        if (c == u'\'') {
            for (++i; i < item.size() && item[i] != u'\''; ++i) {}
        } else if (c == u'(') {
            ++depth;
        } else if (c == u')' && --depth == 0) {
            close = i;
        }
    }
    static const QRegularExpression alias(QStringLiteral("^\\s*((AS\\s+)?(\\w+|\"[^\"]*\"|\\[[^\\]]*\\]))?\\s*$"),
                                          QRegularExpression::CaseInsensitiveOption);
    if (close < 0 || !alias.match(QStringView(item).mid(close + 1)).hasMatch()) return QString();
    const QString fn = m.captured(1).toLower();
    if (fn == QLatin1String("count")) return QStringLiteral("INTEGER");
    const QString inner = item.mid(m.capturedEnd(), close - m.capturedEnd());
    static const QRegularExpression converted(QStringLiteral("^\\s*'([^']+)'\\s*,"));
    static const QRegularExpression cast(QStringLiteral("\\sAS\\s+([A-Za-z_][\\w ]*(\\([\\d\\s,]*\\))?)\\s*$"),
                                         QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch t = fn == QLatin1String("cast") ? cast.match(inner) : converted.match(inner);
    return t.hasMatch() ? t.captured(1).trimmed().toUpper() : QString();
}

QList<SqlColumn> columnsOf(sqlite3_stmt *st)
{
    QList<SqlColumn> cols;
    const int ncol = sqlite3_column_count(st);
    QStringList items;
    for (int c = 0; c < ncol && items.isEmpty(); ++c)
        if (!sqlite3_column_decltype(st, c)) items = selectListItems(QString::fromUtf8(sqlite3_sql(st)));
    if (items.size() != ncol) items.clear();
    for (int c = 0; c < ncol; ++c) {
        SqlColumn col;
        col.name = QString::fromUtf8(sqlite3_column_name(st, c));
        const char *dt = sqlite3_column_decltype(st, c);
        col.declType = dt ? QString::fromUtf8(dt).toUpper() : items.isEmpty() ? QString() : statedType(items[c]);
        const char *tn = sqlite3_column_table_name(st, c);
        const char *on = sqlite3_column_origin_name(st, c);
        col.table = tn ? QString::fromUtf8(tn) : QString();
        col.origin = on ? QString::fromUtf8(on) : QString();
        cols.append(col);
    }
    return cols;
}

}   // namespace

struct Database::Impl {
    sqlite3 *db = nullptr;
    QString path;
    QString name;
    std::shared_ptr<const ProcedureRegistry> registry = ProcedureRegistry::StandardShared();
    int savepointDepth = 0;
    bool explicitTransaction = false;
    SqlGuardPolicy guard;
    int relaxDepth = 0;
    int routineDepth = 0;   // registered routines running (the server's rights)
    // The registered routines running, innermost last, and whether each has checked who calls it.
    struct RoutineFrame {
        QString name;
        bool checked = false;
    };
    QList<RoutineFrame> routineFrames;
    bool routineChecked() const
    {
        for (const RoutineFrame &f : routineFrames)
            if (f.checked) return true;
        return false;
    }
    bool returning = false;   // the statement being prepared has RETURNING
    bool replacing = false;   // ... or REPLACE as its conflict resolution (it deletes the rows it conflicts with)
    int freeSqlDepth = 0;     // the client's own SQL runs (Run: RequestValue's and ExecuteSQLScript's texts)
    QString refusal;          // what the authorizer refused last
    QHash<QString, QStringList> insertColumns;   // the columns the statement being prepared inserts, by table
    QSet<QString> unlocked;                      // secret columns the statements prepared now read (SqlSecretUnlock)
    QString unlockKey;                           // their names, sorted: part of the cache key

    // The bounds of the connection's work (SqlWorkLimits) and their state.
    SqlWorkLimits limits;
    SqlMemoryAccount *account = SqlAcquireMemoryAccount();
    int defaultSqlLength = 0, defaultValueLength = 0;   // SQLite's own limits, restored when a bound is lifted
    std::function<bool()> stopCheck;
    std::function<QString(const QString &)> lockHolder;
    QString stopWhy;
    int workDepth = 0;                                // > 0 while the connection works for a caller
    std::chrono::steady_clock::time_point deadline;   // of the statement running now
    std::chrono::steady_clock::time_point nextStopCheck;
    QString stopReason;   // why the progress handler stopped the statement
    // The write lock: since when this connection holds it (sampled after statements and while they run).
    bool writing = false;
    std::chrono::steady_clock::time_point writeSince;
    std::chrono::steady_clock::time_point waitSince;   // of the current wait for a lock

    ~Impl() { SqlReleaseMemoryAccount(account); }

    // Connections waiting for a file's lock, per file: when one last asked (steady clock, ms).
    static std::mutex &waitMu()
    {
        static std::mutex mu;
        return mu;
    }
    static std::unordered_map<std::string, qint64> &waits()
    {
        static std::unordered_map<std::string, qint64> w;
        return w;
    }
    static qint64 nowMs()
    {
        return std::chrono::duration_cast<std::chrono::milliseconds>(
                   std::chrono::steady_clock::now().time_since_epoch())
            .count();
    }
    // SQLite's busy handler: notes the wait for the holder to see, and waits up to lockWaitSeconds.
    int busy(int count)
    {
        const auto now = std::chrono::steady_clock::now();
        if (count == 0) waitSince = now;
        {
            std::lock_guard lock(waitMu());
            waits()[path.toStdString()] = nowMs();
        }
        const double limit = limits.lockWaitSeconds > 0 ? limits.lockWaitSeconds : 5.0;
        if (now - waitSince > std::chrono::duration<double>(limit)) return 0;
        if (workDepth > 0 && overBudget()) return 0;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return 1;
    }
    void sampleWriteLock()
    {
        const bool holds = db && sqlite3_txn_state(db, nullptr) == SQLITE_TXN_WRITE;
        if (holds && !writing) writeSince = std::chrono::steady_clock::now();
        writing = holds;
    }
    // Seconds the write lock has been held while another connection to the file waits; 0 when it need not give way.
    double overdueWriteLock()
    {
        sampleWriteLock();
        if (!writing || limits.writeLockSeconds <= 0 || path.isEmpty()) return 0;
        const double held = std::chrono::duration<double>(std::chrono::steady_clock::now() - writeSince).count();
        if (held < limits.writeLockSeconds) return 0;
        qint64 waited = 0;
        {
            std::lock_guard lock(waitMu());
            auto it = waits().find(path.toStdString());
            waited = it == waits().end() ? 0 : it->second;
        }
        return waited > 0 && nowMs() - waited < 300 ? held : 0;
    }

    bool enforced() const { return guard.active && relaxDepth == 0; }
    // The server's own wording of a failure caused by a bound or a refusal; empty for other failures.
    QString boundFailure() const
    {
        // A refusal of the authorizer at prepare time comes as SQLITE_AUTH or as "not authorized ..." (functions).
        if (!refusal.isEmpty() &&
            (sqlite3_errcode(db) == SQLITE_AUTH || qstrncmp(sqlite3_errmsg(db), "not authorized", 14) == 0))
            return QStringLiteral("Refused: ") + refusal;
        switch (sqlite3_errcode(db)) {
        case SQLITE_AUTH:
            return QString();
        case SQLITE_INTERRUPT:
            return stopReason;
        case SQLITE_NOMEM:
            if (account->exceeded.load())
                return QStringLiteral(
                           "Refused: the statement needs more than %1 MiB of the server's memory (its limit per "
                           "connection); read fewer or smaller rows")
                    .arg(limits.memoryBytes / (1024 * 1024));
            return QString();
        case SQLITE_TOOBIG:
            return QStringLiteral(
                       "Refused: %1 (the server takes statements of at most %2 bytes and texts or blobs of at most "
                       "%3 bytes)")
                .arg(sqliteMessage(db))
                .arg(sqlite3_limit(db, SQLITE_LIMIT_SQL_LENGTH, -1))
                .arg(sqlite3_limit(db, SQLITE_LIMIT_LENGTH, -1));
        default:
            return QString();
        }
    }
    // The message of the last failure: the bound or the authorizer's reason when one stopped it, else SQLite's own.
    QString failure() const
    {
        const QString bound = boundFailure();
        return bound.isEmpty() ? clearMessage(sqliteMessage(db)) : bound;
    }

    // Called by SQLite every few hundred steps of a statement: true stops it.
    bool overBudget()
    {
        if (workDepth == 0) return false;
        const auto now = std::chrono::steady_clock::now();
        if (limits.statementSeconds > 0 && now > deadline) {
            stopReason = QStringLiteral("Refused: the statement ran longer than %1 s (the server's limit for one "
                                        "statement); narrow what it reads")
                             .arg(limits.statementSeconds);
            return true;
        }
        if (now >= nextStopCheck) {
            nextStopCheck = now + std::chrono::milliseconds(50);
            if (stopCheck && stopCheck()) {
                stopReason = stopWhy;
                return true;
            }
            if (const double held = overdueWriteLock(); held > 0) {
                stopReason = QStringLiteral("Refused: the session held the write lock %1 s while another session "
                                            "waited for it (the longest one session may keep others waiting is %2 "
                                            "s); the statement was stopped")
                                 .arg(held, 0, 'f', 1)
                                 .arg(limits.writeLockSeconds);
                return true;
            }
        }
        return false;
    }

    // The connection works for a caller while one lives (nests): the statement clock runs from the outermost, and
    // SQLite's allocations count to the connection.
    struct Work {
        Impl *d;
        SqlMemoryScope memory;
        explicit Work(Impl *impl) : d(impl), memory(impl ? impl->account : nullptr)
        {
            if (d && d->workDepth++ == 0) {
                const auto now = std::chrono::steady_clock::now();
                d->deadline = now + std::chrono::microseconds(qint64(d->limits.statementSeconds * 1e6));
                d->nextStopCheck = now;
                d->stopReason.clear();
                d->account->exceeded = false;
            }
        }
        ~Work()
        {
            if (d && --d->workDepth == 0) d->sampleWriteLock();
        }
        Work(const Work &) = delete;
        Work &operator=(const Work &) = delete;
    };

    void applyLimits()
    {
        account->limit = limits.memoryBytes;
        if (!db) return;
        sqlite3_limit(db, SQLITE_LIMIT_SQL_LENGTH, limits.maxSqlLength > 0 ? limits.maxSqlLength : defaultSqlLength);
        sqlite3_limit(db, SQLITE_LIMIT_LENGTH, limits.maxValueLength > 0 ? limits.maxValueLength : defaultValueLength);
    }
    // Statements are cached per guard state: the authorizer decides when a statement is prepared.
    QString cacheKey(const QString &text) const
    {
        return (enforced() ? (routineDepth > 0 ? (routineChecked() ? QStringLiteral("S ") : QStringLiteral("U "))
                                               : (freeSqlDepth > 0 ? QStringLiteral("F ") : QStringLiteral("G ")))
                           : QStringLiteral("R ")) +
            (unlockKey.isEmpty() ? QString() : QStringLiteral("U[") + unlockKey + QStringLiteral("] ")) + text;
    }
    // Before a statement is prepared: the authorizer's state for it.
    void beforePrepare(const QString &text)
    {
        refusal.clear();
        insertColumns.clear();
        if (enforced() && !guard.readOnlyColumns.isEmpty() &&
            text.contains(QLatin1String("insert"), Qt::CaseInsensitive))
            insertColumns = SqlInsertColumns(text);
        returning = enforced() && SqlHasReturning(text);
        replacing = enforced() && SqlHasReplace(text);
    }

    struct Cached {
        sqlite3_stmt *stmt = nullptr;
        bool busy = false;
        std::list<QString>::iterator lru;
    };
    std::unordered_map<QString, Cached> cache;   // node-based: entries stay put while nested queries add more
    std::vector<SqlCursor *> cursors;            // streaming cursors of this connection
    std::list<QString> lru;                      // most recent first

    void clearCache()
    {
        for (auto &c : cache) sqlite3_finalize(c.second.stmt);
        cache.clear();
        lru.clear();
    }

    void exec(const char *sql)
    {
        Work work(this);
        char *err = nullptr;
        refusal.clear();
        returning = false;
        if (sqlite3_exec(db, sql, nullptr, nullptr, &err) != SQLITE_OK) {
            QString msg = QString::fromUtf8(err ? err : "unknown error");
            sqlite3_free(err);
            const QString bound = boundFailure();
            throw ESqlError(bound.isEmpty() ? msg : bound);
        }
    }
};

// ---- the guard ---------------------------------------------------------------------------------------------------

namespace {

bool sameName(const char *a, const char *b)
{
    return a && b && sqlite3_stricmp(a, b) == 0;
}

// Ids as the NOCASE collation compares them: without regard to case, trailing blanks ignored.
bool sameId(const QString &a, const QString &b)
{
    return SqlNoCaseCompare(a, b) == 0;
}

bool isSessionIdColumn(const char *column)
{
    return sameName(column, "Session_Id") || sameName(column, "SessionId");
}

// PRAGMAs that only read: with their argument (a table or index name, or a row limit) ...
bool isReadingPragmaWithArgument(const char *name)
{
    static const char *const names[] = {"table_info",        "table_xinfo",     "index_list",
                                        "index_info",        "index_xinfo",     "foreign_key_list",
                                        "foreign_key_check", "integrity_check", "quick_check"};
    for (const char *n : names)
        if (sameName(name, n)) return true;
    return false;
}

// ... and settings read without a value (with one they would change the database or the connection).
bool isReadingPragma(const char *name)
{
    static const char *const names[] = {
        "application_id", "auto_vacuum",   "busy_timeout", "cache_size",   "collation_list", "compile_options",
        "data_version",   "database_list", "encoding",     "foreign_keys", "freelist_count", "function_list",
        "journal_mode",   "module_list",   "page_count",   "page_size",    "pragma_list",    "recursive_triggers",
        "schema_version", "synchronous",   "table_list",   "temp_store",   "user_version"};
    for (const char *n : names)
        if (sameName(name, n)) return true;
    return isReadingPragmaWithArgument(name);
}

const char *schemaActionName(int action)
{
    switch (action) {
    case SQLITE_CREATE_INDEX:
    case SQLITE_CREATE_TEMP_INDEX:
        return "CREATE INDEX";
    case SQLITE_CREATE_TABLE:
    case SQLITE_CREATE_TEMP_TABLE:
        return "CREATE TABLE";
    case SQLITE_CREATE_TRIGGER:
    case SQLITE_CREATE_TEMP_TRIGGER:
        return "CREATE TRIGGER";
    case SQLITE_CREATE_VIEW:
    case SQLITE_CREATE_TEMP_VIEW:
        return "CREATE VIEW";
    case SQLITE_CREATE_VTABLE:
        return "CREATE VIRTUAL TABLE";
    case SQLITE_DROP_INDEX:
    case SQLITE_DROP_TEMP_INDEX:
        return "DROP INDEX";
    case SQLITE_DROP_TABLE:
    case SQLITE_DROP_TEMP_TABLE:
        return "DROP TABLE";
    case SQLITE_DROP_TRIGGER:
    case SQLITE_DROP_TEMP_TRIGGER:
        return "DROP TRIGGER";
    case SQLITE_DROP_VIEW:
    case SQLITE_DROP_TEMP_VIEW:
        return "DROP VIEW";
    case SQLITE_DROP_VTABLE:
        return "DROP VIRTUAL TABLE";
    case SQLITE_ALTER_TABLE:
        return "ALTER TABLE";
    case SQLITE_REINDEX:
        return "REINDEX";
    case SQLITE_ANALYZE:
        return "ANALYZE";
    default:
        return nullptr;
    }
}

}   // namespace

const QSet<QString> &Database::ProtectedTables()
{
    static const QSet<QString> s = {QStringLiteral("N_USERS"),          QStringLiteral("R_USERBUSINESSGROUPS"),
                                    QStringLiteral("N_USERRIGHTS"),     QStringLiteral("N_USERRIGHTSDETAIL"),
                                    QStringLiteral("N_USERRIGHTSUSER"), QStringLiteral("S_COLUMNRIGHTS"),
                                    QStringLiteral("S_FORMLIST"),       QStringLiteral("S_QUERYLIST"),
                                    QStringLiteral("S_FIELDLIST"),      QStringLiteral("S_TREEVIEW"),
                                    QStringLiteral("S_FORMTABLES"),     QStringLiteral("S_SERVEROPTIONS"),
                                    QStringLiteral("S_CONSTANTS"),      QStringLiteral("S_CAPTIONS"),
                                    QStringLiteral("N_LANGUAGE"),       QStringLiteral("S_QUILLASET"),
                                    QStringLiteral("S_SECRETCOLUMNS")};
    return s;
}

namespace {

int guardAuthorize(void *data, int action, const char *a, const char *b, const char *, const char *trigger)
{
    auto *d = static_cast<Database::Impl *>(data);
    auto refuse = [&](const QString &what) {
        d->refusal = what;
        return SQLITE_DENY;
    };
    if (action == SQLITE_ATTACH || action == SQLITE_DETACH)
        return refuse(QStringLiteral("ATTACH and DETACH are not allowed"));
    // Functions that reach native code: a tokenizer's address (read or set) and loading a library.
    if (action == SQLITE_FUNCTION && (sameName(b, "fts3_tokenizer") || sameName(b, "load_extension")))
        return refuse(
            QStringLiteral("the function %1 (no SQL reaches the server's native code)").arg(QString::fromUtf8(b)));
    if (!d->enforced()) return SQLITE_OK;
    const SqlGuardPolicy &g = d->guard;
    switch (action) {
    case SQLITE_READ:
        // The guard's own check of a new user's digest reads it and hands nothing out.
        if (sameName(a, "N_Users") && sameName(b, "LoginPass") && trigger &&
            QString::fromUtf8(trigger).startsWith(QLatin1String("corvan_guard_"), Qt::CaseInsensitive))
            return SQLITE_OK;
        if ((sameName(a, "N_Users") && sameName(b, "LoginPass")) || isSessionIdColumn(b) ||
            (!g.hiddenColumns.isEmpty() && a && b && [&] {
                const QString column = (QString::fromUtf8(a) + u'.' + QString::fromUtf8(b)).toUpper();
                // Unlocked only for the statement's own reads: a view or trigger reads every row.
                return g.hiddenColumns.contains(column) && (trigger || !d->unlocked.contains(column));
            }())) {
            // RETURNING hands out the column's value whatever the authorizer says: no NULL there, a refusal.
            if (d->returning)
                return refuse(QStringLiteral("reading %1.%2 in a statement with RETURNING (the column reads as NULL)")
                                  .arg(QString::fromUtf8(a ? a : ""), QString::fromUtf8(b ? b : "")));
            return SQLITE_IGNORE;
        }
        if (sameName(a, "sqlite_dbpage")) return refuse(QStringLiteral("reading the database pages (sqlite_dbpage)"));
        return SQLITE_OK;
    case SQLITE_PRAGMA:
        if (b ? isReadingPragmaWithArgument(a) : isReadingPragma(a)) return SQLITE_OK;
        return refuse(
            QStringLiteral("PRAGMA %1%2 (only PRAGMAs that read are allowed)")
                .arg(QString::fromUtf8(a ? a : ""), b ? QStringLiteral(" = ") + QString::fromUtf8(b) : QString()));
    case SQLITE_INSERT:
    case SQLITE_UPDATE:
    case SQLITE_DELETE: {
        const QString table = QString::fromUtf8(a ? a : "");
        // A virtual table's declaration (json_each, as long IN lists read it) is authorised as an UPDATE of the
        // schema table; SQLite itself (defensive mode, no writable_schema) never lets a statement write that table.
        if (action == SQLITE_UPDATE && (sameName(a, "sqlite_master") || sameName(a, "sqlite_temp_master")))
            return SQLITE_OK;
        if (table.startsWith(QLatin1String("sqlite_"), Qt::CaseInsensitive) && !g.schemaChanges)
            return refuse(QStringLiteral("writing the schema catalogue (%1)").arg(table));
        if (action == SQLITE_UPDATE && sameName(a, "N_Users") && sameName(b, "LoginPass"))
            return refuse(QStringLiteral("writing N_Users.LoginPass (passwords are changed with ChangePassword)"));
        // A routine writes only once it has checked who calls it (the rule of every writing routine).
        if (d->routineDepth > 0 && !trigger && !d->routineChecked())
            return refuse(QStringLiteral("writing %1 in %2, which has not checked who calls it (CheckRoutineCaller)")
                              .arg(table, d->routineFrames.isEmpty() ? QString() : d->routineFrames.last().name));
        const QString upper = table.toUpper();
        const SqlWriteKind kind = action == SQLITE_INSERT
            ? (d->replacing ? SqlWriteKind::Replace : SqlWriteKind::Insert)
            : action == SQLITE_UPDATE ? SqlWriteKind::Update
                                      : SqlWriteKind::Delete;
        // A column one screen's statements write: only that screen's edit right updates it (SqlColumnGrant).
        bool columnGranted = false;
        // The user's column rights hold inside the registry's routines too: a routine does not change for the user a
        // column the user may not change.
        if (action == SQLITE_UPDATE && b && trigger == nullptr &&
            g.readOnlyColumns.contains((table + u'.' + QString::fromUtf8(b)).toUpper()))
            return refuse(QStringLiteral("updating %1.%2 (the user's column rights make it read-only)")
                              .arg(table, QString::fromUtf8(b)));
        if (action == SQLITE_UPDATE && b && d->routineDepth == 0 && trigger == nullptr) {
            const QString column = QString::fromUtf8(b);
            const SqlColumnGrant grant = SqlColumnGrantOf(g, table, column);
            if (grant == SqlColumnGrant::Refused)
                return refuse(QStringLiteral("updating %1.%2 (it needs the edit right of the screen that writes that "
                                             "column)")
                                  .arg(table, column));
            columnGranted = grant == SqlColumnGrant::Granted;
        }
        // A new row takes no value in a column the user's column rights make read-only: the insert names its
        // columns and leaves those out.
        if (action == SQLITE_INSERT && trigger == nullptr && !g.readOnlyColumns.isEmpty()) {
            QStringList readOnly;
            for (const QString &c : g.readOnlyColumns)
                if (c.startsWith(upper + u'.')) readOnly << c.mid(upper.size() + 1);
            if (!readOnly.isEmpty()) {
                const auto named = d->insertColumns.constFind(upper);
                if (named == d->insertColumns.cend() || named->isEmpty())
                    return refuse(QStringLiteral("inserting into %1 without naming its columns (the user's column "
                                                 "rights make %2 read-only)")
                                      .arg(table, readOnly.join(QStringLiteral(", "))));
                for (const QString &c : *named)
                    if (readOnly.contains(c))
                        return refuse(QStringLiteral("inserting %1.%2 (the user's column rights make it read-only)")
                                          .arg(table, c));
            }
        }
        if (!columnGranted && Database::ProtectedTables().contains(upper) && !g.allCompanies &&
            !SqlMayWriteKind(g, upper, kind))
            return refuse(
                QStringLiteral("writing %1 (it needs the write right of the screen that edits it)").arg(table));
        const QString refusal = SqlWriteRefusal(g, table, kind, d->routineDepth > 0 && d->routineChecked(),
                                                trigger != nullptr, d->freeSqlDepth > 0, columnGranted);
        if (!refusal.isEmpty()) return refuse(refusal);
        return SQLITE_OK;
    }
    case SQLITE_TRANSACTION:
    case SQLITE_SAVEPOINT:
        // The server runs every batch as one unit and keeps the session's transaction itself.
        return refuse(QStringLiteral("%1 %2 (transaction statements inside a batch)")
                          .arg(QString::fromUtf8(a ? a : ""), QString::fromUtf8(b ? b : ""))
                          .trimmed());
    default:
        if (const char *schema = schemaActionName(action)) {
            // The guard's own row triggers are temporary triggers of the connection: no session drops, replaces or
            // adds to them, whatever its rights (a temporary trigger of its own would run with a trigger's rights).
            if (action == SQLITE_CREATE_TEMP_TRIGGER ||
                ((action == SQLITE_DROP_TRIGGER || action == SQLITE_DROP_TEMP_TRIGGER) && a &&
                 QString::fromUtf8(a).startsWith(QLatin1String("corvan_guard"), Qt::CaseInsensitive)))
                return refuse(QStringLiteral("%1 %2 (the guard's triggers are the server's; no session changes them)")
                                  .arg(QString::fromLatin1(schema), QString::fromUtf8(a ? a : "")));
            if (g.schemaChanges) return SQLITE_OK;
            return refuse(QStringLiteral("%1 %2 (schema changes need the right of the SQL script window)")
                              .arg(QString::fromLatin1(schema), QString::fromUtf8(a ? a : "")));
        }
        return SQLITE_OK;
    }
}

QString argText(sqlite3_value *v)
{
    if (sqlite3_value_type(v) == SQLITE_NULL) return QString();
    const auto *p = static_cast<const QChar *>(sqlite3_value_text16(v));
    return QString(p, sqlite3_value_bytes16(v) / 2);
}

// corvan_guard(check, table, value[, detail]), called by the row triggers: NULL, or the refusal as the error.
void fnGuard(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    auto *d = static_cast<Database::Impl *>(sqlite3_user_data(ctx));
    sqlite3_result_null(ctx);
    if (!d->enforced() || argc < 3) return;
    const SqlGuardPolicy &g = d->guard;
    const QString check = argText(argv[0]), table = argText(argv[1]), value = argText(argv[2]);
    const QString detail = argc > 3 ? argText(argv[3]) : QString();
    QString refusal;
    if (check == QLatin1String("company")) {
        if (!sameId(value, g.company) && !SqlAdministers(g, value))
            refusal = QStringLiteral("a row of company \"%1\" in %2 (the session works for company \"%3\")")
                          .arg(value, table, g.company);
    } else if (check == QLatin1String("user")) {
        if (!g.allCompanies && !sameId(value, g.user))
            refusal = QStringLiteral("a row of user \"%1\" in %2 (only the user's own rows may be written)")
                          .arg(value, table);
    } else if (check == QLatin1String("group")) {
        if (sqlite3_value_int(argv[2]) == 0)
            refusal =
                QStringLiteral("the business group \"%1\" does not exist in the company of the numbering series (%2)")
                    .arg(detail, table);
    } else if (check == QLatin1String("split")) {
        if (!(d->routineDepth > 0 && d->routineChecked()) && argc > 3)
            refusal = SqlRowSplitRefusal(g, table, value, sqlite3_value_int(argv[3]));
    } else if (check == QLatin1String("lock")) {
        // corvan_guard('lock', table, id, ...): the document ids of the row.
        for (int i = 2; i < argc && refusal.isEmpty() && d->lockHolder; ++i) {
            if (sqlite3_value_type(argv[i]) == SQLITE_NULL) continue;
            const QString id = argText(argv[i]).trimmed();
            const QString holder = id.isEmpty() ? QString() : d->lockHolder(id);
            if (!holder.isEmpty())
                refusal = QStringLiteral("a row of document %1 in %2, which user %3 is editing (its edit lock)")
                              .arg(id, table, holder);
        }
    } else if (check == QLatin1String("digest")) {
        if (sqlite3_value_int(argv[2]) == 0)
            refusal = QStringLiteral("writing N_Users.LoginPass (passwords are changed with ChangePassword)");
    } else {
        QList<QString> args;
        for (int i = 0; i < argc; ++i) args.append(argText(argv[i]));
        SqlExtraRowCheck(g, check, args, refusal);
    }
    if (!refusal.isEmpty()) {
        const QByteArray msg = (QStringLiteral("Refused: ") + refusal).toUtf8();
        sqlite3_result_error(ctx, msg.constData(), int(msg.size()));
    }
}

}   // namespace

namespace {

// The row triggers' script depends on the schema alone: it is made once per schema (the text of the main
// database's catalogue) and kept for the connections opened on it after, in this process.
struct GuardScripts {
    std::mutex lock;
    QHash<QByteArray, QByteArray> bySchema;
    QList<QByteArray> order;   // schemas, the oldest first
};
constexpr qsizetype kGuardScriptsKept = 16;

QByteArray guardScriptOf(Database &db);

GuardScripts &guardScripts()
{
    static GuardScripts scripts;
    return scripts;
}

// The main database's catalogue as one text: what the row triggers are made of (tables, columns, keys, references).
QByteArray schemaText(sqlite3 *db)
{
    sqlite3_stmt *st = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT type, name, tbl_name, sql FROM main.sqlite_master ORDER BY rowid", -1, &st,
                           nullptr) != SQLITE_OK)
        throw ESqlError(sqliteMessage(db));
    QByteArray out;
    int rc = SQLITE_ROW;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        for (int c = 0; c < 4; ++c) {
            out.append(reinterpret_cast<const char *>(sqlite3_column_text(st, c)), sqlite3_column_bytes(st, c));
            out.append('\x1f');
        }
        out.append('\x1e');
    }
    sqlite3_finalize(st);
    if (rc != SQLITE_DONE) throw ESqlError(sqliteMessage(db));
    return out;
}

}   // namespace

// The row rules: temporary triggers on the tables of this file (only this connection has them).
void Database::installGuard()
{
    // A double-quoted or bracketed name that no column has is an error, never a text ([x] = 'x' would match every
    // row): names stay names.
    sqlite3_db_config(d->db, SQLITE_DBCONFIG_DQS_DML, 0, nullptr);
    sqlite3_db_config(d->db, SQLITE_DBCONFIG_DQS_DDL, 0, nullptr);
    sqlite3_set_authorizer(d->db, guardAuthorize, d.get());
    if (sqlite3_create_function_v2(d->db, "corvan_guard", -1, SQLITE_UTF8 | SQLITE_INNOCUOUS, d.get(), fnGuard, nullptr,
                                   nullptr, nullptr) != SQLITE_OK)
        throw ESqlError(sqliteMessage(d->db));
    const QByteArray schema = schemaText(d->db);
    GuardScripts &kept = guardScripts();
    QByteArray script;
    bool known = false;
    {
        std::lock_guard<std::mutex> hold(kept.lock);
        const auto it = kept.bySchema.constFind(schema);
        if (it != kept.bySchema.cend()) {
            script = it.value();
            known = true;
        }
    }
    if (!known) {
        script = guardScriptOf(*this);
        std::lock_guard<std::mutex> hold(kept.lock);
        if (!kept.bySchema.contains(schema)) {
            if (kept.order.size() >= kGuardScriptsKept) kept.bySchema.remove(kept.order.takeFirst());
            kept.bySchema.insert(schema, script);
            kept.order.append(schema);
        }
    }
    if (!script.isEmpty()) d->exec(script.constData());
}

namespace {

// The script of the row triggers for the connection's schema, in one transaction ("" when no table needs one).
QByteArray guardScriptOf(Database &db)
{
    // Ordinary tables only: virtual tables and their shadow tables take no triggers.
    const SqlResult tables =
        db.Query(QStringLiteral("SELECT name FROM pragma_table_list WHERE schema = 'main' AND type = 'table' "
                                "AND substr(name, 1, 7) <> 'sqlite_'"));
    QSet<QString> present;
    for (const QList<Variant> &t : tables.rows) present.insert(VarToStr(t.first()).toUpper());
    const SqlColumnsOf columnsOf = [&](const QString &table) {
        QStringList out;
        for (const QList<Variant> &c :
             db.Query(QStringLiteral("SELECT name FROM pragma_table_info(?1)"), {Variant(table)}).rows)
            out << VarToStr(c.first()).toUpper();
        return out;
    };
    const SqlColumnsOf primaryKeyOf = [&](const QString &table) {
        QStringList out;
        for (const QList<Variant> &c :
             db.Query(QStringLiteral("SELECT name FROM pragma_table_info(?1) WHERE pk > 0 ORDER BY pk"),
                      {Variant(table)})
                 .rows)
            out << VarToStr(c.first());
        return out;
    };
    const SqlForeignKeysOf foreignKeysOf = [&](const QString &table) {
        QList<QStringList> out;
        for (const QList<Variant> &c :
             db.Query(QStringLiteral(
                          "SELECT id, \"table\", \"from\", \"to\" FROM pragma_foreign_key_list(?1) ORDER BY id, seq"),
                      {Variant(table)})
                 .rows)
            out.append(QStringList{VarToStr(c[0]), VarToStr(c[1]), VarToStr(c[2]),
                                   c[3].IsNull() ? QString() : VarToStr(c[3])});
        return out;
    };
    QStringList script;
    for (const QList<Variant> &t : tables.rows) {
        const QString table = VarToStr(t.first());
        const QString upper = table.toUpper();
        const QStringList columns = columnsOf(table);
        // Each check: the kind and the value as an expression of the row ("%1" = NEW or OLD).
        QList<QPair<QString, QString>> checks;
        if (columns.contains(QStringLiteral("COMP_ID")))
            checks.append({QStringLiteral("company"), QStringLiteral("%1.Comp_Id")});
        if (upper == QLatin1String("N_COMPANY") || upper == QLatin1String("C_COMPANYSETUP") ||
            upper == QLatin1String("C_SALESSETUP"))
            checks.append({QStringLiteral("company"), QStringLiteral("%1.Id")});
        if (upper == QLatin1String("S_USERSETTINGS") || upper == QLatin1String("S_USERACTIONS"))
            checks.append({QStringLiteral("user"), QStringLiteral("%1.Id")});
        if (upper == QLatin1String("S_FAVORITESTREE") || upper == QLatin1String("N_EMAILACCOUNT"))
            checks.append({QStringLiteral("user"), QStringLiteral("%1.User_Id")});
        if (upper == QLatin1String("N_SERIESNO") && present.contains(QStringLiteral("N_SERIES")))
            checks.append(
                {QStringLiteral("company"), QStringLiteral("(SELECT Comp_Id FROM N_Series WHERE Id = %1.Serie_Id)")});
        // Checks of the new row only: a counter's business group (inserts and updates), a digest (inserts; an update
        // of the column is refused by the authorizer).
        QString groupCheck, digestCheck;
        if (upper == QLatin1String("N_SERIESNO") && present.contains(QStringLiteral("N_SERIES")) &&
            present.contains(QStringLiteral("N_BUSINESSGROUP")))
            groupCheck = QStringLiteral(
                "SELECT corvan_guard('group', 'N_SeriesNo', EXISTS (SELECT 1 FROM N_Series s JOIN N_BusinessGroup b "
                "ON b.Comp_Id = s.Comp_Id WHERE s.Id = NEW.Serie_Id AND b.Id = NEW.BusinessGroup_Id), "
                "NEW.BusinessGroup_Id);");
        if (upper == QLatin1String("N_USERS"))
            // A new user may start with the digest of the empty text (the user card's new record); any other
            // digest is set by ChangePassword only.
            digestCheck = QStringLiteral("SELECT corvan_guard('digest', 'N_Users', NEW.LoginPass IS NULL OR "
                                         "lower(NEW.LoginPass) = 'd41d8cd98f00b204e9800998ecf8427e');");
        // The edit locks of documents: a row of a document table names its document by its Id or a document column.
        QStringList lockColumns;
        if (upper.startsWith(QLatin1String("D_")))
            for (const char *c : {"ID", "MASTER_ID", "DOC_ID", "DOCUMENT_ID", "HEADER_ID"})
                if (columns.contains(QLatin1String(c))) lockColumns << QString::fromLatin1(c);
        auto lockCheck = [&](const char *row) {
            if (lockColumns.isEmpty()) return QString();
            QStringList values;
            for (const QString &c : lockColumns) values << QLatin1String(row) + u'.' + SqlQuoteIdentifier(c);
            return QStringLiteral("SELECT corvan_guard('lock', %1, %2); ")
                .arg(SqlLiteral(Variant(table)), values.join(QStringLiteral(", ")));
        };
        // References into another company, counters that only move forward (WriteGuard.h).
        const SqlRowRuleTexts extra = SqlExtraRowRules(table, columnsOf, foreignKeysOf, primaryKeyOf);
        if (checks.isEmpty() && groupCheck.isEmpty() && digestCheck.isEmpty() && extra.insert.isEmpty() &&
            extra.update.isEmpty() && extra.remove.isEmpty() && lockColumns.isEmpty())
            continue;
        const QString name = SqlQuoteIdentifier(table);
        const QString lit = SqlLiteral(Variant(table));
        auto body = [&](const QStringList &rows) {
            QString out;
            for (const QString &row : rows)
                for (const auto &c : checks)
                    out += QStringLiteral("SELECT corvan_guard('%1', %2, %3); ").arg(c.first, lit, c.second.arg(row));
            return out;
        };
        const QString trigger = QStringLiteral("corvan_guard_") + table;
        const QString insertBody =
            body({QStringLiteral("NEW")}) + groupCheck + digestCheck + extra.insert + lockCheck("NEW");
        const QString updateBody = body({QStringLiteral("OLD"), QStringLiteral("NEW")}) + groupCheck + extra.update +
            lockCheck("OLD") + lockCheck("NEW");
        const QString deleteBody = body({QStringLiteral("OLD")}) + extra.remove + lockCheck("OLD");
        if (!insertBody.isEmpty())
            script << QStringLiteral("CREATE TEMP TRIGGER IF NOT EXISTS %1 BEFORE INSERT ON %2 BEGIN %3 END;")
                          .arg(SqlQuoteIdentifier(trigger + QStringLiteral("_insert")), name, insertBody);
        if (!updateBody.isEmpty())
            script << QStringLiteral("CREATE TEMP TRIGGER IF NOT EXISTS %1 BEFORE UPDATE ON %2 BEGIN %3 END;")
                          .arg(SqlQuoteIdentifier(trigger + QStringLiteral("_update")), name, updateBody);
        if (!deleteBody.isEmpty())
            script << QStringLiteral("CREATE TEMP TRIGGER IF NOT EXISTS %1 BEFORE DELETE ON %2 BEGIN %3 END;")
                          .arg(SqlQuoteIdentifier(trigger + QStringLiteral("_delete")), name, deleteBody);
    }
    if (script.isEmpty()) return QByteArray();
    // One transaction: the temporary schema is written once, not once per trigger.
    return (QStringLiteral("BEGIN;\n") + script.join(u'\n') + QStringLiteral("\nCOMMIT;")).toUtf8();
}

}   // namespace

void Database::SetGuard(const SqlGuardPolicy &policy)
{
    d->guard = policy;
    detachCursors();
    for (auto it = d->cache.begin(); it != d->cache.end();) {
        if (it->second.busy) {
            ++it;
            continue;
        }
        sqlite3_finalize(it->second.stmt);
        d->lru.erase(it->second.lru);
        it = d->cache.erase(it);
    }
}

const SqlGuardPolicy &Database::Guard() const
{
    return d->guard;
}

void Database::AdministerNewCompany(const QString &company)
{
    if (d->guard.allCompanies && !d->guard.administeredCompanies.isEmpty())
        d->guard.administeredCompanies.insert(company.trimmed().toUpper());
}

bool Database::GuardEnforced() const
{
    return d->enforced();
}

void Database::MarkRoutineCallerChecked()
{
    if (!d->routineFrames.isEmpty()) d->routineFrames.last().checked = true;
}

bool Database::RoutineCallerChecked(bool enclosingOnly) const
{
    const qsizetype n = d->routineFrames.size() - (enclosingOnly ? 1 : 0);
    for (qsizetype i = 0; i < n; ++i)
        if (d->routineFrames[i].checked) return true;
    return false;
}

SqlGuardRelax::SqlGuardRelax(Database &db) : m_db(db)
{
    ++m_db.d->relaxDepth;
}

SqlGuardRelax::~SqlGuardRelax()
{
    --m_db.d->relaxDepth;
}

SqlSecretUnlock::SqlSecretUnlock(Database &db, const QSet<QString> &columns)
    : m_db(db), m_before(db.d->unlocked), m_beforeKey(db.d->unlockKey)
{
    QStringList names(columns.cbegin(), columns.cend());
    for (QString &n : names) n = n.toUpper();
    names.sort();
    m_db.d->unlocked = QSet<QString>(names.cbegin(), names.cend());
    m_db.d->unlockKey = names.join(u',');
}

SqlSecretUnlock::~SqlSecretUnlock()
{
    m_db.d->unlocked = m_before;
    m_db.d->unlockKey = m_beforeKey;
}

Database::Database() : d(std::make_unique<Impl>()) {}

Database::~Database()
{
    Close();
}

QString Database::DefaultSqlDir()
{
    const QByteArray env = qgetenv("CORVAN_SQL_DIR");
    if (!env.isEmpty()) return QString::fromLocal8Bit(env);
    return QString::fromUtf8(CORVAN_APPSERVER_SQL_DIR);
}

void Database::SetProcedures(std::shared_ptr<const ProcedureRegistry> registry)
{
    if (d->db) throw ESqlError(QStringLiteral("The routines of a database are set before it opens"));
    d->registry = std::move(registry);
}

const ProcedureRegistry &Database::Procedures() const
{
    return *d->registry;
}

namespace {

QString readScript(const QString &dir, const QString &file)
{
    QFile f(QDir(dir).filePath(file));
    if (!f.open(QIODevice::ReadOnly))
        throw ESqlError(QStringLiteral("Cannot read %1: %2").arg(f.fileName(), f.errorString()));
    return QString::fromUtf8(f.readAll());
}

// ---- the demo images ---------------------------------------------------------------------------------------------
// A demo database built in memory is kept, as a copy of its main database on a connection of its own, for the next
// in-memory open of the same build in this process (tests open fresh demo databases again and again): that open
// copies it (SQLite's backup) instead of running the scripts. The key is all the build reads: the script folder,
// the scripts, the package folders in their order with every file the loader reads of them (*.sql, *.json, the
// print forms, the declaration of a part's package), and today's date (demo rows are dated from it), local and UTC.
// Only builds with the standard routines, without a guard and without work limits are kept (the routines the
// postings call, and what a session's guard or a bound would refuse, are outside the key); a build that fails is
// never kept.
struct TDemoImage {
    QByteArray key;
    sqlite3 *db = nullptr;
};

struct TDemoImages {
    std::mutex lock;
    std::list<TDemoImage> kept;   // the most recently used first
    ~TDemoImages()
    {
        for (TDemoImage &i : kept) sqlite3_close_v2(i.db);
    }
};
constexpr size_t kDemoImagesKept = 6;

TDemoImages &demoImages()
{
    static TDemoImages images;
    return images;
}

QByteArray demoKey(const QString &sqlDir, const QString &schema, const QString &demo, const QStringList &packages)
{
    QCryptographicHash h(QCryptographicHash::Sha256);
    auto add = [&h](const QByteArray &bytes) {
        h.addData(QByteArray::number(bytes.size()) + ':');
        h.addData(bytes);
    };
    auto addFile = [&](const QString &file) {
        QFile f(file);
        add(file.toUtf8());
        add(f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("\0unreadable"));
    };
    add(QDir(sqlDir).absolutePath().toUtf8());
    add(schema.toUtf8());
    add(demo.toUtf8());
    add(QDate::currentDate().toString(Qt::ISODate).toUtf8());
    add(QDateTime::currentDateTimeUtc().date().toString(Qt::ISODate).toUtf8());
    add(QByteArray::number(packages.size()));
    for (const QString &folder : packages) {
        add(folder.toUtf8());
        const QDir dir(folder);
        for (const QString &f :
             dir.entryList({QStringLiteral("*.sql"), QStringLiteral("*.json")}, QDir::Files, QDir::Name))
            addFile(dir.filePath(f));
        const QDir forms(dir.filePath(QStringLiteral("printforms")));
        for (const QString &f : forms.entryList(QDir::Files, QDir::Name)) addFile(forms.filePath(f));
        addFile(QDir::cleanPath(dir.filePath(QStringLiteral("../../server/ids.json"))));
    }
    return h.result();
}

// Copies the main database of from into that of to; false when SQLite could not.
bool copyMain(sqlite3 *to, sqlite3 *from)
{
    sqlite3_backup *b = sqlite3_backup_init(to, "main", from, "main");
    if (!b) return false;
    const int rc = sqlite3_backup_step(b, -1);
    return sqlite3_backup_finish(b) == SQLITE_OK && rc == SQLITE_DONE;
}

// Keeps a copy of the built database under key (nothing when it cannot be copied).
void keepDemoImage(sqlite3 *built, const QByteArray &key)
{
    SqlMemoryScope none(nullptr);   // the copy counts to no connection's memory
    sqlite3 *copy = nullptr;
    if (sqlite3_open_v2(":memory:", &copy, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr) !=
            SQLITE_OK ||
        !copyMain(copy, built)) {
        sqlite3_close_v2(copy);
        return;
    }
    TDemoImages &images = demoImages();
    std::lock_guard<std::mutex> hold(images.lock);
    for (const TDemoImage &i : images.kept)
        if (i.key == key) {   // another thread built it meanwhile
            sqlite3_close_v2(copy);
            return;
        }
    images.kept.push_front({key, copy});
    while (images.kept.size() > kDemoImagesKept) {
        sqlite3_close_v2(images.kept.back().db);
        images.kept.pop_back();
    }
}

// Copies the image kept under key into the main database of to; false when none is kept. Raises ESqlError when the
// copy fails.
bool restoreDemoImage(sqlite3 *to, const QByteArray &key)
{
    TDemoImages &images = demoImages();
    std::lock_guard<std::mutex> hold(images.lock);
    const auto it =
        std::find_if(images.kept.begin(), images.kept.end(), [&key](const TDemoImage &i) { return i.key == key; });
    if (it == images.kept.end()) return false;
    images.kept.splice(images.kept.begin(), images.kept, it);
    if (!copyMain(to, images.kept.front().db))
        throw ESqlError(QStringLiteral("Cannot copy the demo database: %1").arg(sqliteMessage(to)));
    return true;
}

bool noWorkLimits(const SqlWorkLimits &l)
{
    return l.statementSeconds == 0 && l.maxSqlLength == 0 && l.maxValueLength == 0 && l.memoryBytes == 0 &&
        l.cursorMemoryBytes == 0 && l.resultBytes == 0 && l.writeLockSeconds == 0 && l.lockWaitSeconds == 0;
}

}   // namespace

void Database::Open(const QString &path, const QString &sqlDir)
{
    Close();
    const bool memory = path.isEmpty() || path == QLatin1String(":memory:");
    const bool existed = !memory && QFileInfo::exists(path);
    if (!memory) {
        const QDir parent = QFileInfo(path).absoluteDir();
        if (!parent.exists() && !QDir().mkpath(parent.absolutePath()))
            throw ESqlError(QStringLiteral("Cannot create the folder %1").arg(parent.absolutePath()));
    }
    const QByteArray file = memory ? QByteArray(":memory:") : QFile::encodeName(path);
    sqlite3 *db = nullptr;
    const int rc = sqlite3_open_v2(file.constData(), &db,
                                   SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        const QString msg = db ? sqliteMessage(db) : QStringLiteral("out of memory");
        sqlite3_close(db);
        throw ESqlError(QStringLiteral("Cannot open the database %1: %2").arg(path, msg));
    }
    d->db = db;
    d->path = memory ? QString() : QFileInfo(path).absoluteFilePath();
    d->name = memory ? QStringLiteral("memory") : QFileInfo(path).completeBaseName();
    try {
        sqlite3_db_config(db, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
        // No path from SQL to native code: the two-argument fts3_tokenizer() and extension loading are off.
        sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_FTS3_TOKENIZER, 0, nullptr);
        sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_LOAD_EXTENSION, 0, nullptr);
        d->defaultSqlLength = sqlite3_limit(db, SQLITE_LIMIT_SQL_LENGTH, -1);
        d->defaultValueLength = sqlite3_limit(db, SQLITE_LIMIT_LENGTH, -1);
        sqlite3_progress_handler(
            db, 500, [](void *impl) { return static_cast<Database::Impl *>(impl)->overBudget() ? 1 : 0; }, d.get());
        sqlite3_busy_handler(
            db, [](void *impl, int count) { return static_cast<Database::Impl *>(impl)->busy(count); }, d.get());
        d->exec("PRAGMA foreign_keys = ON");
        // REPLACE deletes the rows it conflicts with: with recursive triggers those deletes run the guard's row
        // triggers too (another company's row cannot be replaced by one of the session's).
        d->exec("PRAGMA recursive_triggers = ON");
        if (!memory) {
            d->exec("PRAGMA journal_mode = WAL");
            d->exec("PRAGMA synchronous = NORMAL");
        }
        // Two registrations of one routine name (two packages, or a package and the core) leave the server
        // without a sound answer for it: no database opens until one of them is renamed.
        if (const QStringList conflicts = d->registry->Conflicts(); !conflicts.isEmpty())
            throw ESqlError(
                QStringLiteral("The server's routines conflict: %1").arg(conflicts.join(QStringLiteral("; "))));
        RegisterSqlFunctions(*this);
        const SqlResult tables = Query(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'table'"));
        const bool empty = tables.rows.first().first().ToInt() == 0;
        QByteArray imageKey;   // set when the build is to be kept (the demo images above)
        if (empty && !sqlDir.isEmpty()) {
            const QString schema = readScript(sqlDir, QStringLiteral("schema.sql"));
            const QString demo = readScript(sqlDir, QStringLiteral("demo.sql"));
            const QStringList packages = PackageServerDirs();
            const bool reusable = memory && d->registry.get() == &ProcedureRegistry::Standard() && !d->guard.active &&
                noWorkLimits(d->limits);
            const QByteArray key = reusable ? demoKey(sqlDir, schema, demo, packages) : QByteArray();
            bool restored = false;
            if (reusable) {
                Impl::Work work(d.get());   // the copy's pages count to the connection, as a build's do
                restored = restoreDemoImage(db, key);
            }
            if (!restored) {
                SqlUnitOfWork work(*this);
                ExecScript(schema);
                // The demo data, then the server side of each client package in package order, their catalogue ids
                // checked against the packages' ranges (db/PackageData.h).
                LoadDemoData(*this, demo, packages);
                work.Commit();
                imageKey = key;
            }
        }
        installGuard();
        d->applyLimits();
        if (!imageKey.isEmpty()) keepDemoImage(db, imageKey);
    } catch (...) {
        Close();
        if (!memory && !existed) {
            QFile::remove(path);
            QFile::remove(path + QStringLiteral("-wal"));
            QFile::remove(path + QStringLiteral("-shm"));
        }
        throw;
    }
}

void Database::OpenMemory(const QString &sqlDir)
{
    Open(QString(), sqlDir);
}

void Database::Close()
{
    if (!d->db) return;
    d->clearCache();
    sqlite3_close_v2(d->db);
    d->db = nullptr;
    d->savepointDepth = 0;
    d->explicitTransaction = false;
}

bool Database::IsOpen() const
{
    return d->db != nullptr;
}

void Database::SetWorkLimits(const SqlWorkLimits &limits)
{
    d->limits = limits;
    d->applyLimits();
}

const SqlWorkLimits &Database::WorkLimits() const
{
    return d->limits;
}

QString Database::WriteLockOverdue()
{
    const double held = d->overdueWriteLock();
    if (held <= 0) return QString();
    return QStringLiteral("it held the write lock %1 s while another session waited for it (the longest one session "
                          "may keep others waiting is %2 s)")
        .arg(held, 0, 'f', 1)
        .arg(d->limits.writeLockSeconds);
}

void Database::SetLockCheck(std::function<QString(const QString &id)> holder)
{
    d->lockHolder = std::move(holder);
}

void Database::SetStopCheck(std::function<bool()> check, QString why)
{
    d->stopCheck = std::move(check);
    d->stopWhy = std::move(why);
}
QString Database::Name() const
{
    return d->name;
}
QString Database::Path() const
{
    return d->path;
}
sqlite3 *Database::Handle() const
{
    return d->db;
}

void Database::ExecScript(const QString &sqliteText)
{
    if (!d->db) throw ESqlError(QStringLiteral("The database is not open"));
    detachCursors();
    const QByteArray utf8 = sqliteText.toUtf8();
    d->exec(utf8.constData());
}

SqlResult Database::Query(const QString &sqliteText, const SqlParams &params)
{
    if (!d->db) throw ESqlError(QStringLiteral("The database is not open"));
    Impl::Work work(d.get());
    sqlite3 *db = d->db;
    sqlite3_stmt *st = nullptr;
    Impl::Cached *cached = nullptr;
    const QString key = d->cacheKey(sqliteText);
    auto it = d->cache.find(key);
    if (it != d->cache.end() && !it->second.busy) {
        cached = &it->second;
        st = cached->stmt;
        d->lru.splice(d->lru.begin(), d->lru, cached->lru);
    } else {
        const char16_t *tail = nullptr;
        d->beforePrepare(sqliteText);
        const int rc = sqlite3_prepare16_v3(db, sqliteText.utf16(), int(sqliteText.size() * 2),
                                            SQLITE_PREPARE_PERSISTENT, &st, reinterpret_cast<const void **>(&tail));
        if (rc != SQLITE_OK) throw ESqlError(d->failure());
        if (!st) throw ESqlError(QStringLiteral("The SQL text holds no statement"));
        if (tail && *tail) {
            const QString rest = QString::fromUtf16(tail).trimmed();
            if (!rest.isEmpty() && rest != QLatin1String(";")) {
                sqlite3_finalize(st);
                throw ESqlError(QStringLiteral("Only one statement is allowed here; found more after \"%1\"")
                                    .arg(sqliteText.left(60)));
            }
        }
        if (it == d->cache.end()) {
            if (d->cache.size() >= size_t(kCacheSize)) {
                const QString victim = d->lru.back();
                auto v = d->cache.find(victim);
                if (v != d->cache.end() && !v->second.busy) {
                    sqlite3_finalize(v->second.stmt);
                    d->cache.erase(v);
                    d->lru.pop_back();
                }
            }
            if (d->cache.size() < size_t(kCacheSize)) {
                d->lru.push_front(key);
                Impl::Cached c;
                c.stmt = st;
                c.lru = d->lru.begin();
                cached = &d->cache.emplace(key, c).first->second;
            }
        }
    }
    if (!d->cursors.empty() && !sqlite3_stmt_readonly(st)) detachCursors();
    if (cached) cached->busy = true;
    struct Release {
        sqlite3_stmt *st;
        Impl::Cached *cached;
        ~Release()
        {
            sqlite3_reset(st);
            sqlite3_clear_bindings(st);
            if (cached)
                cached->busy = false;
            else
                sqlite3_finalize(st);
        }
    } release{st, cached};

    bindAll(db, st, params);

    SqlResult out;
    const int ncol = sqlite3_column_count(st);
    out.columns = columnsOf(st);
    QList<QString> decl;
    for (const SqlColumn &col : out.columns) decl.append(col.declType);
    qint64 held = 0;
    const qint64 bound = d->limits.resultBytes;
    for (;;) {
        const int rc = sqlite3_step(st);
        if (rc == SQLITE_DONE) break;
        if (rc != SQLITE_ROW) throw ESqlError(d->failure());
        QList<Variant> row;
        row.reserve(ncol);
        for (int c = 0; c < ncol; ++c) {
            row.append(columnValue(st, c, decl[c]));
            if (bound > 0) held += 32 + sqlite3_column_bytes(st, c);
        }
        if (bound > 0 && held > bound)
            throw ESqlError(QStringLiteral("Refused: the answer holds more than %1 bytes after %2 rows (the most one "
                                           "answer may hold); read fewer rows or columns")
                                .arg(bound)
                                .arg(out.rows.size() + 1));
        out.rows.append(std::move(row));
    }
    if (ncol == 0 || !sqlite3_stmt_readonly(st)) out.rowsAffected = sqlite3_changes64(db);
    return out;
}

// ---- transactions ------------------------------------------------------------------------------------------

bool Database::InTransaction() const
{
    return d->db && !sqlite3_get_autocommit(d->db);
}

void Database::BeginTransaction()
{
    if (!d->db) throw ESqlError(QStringLiteral("The database is not open"));
    if (InTransaction()) throw ESqlError(QStringLiteral("A transaction is already open"));
    detachCursors();
    SqlGuardRelax relax(*this);   // the guard refuses transaction statements to the client's SQL only
    d->exec("BEGIN IMMEDIATE");
    d->explicitTransaction = true;
    d->sampleWriteLock();
}

void Database::Commit()
{
    endTransaction("COMMIT");
}

void Database::Rollback()
{
    endTransaction("ROLLBACK");
}

void Database::endTransaction(const char *sql)
{
    if (!InTransaction()) throw ESqlError(QStringLiteral("No transaction is open"));
    detachCursors();
    SqlGuardRelax relax(*this);
    d->exec(sql);
    d->explicitTransaction = false;
}

SqlUnitOfWork::SqlUnitOfWork(Database &db) : m_db(db)
{
    if (!db.IsOpen()) throw ESqlError(QStringLiteral("The database is not open"));
    m_savepoint = db.InTransaction();
    SqlGuardRelax relax(db);
    db.ExecScript(m_savepoint ? QStringLiteral("SAVEPOINT corvan_unit") : QStringLiteral("BEGIN IMMEDIATE"));
}

SqlUnitOfWork::~SqlUnitOfWork()
{
    if (m_done || !m_db.IsOpen()) return;
    try {
        SqlGuardRelax relax(m_db);
        if (m_savepoint)
            m_db.ExecScript(QStringLiteral("ROLLBACK TO corvan_unit; RELEASE corvan_unit"));
        else if (m_db.InTransaction())
            m_db.ExecScript(QStringLiteral("ROLLBACK"));
    } catch (...) {
        // The statement that failed may already have ended the transaction; nothing is left to undo.
    }
}

void SqlUnitOfWork::Commit()
{
    SqlGuardRelax relax(m_db);
    m_db.ExecScript(m_savepoint ? QStringLiteral("RELEASE corvan_unit") : QStringLiteral("COMMIT"));
    m_done = true;
}

// ---- the client's dialect ----------------------------------------------------------------------------------

SqlResult Database::Execute(const QString &sqlServerText, const SqlParams &params)
{
    return Run(SqlTranslate(sqlServerText, *d->registry, d->guard.active && d->guard.schemaChanges), params);
}

SqlResult Database::Run(const SqlPlan &plan, const SqlParams &params)
{
    struct FreeSql {
        int &depth;
        explicit FreeSql(int &d) : depth(d) { ++depth; }
        ~FreeSql() { --depth; }
    } freeSql(d->freeSqlDepth);
    SqlResult out;
    bool haveResult = false;
    const bool singleRead = plan.statements.size() == 1 &&
        plan.statements.first().kind == SqlPlanStatement::Statement && plan.statements.first().returnsRows &&
        plan.statements.first().functions.isEmpty();
    if (singleRead) {
        runStatement(plan.statements.first(), params, out, haveResult);
        return out;
    }
    SqlUnitOfWork work(*this);
    for (const SqlPlanStatement &st : plan.statements) runStatement(st, params, out, haveResult);
    work.Commit();
    return out;
}

SqlResult Database::CallProcedure(const QString &name, const QList<Variant> &args)
{
    const SqlRoutineEntry *e = d->registry->Find(name);
    if (!e || (e->kind != SqlRoutineKind::Procedure && e->kind != SqlRoutineKind::TableFunction))
        throw ESqlError(QStringLiteral("Unknown server procedure: %1").arg(name));
    SqlUnitOfWork work(*this);
    SqlResult r = callRoutine(name, args, e->kind == SqlRoutineKind::TableFunction);
    work.Commit();
    return r;
}

SqlResult Database::callRoutine(const QString &name, const QList<Variant> &args, bool tableFunction)
{
    const SqlRoutineEntry *e = d->registry->Find(name);
    const SqlRoutineKind want = tableFunction ? SqlRoutineKind::TableFunction : SqlRoutineKind::Procedure;
    if (!e || e->kind != want)
        throw ESqlError(QStringLiteral("Unknown server %1: %2")
                            .arg(tableFunction ? QStringLiteral("function") : QStringLiteral("procedure"), name));
    ProcedureRegistry::CheckArgs(*e, args.size());
    // A registered routine runs with the server's rights: its statements are the server's, checked by the routine.
    // It writes only after it has checked who calls it (MarkRoutineCallerChecked), or when a routine that called it
    // has.
    struct RoutineScope {
        Impl &d;
        RoutineScope(Impl &impl, const QString &name) : d(impl)
        {
            ++d.routineDepth;
            d.routineFrames.append({name, false});
        }
        ~RoutineScope()
        {
            --d.routineDepth;
            d.routineFrames.removeLast();
        }
    } scope(*d, e->name);
    return e->routine(*this, args);
}

namespace {

// The common table expressions that stand for the rows of table-function calls, put in front of a statement.
SqlTokens withFunctionRows(const SqlTokens &tokens, const QList<QPair<QString, SqlResult>> &rows)
{
    QStringList ctes;
    for (const auto &fr : rows) {
        const SqlResult &r = fr.second;
        if (r.columns.isEmpty())
            throw ESqlError(QStringLiteral("The table function %1 returned no columns").arg(fr.first));
        QStringList cols;
        for (const SqlColumn &c : r.columns) cols << SqlQuoteIdentifier(c.name);
        QString body;
        if (r.rows.isEmpty()) {
            QStringList nulls;
            for (qsizetype i = 0; i < r.columns.size(); ++i) nulls << QStringLiteral("NULL");
            body = QStringLiteral("SELECT %1 WHERE 0").arg(nulls.join(QStringLiteral(", ")));
        } else {
            QStringList values;
            for (const QList<Variant> &row : r.rows) {
                QStringList lits;
                for (const Variant &v : row) lits << SqlLiteral(v);
                values << u'(' + lits.join(QStringLiteral(", ")) + u')';
            }
            body = QStringLiteral("VALUES ") + values.join(QStringLiteral(", "));
        }
        ctes << QStringLiteral("%1(%2) AS (%3)")
                    .arg(SqlQuoteIdentifier(fr.first), cols.join(QStringLiteral(", ")), body);
    }
    SqlTokens prefix = SqlTokenize(ctes.join(QStringLiteral(", ")));
    SqlTokens out;
    qsizetype rest = 0;
    SqlToken with;
    with.kind = SqlToken::Word;
    with.text = QStringLiteral("WITH");
    out.append(with);
    if (!tokens.isEmpty() && tokens.first().isWord("WITH")) {
        rest = 1;
        if (tokens.size() > 1 && tokens[1].isWord("RECURSIVE")) {
            out.append(tokens[1]);
            rest = 2;
        }
    }
    for (SqlToken &t : prefix) {
        if (&t == &prefix.first()) t.spaceBefore = true;
        out.append(t);
    }
    SqlToken sep;
    sep.kind = SqlToken::Op;
    sep.text = rest > 0 ? QStringLiteral(",") : QString();
    if (rest > 0) out.append(sep);
    for (qsizetype i = rest; i < tokens.size(); ++i) {
        SqlToken t = tokens[i];
        if (i == rest) t.spaceBefore = true;
        out.append(t);
    }
    return out;
}

}   // namespace

void Database::runStatement(const SqlPlanStatement &st, const SqlParams &callerParams, SqlResult &out, bool &haveResult)
{
    const SqlParams params = withVariables(st, callerParams);
    auto merge = [&](SqlResult r) {
        out.rowsAffected += r.rowsAffected;
        if (!haveResult && r.hasResultSet()) {
            out.columns = std::move(r.columns);
            out.rows = std::move(r.rows);
            haveResult = true;
        }
    };
    // The columns of the table functions' rows that answer dates: SQLite keeps them as their stored text through
    // the statement, so they are read back as dates, as the routine answered them.
    QSet<QString> functionDates;
    auto evaluate = [&](const SqlTokens &tokens, const QList<SqlTableFunctionCall> &calls) {
        if (calls.isEmpty()) return SqlJoin(tokens);
        QList<QPair<QString, SqlResult>> rows;
        for (const SqlTableFunctionCall &c : calls) {
            rows.append({c.cteName, callRoutine(c.name, callArguments(c, params), true)});
            const SqlResult &r = rows.last().second;
            for (qsizetype i = 0; i < r.columns.size(); ++i) {
                bool date = r.columns[i].declType.contains(QLatin1String("DATE"));
                for (qsizetype k = 0; !date && k < r.rows.size(); ++k)
                    if (i < r.rows[k].size() && !r.rows[k][i].IsNull()) date = r.rows[k][i].VarType() == varDate;
                if (date) functionDates.insert(r.columns[i].name.toUpper());
            }
        }
        return SqlJoin(withFunctionRows(tokens, rows));
    };
    auto datesRead = [&functionDates](SqlResult r) {
        for (qsizetype i = 0; !functionDates.isEmpty() && i < r.columns.size(); ++i) {
            if (!r.columns[i].declType.isEmpty() || !functionDates.contains(r.columns[i].name.toUpper())) continue;
            for (QList<Variant> &row : r.rows) {
                TDateTime day;
                if (i < row.size() && row[i].IsStr() && SqlParseDateTime(row[i].StrRef(), day)) row[i] = Variant(day);
            }
        }
        return r;
    };
    switch (st.kind) {
    case SqlPlanStatement::Statement:
        // VACUUM (INTO a file) has no authorizer action of its own.
        if (d->enforced() && !d->guard.schemaChanges && !st.tokens.isEmpty() && st.tokens.first().isWord("VACUUM"))
            throw ESqlError(QStringLiteral("Refused: VACUUM (it needs the right of the SQL script window)"));
        merge(datesRead(Query(evaluate(st.tokens, st.functions), params)));
        break;
    case SqlPlanStatement::Exec:
        merge(callRoutine(st.procedure, st.args, false));
        break;
    case SqlPlanStatement::Block:
        for (const SqlPlanStatement &inner : st.thenBranch) runStatement(inner, callerParams, out, haveResult);
        break;
    case SqlPlanStatement::IfExists: {
        SqlTokens cond = SqlTokenize(QStringLiteral("SELECT EXISTS ("));
        for (SqlToken t : st.tokens) cond.append(t);
        SqlToken close;
        close.kind = SqlToken::Op;
        close.text = QStringLiteral(")");
        cond.append(close);
        const SqlResult r = Query(evaluate(cond, st.functions), params);
        const bool exists = !r.rows.isEmpty() && r.rows.first().first().ToInt() != 0;
        const QList<SqlPlanStatement> &branch = exists != st.negate ? st.thenBranch : st.elseBranch;
        for (const SqlPlanStatement &inner : branch) runStatement(inner, callerParams, out, haveResult);
        break;
    }
    }
}

// ---- cursors ----------------------------------------------------------------------------------------------------

QString Database::evaluateFunctions(const SqlPlanStatement &st, const SqlParams &params)
{
    if (st.functions.isEmpty()) return SqlJoin(st.tokens);
    QList<QPair<QString, SqlResult>> rows;
    for (const SqlTableFunctionCall &c : st.functions)
        rows.append({c.cteName, callRoutine(c.name, callArguments(c, params), true)});
    return SqlJoin(withFunctionRows(st.tokens, rows));
}

namespace {

// Estimated memory of a row held as values.
qint64 rowBytes(const QList<Variant> &row)
{
    qint64 n = 32 + qint64(row.size()) * qint64(sizeof(Variant));
    for (const Variant &v : row)
        if (v.IsStr()) n += 32 + 2 * qint64(v.StrRef().size());
    return n;
}

}   // namespace

struct SqlCursor::Impl {
    Database::Impl *owner = nullptr;
    sqlite3 *db = nullptr;
    sqlite3_stmt *st = nullptr;   // set while the statement stands on a row not yet handed out
    QString text;                 // the statement (SQLite text) and its values, to run it again
    SqlParams params;
    qint64 consumed = 0;             // rows taken out of the statement (handed out or held)
    quint64 digest = kDigestStart;   // of the rows taken out, in order (a re-run must give the same ones first)
    bool digestTaken = false;        // digest holds the rows taken out before the statement ended at a write
    bool dropped = false;            // the statement ended at a write; it runs again at the next fetch
    qint64 heldBytes = 0;            // estimated memory of the held rows not handed out yet
    QList<SqlColumn> columns;
    QList<QString> decl;
    QList<QList<Variant>> held;   // a batch's result, or the rows read at a detach
    qsizetype next = 0;
    mutable QList<Variant> peeked;   // the statement's row as values, once Peek asked for it
    mutable bool havePeeked = false;
    QString error;                      // reading the rest failed at a detach: Fetch raises it
    std::function<void()> unregister;   // leaves the list of open cursors of its Database

    // How each column reads (columnValue's rules, decided once), and the cells of the current row.
    struct Rule {
        bool boolean = false, money = false, date = false, bytes = false;
    };
    std::vector<Rule> rules;
    std::vector<SqlCell> cells;
    std::vector<QString> texts;   // per column: a text a cell points into (date columns, converted texts)

    void prepareCells()
    {
        rules.resize(size_t(columns.size()));
        for (qsizetype c = 0; c < columns.size(); ++c) {
            const QString &t = decl[c];
            rules[size_t(c)].boolean = t.contains(QLatin1String("BIT")) || t.contains(QLatin1String("BOOL"));
            rules[size_t(c)].money = t.contains(QLatin1String("MONEY"));
            rules[size_t(c)].date = t.contains(QLatin1String("DATE")) || t == QLatin1String("TIME");
            rules[size_t(c)].bytes = t.contains(QLatin1String("BLOB"));
        }
        cells.resize(size_t(columns.size()));
        texts.resize(size_t(columns.size()));
    }

    static constexpr quint64 kDigestStart = 14695981039346656037ull;
    // The digest of a row as SQLite holds it: its types, numbers and the bytes of its texts and blobs. Eight bytes
    // are mixed in at a time, by an exclusive or and a multiplication by an odd constant: each step is one-to-one,
    // so two sequences of words of one length that differ in one word never give the same digest. It tells a changed
    // row from the one read before; it is no defence against a chosen collision.
    static quint64 mix(quint64 h, quint64 word) { return (h ^ word) * 0x9E3779B97F4A7C15ull; }
    static quint64 mixNumber(quint64 h, int type, quint64 bits) { return mix(mix(h, quint64(type)), bits); }
    static quint64 mixBytes(quint64 h, int type, const void *data, int bytes)
    {
        const auto *p = static_cast<const unsigned char *>(data);
        const size_t n = size_t(bytes);
        h = mix(h, quint64(type) | (quint64(n) << 8));
        size_t i = 0;
        for (; i + 8 <= n; i += 8) {
            quint64 word;
            std::memcpy(&word, p + i, 8);
            h = mix(h, word);
        }
        if (i < n) {
            quint64 word = 0;
            std::memcpy(&word, p + i, n - i);
            h = mix(h, word);
        }
        return h;
    }
    static quint64 mixDouble(quint64 h, double v)
    {
        quint64 bits;
        std::memcpy(&bits, &v, sizeof bits);
        return mixNumber(h, SQLITE_FLOAT, bits);
    }
    static quint64 digestRow(sqlite3_stmt *s, int ncol)
    {
        quint64 h = kDigestStart;
        for (int c = 0; c < ncol; ++c) {
            const int type = sqlite3_column_type(s, c);
            if (type == SQLITE_INTEGER) {
                h = mixNumber(h, type, quint64(sqlite3_column_int64(s, c)));
            } else if (type == SQLITE_FLOAT) {
                h = mixDouble(h, sqlite3_column_double(s, c));
            } else if (type == SQLITE_NULL) {
                h = mix(h, quint64(type));
            } else {
                const void *p = type == SQLITE_TEXT ? static_cast<const void *>(sqlite3_column_text(s, c))
                                                    : sqlite3_column_blob(s, c);
                h = mixBytes(h, type, p, sqlite3_column_bytes(s, c));
            }
        }
        return h;
    }
    // Adds a row's digest to the digest of rows.
    static void addRow(quint64 &digest, quint64 row) { digest = mix(digest, row); }
    // The statement's row leaves it (handed out or held).
    void consume() { ++consumed; }
    // The digest of the rows taken out so far, read again by a second run of the statement while this one still holds
    // the connection's view of the database (the same rows as it handed out): taken only when the statement ends at a
    // write, so reading rows costs nothing for it. False when the second run fails or ends early.
    bool digestOfConsumed(quint64 &out)
    {
        sqlite3_stmt *s = nullptr;
        if (sqlite3_prepare16_v2(db, text.utf16(), int(text.size() * 2), &s, nullptr) != SQLITE_OK) return false;
        bool whole = true;
        try {
            bindAll(db, s, params);
            quint64 h = kDigestStart;
            for (qint64 n = 0; n < consumed; ++n) {
                if (sqlite3_step(s) != SQLITE_ROW) {
                    whole = false;
                    break;
                }
                addRow(h, digestRow(s, int(columns.size())));
            }
            out = h;
        } catch (...) {
            whole = false;
        }
        sqlite3_finalize(s);
        return whole;
    }

    // Moves the statement to its next row, or ends it.
    void step()
    {
        havePeeked = false;
        const int rc = sqlite3_step(st);
        if (rc == SQLITE_ROW) return;
        const QString msg = rc == SQLITE_DONE ? QString() : owner ? owner->failure() : clearMessage(sqliteMessage(db));
        sqlite3_finalize(st);
        st = nullptr;
        if (rc != SQLITE_DONE) throw ESqlError(msg);
    }

    QList<Variant> values() const
    {
        QList<Variant> row;
        row.reserve(columns.size());
        for (int c = 0; c < columns.size(); ++c) row.append(columnValue(st, c, decl[c]));
        return row;
    }
    const QList<Variant> &current() const
    {
        if (!havePeeked) {
            peeked = values();
            havePeeked = true;
        }
        return peeked;
    }
    // The statement's row as values; the statement moves on.
    QList<Variant> take()
    {
        QList<Variant> row = havePeeked ? std::move(peeked) : values();
        consume();
        step();
        return row;
    }
    // A held row handed out: its memory no longer counts.
    QList<Variant> takeHeld()
    {
        QList<Variant> row = std::move(held[next]);
        held[next++] = {};
        heldBytes = std::max<qint64>(0, heldBytes - rowBytes(row));
        return row;
    }

    // The statement's row as cells: the values columnValue gives, without Variants.
    const SqlCell *readCells()
    {
        for (int c = 0; c < int(cells.size()); ++c) {
            SqlCell &cell = cells[size_t(c)];
            const Rule &rule = rules[size_t(c)];
            switch (sqlite3_column_type(st, c)) {
            case SQLITE_NULL:
                cell.kind = SqlCell::Null;
                break;
            case SQLITE_INTEGER:
                cell.i = sqlite3_column_int64(st, c);
                if (rule.boolean) {
                    cell.kind = SqlCell::Boolean;
                    cell.i = cell.i != 0;
                } else if (rule.money) {
                    cell.kind = SqlCell::Currency;
                    cell.i *= 10000;
                } else {
                    cell.kind = SqlCell::Integer;
                }
                break;
            case SQLITE_FLOAT:
                cell.d = sqlite3_column_double(st, c);
                if (rule.money) {
                    cell.kind = SqlCell::Currency;
                    cell.i = Variant(Currency::fromDouble(cell.d)).IntValue();
                } else {
                    cell.kind = SqlCell::Double;
                }
                break;
            case SQLITE_TEXT: {
                const auto *p = reinterpret_cast<const char *>(sqlite3_column_text(st, c));
                const int bytes = sqlite3_column_bytes(st, c);
                TDateTime dt;
                if (rule.bytes) {   // as columnValue: its UTF-8 bytes
                    cell.kind = SqlCell::Latin1;
                    cell.text = p;
                    cell.length = bytes;
                } else if (rule.date && SqlParseDateTime(QUtf8StringView(p, bytes), dt)) {
                    cell.kind = SqlCell::DateTime;
                    cell.d = double(dt);
                } else if (validUtf8(p, bytes)) {
                    cell.kind = SqlCell::Utf8;
                    cell.text = p;
                    cell.length = bytes;
                } else {
                    // Read as SQLite converts it to UTF-16 (as columnValue reads it).
                    QString &s = texts[size_t(c)];
                    s = QString(static_cast<const QChar *>(sqlite3_column_text16(st, c)),
                                sqlite3_column_bytes16(st, c) / 2);
                    cell.kind = SqlCell::Utf16;
                    cell.text = s.utf16();
                    cell.length = s.size();
                }
                break;
            }
            default:
                cell.kind = SqlCell::Latin1;
                cell.text = sqlite3_column_blob(st, c);
                cell.length = sqlite3_column_bytes(st, c);
                break;
            }
        }
        return cells.data();
    }

    // Reads the rows left into `held` and ends the statement, so the connection's read of the database ends. With
    // a bound (budget > 0: bytes the held rows of all cursors may still take), the rows beyond it are not read:
    // the statement ends and runs again at the next fetch, from the row it stood on.
    void drain(qint64 *budget)
    {
        try {
            while (st) {
                if (budget && *budget <= 0) {
                    // The rows taken out so far, as this statement still sees them, for the run after the write.
                    digestTaken = digestOfConsumed(digest);
                    sqlite3_finalize(st);
                    st = nullptr;
                    havePeeked = false;
                    dropped = true;
                    return;
                }
                QList<Variant> row = take();
                const qint64 bytes = rowBytes(row);
                held.append(std::move(row));
                heldBytes += bytes;
                if (budget) *budget -= bytes;
            }
        } catch (const ESqlError &e) {
            error = e.Message();
        }
    }
    // A statement that ended at a write runs again, and passes the rows it had handed out or held already: they
    // must be the same rows as before (their digest), so what follows is exactly what a fresh run gives after
    // them. When they differ (a row before the position was added, removed or changed) the cursor ends with an
    // error instead of skipping or repeating a row.
    void resume()
    {
        if (!dropped || next < held.size()) return;
        dropped = false;
        sqlite3_stmt *s = nullptr;
        owner->refusal.clear();
        if (sqlite3_prepare16_v2(db, text.utf16(), int(text.size() * 2), &s, nullptr) != SQLITE_OK)
            throw ESqlError(owner->failure());
        st = s;
        try {
            bindAll(db, st, params);
        } catch (...) {
            sqlite3_finalize(st);
            st = nullptr;
            throw;
        }
        step();
        quint64 again = kDigestStart;
        qint64 passed = 0;
        for (; passed < consumed && st; ++passed) {
            addRow(again, digestRow(st, int(columns.size())));
            step();
        }
        if (!digestTaken || passed != consumed || again != digest) {
            if (st) sqlite3_finalize(st);
            st = nullptr;
            error = QStringLiteral("The data changed since the rows were first read (a row before the %1th was "
                                   "added, removed or changed); open the data again")
                        .arg(consumed + 1);
            throw ESqlError(error);
        }
    }
    void releaseHeld()
    {
        if (next >= held.size()) {
            held.clear();
            next = 0;
            heldBytes = 0;
        }
    }
};

SqlCursor::SqlCursor() : d(std::make_unique<Impl>()) {}

SqlCursor::~SqlCursor()
{
    if (d->unregister) d->unregister();
    if (d->st) sqlite3_finalize(d->st);
}

const QList<SqlColumn> &SqlCursor::Columns() const
{
    return d->columns;
}

bool SqlCursor::AtEnd() const
{
    return d->next >= d->held.size() && !d->st && !d->dropped;
}

const QList<Variant> *SqlCursor::Peek() const
{
    if (d->next < d->held.size()) return &d->held[d->next];
    if (d->dropped) {
        Database::Impl::Work work(d->owner);
        d->resume();
    }
    return d->st ? &d->current() : nullptr;
}

QList<QList<Variant>> SqlCursor::Fetch(int count)
{
    if (!d->error.isEmpty()) throw ESqlError(d->error);
    Database::Impl::Work work(d->owner);
    QList<QList<Variant>> out;
    while ((count < 0 || out.size() < count) && d->next < d->held.size()) out.append(d->takeHeld());
    d->releaseHeld();
    if (count < 0 || out.size() < count) d->resume();
    while ((count < 0 || out.size() < count) && d->st) out.append(d->take());
    return out;
}

qsizetype SqlCursor::FetchInto(int count, SqlRowSink &sink)
{
    if (!d->error.isEmpty()) throw ESqlError(d->error);
    Database::Impl::Work work(d->owner);
    qsizetype n = 0;
    while ((count < 0 || n < count) && d->next < d->held.size()) {
        sink.Values(d->takeHeld());
        ++n;
    }
    d->releaseHeld();
    if (count < 0 || n < count) d->resume();
    while ((count < 0 || n < count) && d->st) {
        if (d->havePeeked)
            sink.Values(d->peeked);
        else
            sink.Cells(d->readCells(), qsizetype(d->cells.size()));
        ++n;
        d->consume();
        d->step();
    }
    return n;
}

std::unique_ptr<SqlCursor> Database::OpenCursor(const QString &sqlServerText, const SqlParams &callerParams)
{
    if (!d->db) throw ESqlError(QStringLiteral("The database is not open"));
    Impl::Work work(d.get());
    const SqlPlan plan = SqlTranslate(sqlServerText, *d->registry, d->guard.active && d->guard.schemaChanges);
    std::unique_ptr<SqlCursor> cursor(new SqlCursor);
    const bool singleRead = plan.statements.size() == 1 &&
        plan.statements.first().kind == SqlPlanStatement::Statement && plan.statements.first().returnsRows;
    if (!singleRead) {
        SqlResult r = Run(plan, callerParams);
        cursor->d->columns = r.columns;
        cursor->d->held = std::move(r.rows);
        return cursor;
    }
    const SqlParams params = withVariables(plan.statements.first(), callerParams);
    const QString text = evaluateFunctions(plan.statements.first(), params);
    sqlite3_stmt *st = nullptr;
    const char16_t *tail = nullptr;
    d->beforePrepare(text);
    if (sqlite3_prepare16_v2(d->db, text.utf16(), int(text.size() * 2), &st, reinterpret_cast<const void **>(&tail)) !=
        SQLITE_OK)
        throw ESqlError(d->failure());
    if (!st) throw ESqlError(QStringLiteral("The SQL text holds no statement"));
    SqlCursor::Impl &c = *cursor->d;
    c.owner = d.get();
    c.db = d->db;
    c.st = st;
    c.text = text;
    c.params = params;
    bindAll(d->db, st, params);
    c.columns = columnsOf(st);
    for (const SqlColumn &col : c.columns) c.decl.append(col.declType);
    c.prepareCells();
    c.unregister = [impl = d.get(), cur = cursor.get()] { std::erase(impl->cursors, cur); };
    d->cursors.push_back(cursor.get());
    c.step();
    return cursor;
}

void Database::detachCursors()
{
    if (d->cursors.empty()) return;
    Impl::Work work(d.get());
    // Copy: a cursor that reaches its end leaves the list only when it is destroyed.
    const std::vector<SqlCursor *> open = d->cursors;
    qint64 budget = d->limits.cursorMemoryBytes;
    if (budget > 0) budget -= CursorHeldBytes();
    for (SqlCursor *c : open) c->d->drain(d->limits.cursorMemoryBytes > 0 ? &budget : nullptr);
}

qint64 Database::CursorHeldBytes() const
{
    qint64 n = 0;
    for (const SqlCursor *c : d->cursors) n += c->d->heldBytes;
    return n;
}
