// The stand-in application server: listens on a TCP port, keeps one session per call connection (each on its
// own thread with its own database connection), serves the server methods, the provider operations and the
// callback channel of docs/protocol.md.
#pragma once

#include "platform/net/Heartbeat.h"
#include "appserver/server/KnownDatabase.h"

#include <QtCore/QList>

#include <QtCore/QString>
#include <memory>

class TServerLog;
class TServerRegistry;
class ProcedureRegistry;

// Upper bound of a frame on a connection whose session has not logged in (callback channels never do): the
// login and its lists fit easily, and an unknown peer cannot make the server decode megabytes.
constexpr quint32 kPreLoginMaxFrameSize = 64u * 1024u;
// Upper bound of an answer to a connection whose session has not logged in: the login dialog's lists and texts
// take a few KiB, and an unknown peer that does not read its answers holds at most this much of the server's
// memory per connection.
constexpr qint64 kPreLoginMaxAnswerSize = 512 * 1024;

struct TAppServerOptions {
    QList<TKnownDatabase> Databases;   // the first is the default; at least one
    QString SqlDir;                    // empty: Database::DefaultSqlDir()
    QString Host = QStringLiteral("127.0.0.1");
    quint16 Port = 2030;                                    // 0: any free port (see TAppServer::Port)
    QString LogPath;                                        // empty: standard error; "-": no log
    bool LogRequests = true;                                // false: errors only
    quint32 MaxFrameSize = 64u * 1024u * 1024u;             // after the login
    double WriteTimeout = 30.0;                             // seconds a client may take to read an answer
    double HeartbeatInterval = kDefaultHeartbeatInterval;   // seconds between pongs while a request is worked on
    // The routines the sessions reach; empty: ProcedureRegistry::StandardShared() (tests pass a copy extended with
    // their own).
    std::shared_ptr<const ProcedureRegistry> Procedures;
    int MaxConnections = 512;   // connections served at once (each has a thread); more are closed at once

    // Limits of a connection's life (seconds). A new connection must ask for a session id or register a callback
    // channel (with the secret handed out with a session id) within HandshakeTimeout; a call connection that asked
    // for its session id may wait LoginTimeout for its login (the client opens it before the login dialog), and no
    // more than MaxPreLoginPerAddress connections of one client address may be without a login at once. A logged-in
    // call connection is closed after IdleTimeout without a frame (heartbeats count; a call being worked on never
    // counts); an open transaction without a request for TransactionIdleTimeout is rolled back. A callback channel
    // lives as long as a session it is registered for.
    double HandshakeTimeout = 30.0;
    double LoginTimeout = 600.0;
    // Connections without a login: at most MaxPreLoginPerAddress of one client address (an office behind one
    // address needs one per user at the login dialog) and MaxPreLogin in all, below MaxConnections so that
    // logged-in users and new logins keep room. A new connection beyond either takes the place of the oldest idle
    // connection without a login (of that address, or of all); only when none is idle is it closed.
    int MaxPreLoginPerAddress = 64;
    int MaxPreLogin = 256;
    double IdleTimeout = 900.0;   // longer than the client's connection watchdog (120 s)
    // An explicit transaction is rolled back after TransactionIdleTimeout without a request that works on the
    // database (heartbeats and the cheap calls of the session list and the clock do not count), and after
    // TransactionMaxLength in all, whatever comes.
    double TransactionIdleTimeout = 300.0;   // longer than any wait of the client inside a transaction
    double TransactionMaxLength = 1800.0;
    // Bounds of one request's work on the database: the time one statement may run (which also bounds how long it
    // holds the write lock), the length of a statement's text and of one text or blob, SQLite's memory per
    // connection, the rows open providers may hold in memory when their session writes (beyond it a provider
    // reads its query again at its next fetch), and the values of one IN list of a filter.
    double StatementTimeout = 30.0;
    int MaxSqlLength = 16 * 1024 * 1024;
    int MaxValueLength = 32 * 1024 * 1024;
    double ConnectionMemoryMiB = 64;
    double ProviderMemoryMiB = 16;
    int MaxInValues = 10000;
    // Rows one read answers at once (RequestValue, the methods' lists), estimated; beyond it the read is refused.
    // Below the frame a client takes (MaxFrameSize), which every answer is checked against as well.
    double AnswerMemoryMiB = 48;
    // A session that has held the write lock WriteLockHold seconds gives way as soon as another session waits for
    // it: its statement stops and its open transaction is rolled back. A session waits for the lock LockWait
    // seconds at most (longer than WriteLockHold, so the holder gives way first).
    double WriteLockHold = 5.0;
    double LockWait = 10.0;
    int MaxProvidersPerSession = 1000;   // dynamic providers (each holds at most one open statement)
    // A request is decoded into memory only when that costs at most MaxRequestMemoryFactor times its frame (plus
    // RequestMemorySlack bytes): a frame of tiny items (nulls, small integers) costs far more decoded than sent, and
    // is refused with an error answer instead (the client saves in smaller parts).
    double MaxRequestMemoryFactor = 16.0;
    qint64 RequestMemorySlack = 16 * 1024 * 1024;
    // Failed logins: after LoginFreeFailures failures for one user or one address each further attempt waits
    // LoginDelayStep seconds, doubled per failure, at most LoginDelayMax.
    int LoginFreeFailures = 3;
    double LoginDelayStep = 0.5;
    double LoginDelayMax = 4.0;
};

class TAppServer {
public:
    explicit TAppServer(TAppServerOptions options);
    ~TAppServer();   // Stop
    TAppServer(const TAppServer &) = delete;
    TAppServer &operator=(const TAppServer &) = delete;

    // Opens (creates) the default database, starts listening and returns. Raises std::runtime_error.
    void Start();
    // Stops listening, closes every connection (their sessions end) and waits for their threads.
    void Stop();
    bool Running() const;
    quint16 Port() const;

    TServerRegistry &Registry();
    TServerLog &Log();
    // Connections open right now (call and callback-channel connections).
    int OpenConnections() const;
    // Bytes of answers handed to connections and not yet taken by the network, now and the most one connection
    // ever had at once. A connection holds at most one answer: it reads no further request until the answer is
    // sent (a client that does not read its answers stops being read, and is closed after WriteTimeout).
    qint64 QueuedBytes() const;
    qint64 PeakQueuedBytes() const;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};
