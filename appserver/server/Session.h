// One client session of the application server: the session's own database connection, the user it logged in
// as, its dynamic providers and its explicit transaction. A session belongs to the thread of its call
// connection; ending it rolls back an open transaction, frees its providers and releases its document locks.
#pragma once

#include "platform/data/DataPacket.h"
#include "appserver/db/Database.h"
#include "platform/net/ProviderProtocol.h"
#include "appserver/server/KnownDatabase.h"

#include <QtCore/QHash>
#include <QtCore/QSet>
#include <QtCore/QStringList>
#include <map>
#include <memory>

class ProcedureRegistry;
class TServerLog;
class TServerRegistry;
class TServerProvider;

// The most a read of a session without a login may answer (estimated as SqlWorkLimits::resultBytes counts): the
// login dialog's texts take a few KiB.
constexpr qint64 kPreLoginResultBytes = 256 * 1024;

// What every session of one server shares.
// A changed or deleted record of a change packet that no longer is as its client read it: another session changed
// or deleted it since. UpdateClientData answers it apart from the other failures.
class ERecordChanged : public ESqlError {
public:
    using ESqlError::ESqlError;
};

struct TServerContext {
    QList<TKnownDatabase> Databases;   // the first is the default
    QString SqlDir;                    // schema.sql and demo.sql for a missing database file
    std::shared_ptr<const ProcedureRegistry> Procedures;
    TServerRegistry *Registry = nullptr;
    TServerLog *Log = nullptr;
    SqlWorkLimits WorkLimits;   // of every session's connection
    int MaxInValues = 10000;    // values of one IN list of a filter
    // The index of a database by name (without regard to case), -1 when the server does not know it.
    int DatabaseIndex(const QString &name) const;
};

class TSession {
public:
    TSession(TServerContext &context, const QString &peer);
    ~TSession();
    TSession(const TSession &) = delete;
    TSession &operator=(const TSession &) = delete;

    const QString &Id() const { return m_id; }
    TServerContext &Context() { return m_ctx; }

    // The session's database connection (opened on first use).
    Database &Db();
    int DatabaseIndex() const { return m_dbIndex; }
    // Points the session at another known database; ends the transaction and the providers of the old one.
    void SelectDatabase(int index);

    // Asked while a statement of the session runs: true stops it with the error why (the client has gone).
    void SetStopCheck(std::function<bool()> check, const QString &why);

    // Login state.
    bool LoggedIn = false;
    QString UserId, CompanyId, BGroupId, Language;
    QStringList RightsGroups;         // the user's rights groups (N_UserRightsUser), by id
    QString RoleId;                   // the groups' ids joined by "," (the login's outUserRights, @Role_Id)
    QString LanguageSuffix() const;   // "" for Bulgarian, "_ENG", ... (a checked identifier suffix)
    void SetLoggedOut();
    // Every user who logged in on this session's database (a change of user keeps the earlier ones), with the
    // company of that user's first login: the client keeps one settings record per such user and sends them
    // all back when it ends.
    void RememberLogin(const QString &user, const QString &company);
    // The company of the user's first login on this session, or empty when the user never logged in here.
    QString LoginCompanyOf(const QString &user) const;

    // Runs fn with the guard of the session's connection relaxed: the server's own statements (the digest
    // comparison of the login, ChangePassword, settings rows of the session's earlier users).
    template <class F> auto Relaxed(F fn)
    {
        SqlGuardRelax relax(Db());
        return fn();
    }
    // An administrator (a member of the administrators' rights group kSqlAdministratorsGroup, whatever the user's
    // name): every right, every company's rows (the administration screens manage several companies).
    bool IsAdmin() const;
    // The secret columns (S_SecretColumns, "TABLE.COLUMN") each screen the user reads unlocks for the server's reads
    // of that screen (none for administrators, who read them all).
    QHash<int, QSet<QString>> SecretScreens;
    // Sets the guard of the connection from the login state: before the login nothing of any company or user may
    // be written; after it the user's company and user, the protected tables the screens of the user's rights groups
    // write, schema changes for SYSADMIN and the groups of the server option SqlScriptRoles.
    void ApplyGuard();

    // Parameters that name the session's company, business group, user, role or language (Comp_Id, User_Id,
    // Bg_Id, isAdmin, ...): always the session's values, whatever the client sends.
    static bool IsSessionParam(const QString &name);
    void AddSessionParams(SqlParams &params) const;

    // Dynamic providers.
    QString CreateProvider();
    bool DeleteProvider(const QString &name);
    // nullptr when the session has no provider of that name.
    std::shared_ptr<TServerProvider> Provider(const QString &name) const;
    int ProviderCount() const { return int(m_providers.size()); }

    bool InTransaction() const { return m_db && m_db->InTransaction(); }
    // Why the session must give way with the write lock (Database::WriteLockOverdue); empty when it need not.
    QString WriteLockOverdue() { return m_db ? m_db->WriteLockOverdue() : QString(); }
    // Ends the explicit transaction (rolled back) and closes the providers' cursors.
    void Reset();

private:
    void openDb();
    // The user's write rights (tables, kinds, column grants, read-only columns) into g, and the screens the user
    // reads into readable, from the user's own rights rows (ApplyGuard; not for administrators).
    void readRights(bool formTables, SqlGuardPolicy &g, QSet<int> &readable);
    TServerContext &m_ctx;
    std::function<bool()> m_stopCheck;
    QString m_stopWhy;
    QString m_id;
    std::unique_ptr<Database> m_db;
    int m_dbIndex = 0;
    int m_nextProvider = 1;
    QList<QPair<QString, QString>> m_logins;   // (user, company), first login of each user
    std::map<QString, std::shared_ptr<TServerProvider>> m_providers;
    mutable QString m_suffixFor, m_suffix;
    mutable bool m_suffixKnown = false;
};

// How a modified or deleted record is found: by its key; by its key and the original values of the fields it
// changes (deleted records: the key); by its key and the original values of every compared field.
enum class TUpdateMode { WhereKeyOnly, WhereChanged, WhereAll };

// The query a provider serves and what is needed to write changes back to its base table.
struct TProviderQuery {
    QString Sql;   // SQL Server text
    SqlParams Params;
    QString BaseTable;       // the table changes go to (empty: read-only)
    QStringList KeyFields;   // field names of the key (empty: the base table's primary key)
    int FormId = 0;          // the screen the query belongs to (0: none)
    int DsIndex = 0;         // its dataset
    // The screen's own query with the rights' security filter (not the client's filter): a record an apply writes
    // must be one of its rows before (changed, deleted) and after (added, changed) the write. Empty: no bound.
    QString BoundSql;
    QSet<QString> Secrets;   // secret columns ("TABLE.COLUMN") the query reads for its screen's job
    // The session's rights on that screen, checked by every apply.
    bool CanEdit = false, CanInsert = false, CanDelete = false;
    TUpdateMode UpdateMode = TUpdateMode::WhereChanged;
    QStringList NotUpdatable;       // fields whose descriptions say they are not written (nor compared)
    QStringList ReadOnlyByRights;   // fields the user's column rights make read-only: not changed in a record
    // The column of origin ("Table.Column") the descriptions give a field, upper-case field name: the type of a
    // computed field that states none of its own (no CAST) is that column's.
    QHash<QString, QString> FieldOrigins;
    QSet<QString>
        ServerBound;   // parameters the server binds (filter, security filter, session), upper case, no prefix
};

// A dynamic provider of a session: rows streamed from a cursor in packets, changes applied to its base table. Its
// packets are also written straight into answer frames as the rows are read (IPacketSource, ProviderPackets.cpp).
class TServerProvider : public IDataProvider, public IPacketSource {
public:
    TServerProvider(TSession &session, const QString &name) : m_session(session), m_name(name) {}
    ~TServerProvider() override;

    const QString &Name() const { return m_name; }
    void SetQuery(const TProviderQuery &q);
    bool HasQuery() const { return !m_query.Sql.isEmpty(); }
    // The query it serves (the journal postings read the lines it holds).
    const TProviderQuery &Query() const { return m_query; }
    // The table its changes go to (empty: read-only).
    const QString &BaseTable() const { return m_query.BaseTable; }

    TDataPacket Open(int packetRecords, const QList<TProviderParam> &params, const QStringList &packetFields) override;
    TDataPacket GetNextPacket(int count) override;
    bool OpenInto(TPacketFrameWriter &out, int packetRecords, const QList<TProviderParam> &params,
                  const QStringList &packetFields) override;
    bool NextPacketInto(TPacketFrameWriter &out, int count) override;
    void PacketDropped() override;
    bool AllFetched() const override;
    // All records of delta or none.
    TApplyResult ApplyUpdates(const TChangePacket &delta, int maxErrors) override;
    void Close() override;

    // Applies delta inside the caller's unit of work; raises ESqlError naming the first record that failed.
    void Apply(const TChangePacket &delta);

private:
    struct Column {
        QString field;    // name in the packet
        QString table;    // table of origin
        QString column;   // column of origin
        bool key = false;
        bool updatable = false;
        bool compared = false;   // its original value locates the record (update modes where-changed / where-all)
        bool money = false;      // a MONEY column (read back as Currency)
        bool date = false;       // a DATE / DATETIME / TIME column (read back as a date-time)
        bool bytes = false;      // a BLOB column: its values travel as bytes (one character a byte) and are written so
    };
    void describe(const SqlCursor &cursor);
    // (Re)opens the query: the cursor, the field descriptions and the projection of the fields that travel.
    void openCursor(const QList<TProviderParam> &params, const QStringList &packetFields);
    TDataPacket packet(int count, bool withFields);
    bool writePacket(TPacketFrameWriter &out, int count, bool withFields);
    const Column *columnOf(const QString &field) const;
    // Refuses the record when the screen's bounded query (TProviderQuery::BoundSql) does not read it: its key fields'
    // values as the record had them (after: as the write left them; an inserted record's generated key is read back
    // by its row id).
    void checkBound(const QList<const Column *> &cols, const TChangeRecord &rec, bool after, int number);
    // Refuses the record when another session holds the edit lock of its document (its own id or its header's).
    void checkLocks(const QList<const Column *> &cols, const TChangeRecord &rec, int number);

    TSession &m_session;
    QString m_name;
    TProviderQuery m_query;
    std::unique_ptr<SqlCursor> m_cursor;
    SqlParams m_openParams;   // the query's parameters as the last open bound them
    std::map<QString, std::shared_ptr<const SqlPlan>> m_boundPlans;   // checkBound's statements, translated once
    bool m_dropped = false;         // a packet was not sent: the client lacks its rows
    QList<TPacketField> m_fields;   // of the whole statement
    QList<Column> m_columns;
    QList<int> m_projection;   // statement columns that travel
};
