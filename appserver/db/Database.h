// Database: one SQLite connection of the stand-in application server.
//
// Opens (or creates from sql/schema.sql and sql/demo.sql when the file is missing) a database in WAL mode, caches
// prepared statements, binds Variant values by type, reads columns back as Variants (DATE/DATETIME columns as
// dates, BIT columns as Booleans, MONEY columns as Currency), and runs the client's SQL Server text through the
// dialect translator (SqlDialect.h) and the registry of server routines (ProcedureRegistry.h).
//
// The connection registers what the client's SQL relies on: the NOCASE collation folds case in every script
// (Cyrillic included) and ignores trailing blanks, like() is SQL Server's case-insensitive LIKE (% _ [a-z] [^x]),
// upper()/lower() work on every script, and getdate(), db_name(), newid(), len(), charindex(), concat(), year(),
// month(), day(), dateadd(), datediff(), datepart(), datename(), sqlserver_left(), sqlserver_right() and
// sqlserver_convert() exist. The schema declares text columns COLLATE NOCASE, so "=" and ORDER BY on them are
// case-insensitive as on the server the client was written for.
//
// A Database is one connection: use it from one thread at a time (one per client session or worker).
#pragma once

#include "platform/rtl/Variant.h"

#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QPair>
#include <QtCore/QSet>
#include <QtCore/QString>
#include <functional>
#include <memory>
#include <stdexcept>

struct sqlite3;
struct SqlPlan;
struct SqlPlanStatement;
class ProcedureRegistry;

// A failure of the database: SQLite's message, or the server's own (unknown routine, missing parameter).
class ESqlError : public std::runtime_error {
public:
    explicit ESqlError(const QString &msg);
    QString Message() const { return m_msg; }

private:
    QString m_msg;
};

struct SqlColumn {
    QString name;       // the column's name in the result
    QString declType;   // the declared type of the table column it comes from (upper case), empty for expressions
    QString table;      // table of origin, when the column is a table column
    QString origin;     // column of origin
};

struct SqlResult {
    QList<SqlColumn> columns;   // empty when the statement returned no result set
    QList<QList<Variant>> rows;
    qint64 rowsAffected = 0;   // rows changed by INSERT/UPDATE/DELETE (all statements of a batch)

    bool hasResultSet() const { return !columns.isEmpty(); }
    // Index of a column by name, case-insensitive; -1 when absent.
    int columnIndex(const QString &name) const;
};

// Parameter values: by position (?, ?NNN) and by name (:name, @name, $name; names compared without regard to case
// and without the prefix character). A statement that names a parameter without a value fails.
struct SqlParams {
    QList<Variant> positional;
    QList<QPair<QString, Variant>> named;
    // The positional values (by index) bound as bytes, one character a byte (a text with a character above 255 as
    // its UTF-8), not as text: the values of BLOB columns.
    QList<qsizetype> bytes;

    SqlParams() = default;
    SqlParams(std::initializer_list<Variant> values) : positional(values) {}
    SqlParams &add(const QString &name, const Variant &value)
    {
        named.append({name, value});
        return *this;
    }
    void append(const SqlParams &other)
    {
        for (qsizetype i : other.bytes) bytes.append(positional.size() + i);
        positional += other.positional;
        named += other.named;
    }
};

class SqlCursor;

// The guard of a session's connection: what the SQL the client sends (and the server runs on its behalf) may do.
// With the guard active, on every statement the connection prepares (an SQLite authorizer) and on every row
// written (temporary triggers the connection adds to the tables it finds when it opens):
//   - refused: ATTACH/DETACH; PRAGMAs other than the reading ones (table_info and the like with their table name,
//     a small list of settings read without a value); writes to the schema catalogue (sqlite_*); schema changes
//     (CREATE, DROP, ALTER, REINDEX, ANALYZE) unless schemaChanges; writes to the protected tables (users, roles,
//     rights, screen catalogue, server options, texts) unless writableTables names them; any write of
//     N_Users.LoginPass (ChangePassword writes it with the guard relaxed);
//   - read as NULL: N_Users.LoginPass, every column named Session_Id / SessionId (session ids register
//     callback channels) and the columns of hiddenColumns (secrets of outside services);
//   - a row written (inserted, or updated / deleted as it was) must belong to the guard's company (Comp_Id, or Id
//     of N_Company and the company setups), a user's settings, actions and favourites to the guard's user, a
//     numbering counter to a series of the company and an existing business group of it; allCompanies lifts these
//     row rules (administrators);
//   - with writesByRight, a write to any table not in writableTables (the users' own settings, actions and
//     favourites excepted: their row rules decide); the server's own records (posting log, mail history) are
//     written only with the guard relaxed; numbering counters only move forward; a row whose declared reference
//     points at a record of another company than its own (or the session's) is refused (WriteGuard.h);
//   - a statement with RETURNING that reads a column read as NULL (the NULL does not reach RETURNING).
// The registered routines run with the server's rights once they have checked their caller (writesByRight does not
// apply inside them then; their own argument checks and the row rules do); a routine that writes before it has
// checked its caller (CheckRoutineCaller) is refused. A refusal fails the statement with "Refused: <what>" and changes nothing.
// The defensive mode of SQLite (SQLITE_DBCONFIG_DEFENSIVE) is on for every connection, guarded or not, and a
// double-quoted or bracketed name is always a name (never a text when no column has it). Limits: reads stay as
// wide as SQL allows (other companies' rows are readable); tables created after the connection opened get their
// row rules at the next open; the row rules look at Comp_Id / Id / User_Id columns and declared references only.
// The administrators' rights group (N_UserRights.ID): its members hold every right of the company and work for
// each company whose administrators' group they are members of (SqlGuardPolicy::allCompanies, administeredCompanies).
// Administrators are this group's members, never a user's name.
constexpr const char kSqlAdministratorsGroup[] = "ADMIN";

struct SqlGuardPolicy {
    bool active = false;   // false: nothing is refused but ATTACH/DETACH (the server's own connections, tests)
    QString user;          // the session's user ("" before the login: no row of any user may be written)
    QString company;       // the session's company ("" before the login)
    // An administrator: every right, and the company row rules do not apply to the companies in
    // administeredCompanies (administrators manage the companies whose administrators' group they are in; empty:
    // every company, for the server's tools and tests).
    bool allCompanies = false;
    QSet<QString> administeredCompanies;   // upper case
    bool schemaChanges = false;            // CREATE / DROP / ALTER / REINDEX / ANALYZE are allowed
    QSet<QString> writableTables;   // tables the session may write (protected ones; all: writesByRight), upper case
    bool writesByRight = false;     // every table written must be in writableTables (a session's screen rights)
    // The kinds of write each table of writableTables takes (the screens' rights: insert for INSERT, edit for
    // UPDATE, delete for DELETE); empty: every kind.
    enum { InsertRight = 1, EditRight = 2, DeleteRight = 4 };
    QHash<QString, int> writeKinds;
    // Columns read as NULL besides the fixed ones: "TABLE.COLUMN", upper case (the secret columns of
    // S_SecretColumns). A statement prepared inside an SqlSecretUnlock reads the columns it names.
    QSet<QString> hiddenColumns;
    // Columns one screen's own statements write (S_FormTables rows that name a column): "TABLE.COLUMN", upper case.
    // Such a column is updated only by a session whose rights hold a grant of it (columnKinds, EditRight), whatever
    // the table's other grants say (administrators excepted); an UPDATE of granted columns passes even where the
    // table alone is not open to the session, and on a posted table.
    QSet<QString> guardedColumns;
    QHash<QString, int> columnKinds;
    // Columns the user's column rights make read-only on every dataset that opens their table to updates:
    // "TABLE.COLUMN", upper case; no statement of the session updates them.
    QSet<QString> readOnlyColumns;
    // The kinds of write (InsertRight, EditRight, DeleteRight) each screen's rights grant the session (form id).
    QHash<int, int> formKinds;
};

// Whether the policy lets the session write the rows of the company as their administrator (allCompanies, and the
// company among administeredCompanies when that names any).
bool SqlAdministers(const SqlGuardPolicy &g, const QString &company);

// Bounds of the work of one connection (0: none). The server sets them on every session's connection.
struct SqlWorkLimits {
    double statementSeconds = 0;   // time one statement may run (one Query, one fetch of a cursor, one script)
    int maxSqlLength = 0;          // bytes of one statement's text (SQLITE_LIMIT_SQL_LENGTH)
    int maxValueLength = 0;        // bytes of one text, blob or row (SQLITE_LIMIT_LENGTH)
    qint64 memoryBytes = 0;        // SQLite's own memory of the connection (its statements, caches, sorts)
    // Rows of open streaming cursors read into memory when the connection writes; a cursor whose rows would pass
    // it ends its statement instead and runs it again at its next fetch, from the row it stood on.
    qint64 cursorMemoryBytes = 0;
    // Rows one statement hands to its caller at once (a read's answer: RequestValue, the methods' lists),
    // estimated as the values' bytes plus 32 per value; beyond it the statement is refused ("Refused: the answer
    // ..."). 0: no bound.
    qint64 resultBytes = 0;
    // The write lock: a connection that has held it writeLockSeconds gives way as soon as another connection to the
    // same file waits for it (its running statement stops, and WriteLockOverdue tells the session to roll back its
    // transaction). A connection waits for the lock up to lockWaitSeconds (longer than writeLockSeconds, so the
    // holder gives way first). 0: no bound / SQLite's 5 s.
    double writeLockSeconds = 0;
    double lockWaitSeconds = 0;
};

class Database {
public:
    Database();
    ~Database();
    Database(const Database &) = delete;
    Database &operator=(const Database &) = delete;

    // Opens the file; when it does not exist (or holds no table) it is created from schema.sql and demo.sql of
    // sqlDir, all or nothing (a failed script leaves no file behind). Raises ESqlError.
    void Open(const QString &path, const QString &sqlDir = DefaultSqlDir());
    // An in-memory database, optionally created from the scripts (tests).
    void OpenMemory(const QString &sqlDir = QString());
    void Close();
    bool IsOpen() const;

    // Where schema.sql and demo.sql are: the environment variable CORVAN_SQL_DIR, else appserver/sql of the source
    // tree the library was built from.
    static QString DefaultSqlDir();

    // DB_NAME(): the file's base name ("memory" for an in-memory database).
    QString Name() const;
    QString Path() const;

    // The routines that "exec", fn_X(...) and the server methods reach. Default: ProcedureRegistry::Standard().
    // Scalar functions of the registry are registered with the connection when it opens.
    const ProcedureRegistry &Procedures() const;
    void SetProcedures(std::shared_ptr<const ProcedureRegistry> registry);   // before Open

    // One SQLite statement (prepared once, cached). Raises ESqlError.
    SqlResult Query(const QString &sqliteText, const SqlParams &params = {});
    // Several SQLite statements without parameters (scripts).
    void ExecScript(const QString &sqliteText);

    // The client's SQL Server text: translated, then run as one unit (all or nothing). The result holds the first
    // result set of the batch (a SELECT or a procedure's rows) and the rows changed by all statements.
    // Raises ESqlDialectError for text that does not translate, ESqlError for a failure while running.
    SqlResult Execute(const QString &sqlServerText, const SqlParams &params = {});
    SqlResult Run(const SqlPlan &plan, const SqlParams &params = {});

    // The rows of the client's SQL Server text, read on demand: a single SELECT is stepped row by row from its
    // own statement (memory stays bounded by what the caller takes, until this connection writes: then the rows
    // left are read into the cursor first); any other batch runs as Execute does and the cursor hands out its
    // first result set. The cursor must be destroyed before this Database is closed.
    std::unique_ptr<SqlCursor> OpenCursor(const QString &sqlServerText, const SqlParams &params = {});

    // A registered procedure or table function called directly (ExecuteStoredProcedure), as one unit.
    SqlResult CallProcedure(const QString &name, const QList<Variant> &args);

    // The session's explicit transaction (BeginTransaction / CommitTransaction / RollbackTransaction).
    void BeginTransaction();
    void Commit();
    void Rollback();
    bool InTransaction() const;

    sqlite3 *Handle() const;

    // The bounds of this connection's work (SqlWorkLimits); applied at once and at every later Open.
    void SetWorkLimits(const SqlWorkLimits &limits);
    const SqlWorkLimits &WorkLimits() const;
    // Asked while a statement runs (a few times a second at most): true stops it with the error "why" returns,
    // e.g. when the client the statement works for has closed its connection.
    void SetStopCheck(std::function<bool()> check, QString why);
    // The edit locks of documents (CheckOutDocument): holder(id) names the user whose other session holds the lock
    // of the document id, "" when none does. Under an enforced guard a row of a document table (D_...) whose Id or
    // document column (Master_Id, Doc_Id, Document_Id, Header_Id) names a document another session holds is not
    // written, whatever writes it (free SQL, a provider's save, a routine).
    void SetLockCheck(std::function<QString(const QString &id)> holder);
    // Why the connection must give way with the write lock: it has held it longer than writeLockSeconds and another
    // connection to the file waits for it now. Empty otherwise.
    QString WriteLockOverdue();
    // The rows streaming cursors of this connection hold in memory now (estimated bytes).
    qint64 CursorHeldBytes() const;

    // The guard (see SqlGuardPolicy). Setting it drops the cached statements: the authorizer decides when a
    // statement is prepared.
    void SetGuard(const SqlGuardPolicy &policy);
    const SqlGuardPolicy &Guard() const;
    // An administrator's session administers a company it has just made (the company copy), until the guard is set
    // again (the next login): the copy's table fill and a delete that takes it back. No effect on another session.
    void AdministerNewCompany(const QString &company);
    // True while the guard is active and not relaxed.
    bool GuardEnforced() const;
    // The registered routine running now has checked who calls it (CheckRoutineCaller in RoutineChecks.h): under an
    // active guard a routine's statements write only after that, and then with the server's rights.
    void MarkRoutineCallerChecked();
    // Whether the routine running now, or one that called it, has checked who calls it; with enclosingOnly, whether
    // one that called it has (the routine runs on the server's own call).
    bool RoutineCallerChecked(bool enclosingOnly = false) const;
    // The tables whose writes need the write right of the screen that edits them (or an administrator).
    static const QSet<QString> &ProtectedTables();
    // The server's own records, written only by its methods (with the guard relaxed), upper case.
    static const QSet<QString> &ServerRecordTables();

    struct Impl;   // internal (the guard's callbacks reach it)

private:
    friend class SqlGuardRelax;
    friend class SqlSecretUnlock;
    std::unique_ptr<Impl> d;

    // The authorizer, the guard function and the row triggers (see SqlGuardPolicy).
    void installGuard();

    // Reads the rest of every open streaming cursor into memory and ends its statement (within the cursor memory
    // bound; beyond it a cursor ends its statement and runs it again at its next fetch). Called before the
    // connection writes or changes its transaction: a statement still reading holds the connection's view of
    // the database as it was when the statement began, and with it a write would fail as soon as another
    // connection had committed since (and a rollback would abort the read).
    void detachCursors();
    // Commit and Rollback: ends the open transaction with sql ("COMMIT" or "ROLLBACK").
    void endTransaction(const char *sql);
    QString evaluateFunctions(const SqlPlanStatement &st, const SqlParams &params);
    void runStatement(const SqlPlanStatement &st, const SqlParams &params, SqlResult &out, bool &haveResult);
    SqlResult callRoutine(const QString &name, const QList<Variant> &args, bool tableFunction);
};

// The server's own statements (the digest comparison of the login, ChangePassword, the rows of other users of a
// session's settings): the guard is relaxed while the object lives. Nests.
class SqlGuardRelax {
public:
    explicit SqlGuardRelax(Database &db);
    ~SqlGuardRelax();
    SqlGuardRelax(const SqlGuardRelax &) = delete;
    SqlGuardRelax &operator=(const SqlGuardRelax &) = delete;

private:
    Database &m_db;
};

// The statements a session prepares while the object lives read the secret columns named (SqlGuardPolicy's
// hiddenColumns; "TABLE.COLUMN", upper case): the server's reads for a screen that uses them, bound to the rows its
// job needs. Statements are cached per set, so a statement prepared inside is never reused outside. Nests (the
// inner set stands while it lives).
class SqlSecretUnlock {
public:
    SqlSecretUnlock(Database &db, const QSet<QString> &columns);
    ~SqlSecretUnlock();
    SqlSecretUnlock(const SqlSecretUnlock &) = delete;
    SqlSecretUnlock &operator=(const SqlSecretUnlock &) = delete;

private:
    Database &m_db;
    QSet<QString> m_before;
    QString m_beforeKey;
};

// Unit of work inside a Database: a transaction, or a savepoint when one is already open. Rolls back unless
// Commit() was called.
class SqlUnitOfWork {
public:
    explicit SqlUnitOfWork(Database &db);
    ~SqlUnitOfWork();
    void Commit();

private:
    Database &m_db;
    bool m_savepoint = false;
    bool m_done = false;
};

// A forward-only reader over the rows of one result (Database::OpenCursor). Use it on the thread of its Database.
// One value of a row as a cursor reads it from its statement, typed as the Variant it would read as (BIT and BOOL
// columns Boolean, MONEY columns Currency, date-time texts of DATE, DATETIME and TIME columns date-times), without
// making the Variant. Texts point into the statement and stay valid until the cursor moves on.
struct SqlCell {
    enum Kind : quint8 { Null, Integer, Boolean, Currency, Double, DateTime, Utf8, Utf16, Latin1 };
    Kind kind = Null;
    qint64 i = 0;                 // Integer; Boolean 0 or 1; Currency: the value times 10,000
    double d = 0;                 // Double; DateTime: days since 1899-12-30
    const void *text = nullptr;   // Utf8 (valid UTF-8) and Latin1 (a blob): bytes; Utf16: UTF-16 code units
    qsizetype length = 0;         // bytes, or code units for Utf16
};

// Takes the rows of SqlCursor::FetchInto: rows read from the statement as cells, rows held in memory as values.
class SqlRowSink {
public:
    virtual ~SqlRowSink() = default;
    virtual void Cells(const SqlCell *cells, qsizetype count) = 0;
    virtual void Values(const QList<Variant> &row) = 0;
};

class SqlCursor {
public:
    ~SqlCursor();
    SqlCursor(const SqlCursor &) = delete;
    SqlCursor &operator=(const SqlCursor &) = delete;

    const QList<SqlColumn> &Columns() const;
    // The next rows, at most count of them (-1: all that are left). Raises ESqlError.
    QList<QList<Variant>> Fetch(int count);
    // As Fetch, but hands each row to sink as it is read, with no Variant in between where the rows come
    // straight from the statement. Returns the rows handed over. Raises ESqlError (the rows handed stay taken).
    qsizetype FetchInto(int count, SqlRowSink &sink);
    // True once every row has been handed out.
    bool AtEnd() const;
    // The first row not yet handed out, without taking it (nullptr at the end).
    const QList<Variant> *Peek() const;

private:
    friend class Database;
    SqlCursor();
    struct Impl;
    std::unique_ptr<Impl> d;
};
