// The stand-in application server: listens on a TCP port, keeps one session per call connection (each on its
// own thread with its own database connection), serves the server methods, the provider operations and the
// callback channel of docs/protocol.md.
#pragma once

#include "net/Heartbeat.h"
#include "server/KnownDatabase.h"

#include <QtCore/QList>

#include <QtCore/QString>
#include <memory>

class TServerLog;
class TServerRegistry;

// Upper bound of a frame on a connection whose session has not logged in (callback channels never do): the
// login and its lists fit easily, and an unknown peer cannot make the server decode megabytes.
constexpr quint32 kPreLoginMaxFrameSize = 64u * 1024u;

struct TAppServerOptions {
    QList<TKnownDatabase> Databases;   // the first is the default; at least one
    QString SqlDir;                    // empty: Database::DefaultSqlDir()
    QString Host = QStringLiteral("127.0.0.1");
    quint16 Port = 2030;               // 0: any free port (see TAppServer::Port)
    QString LogPath;                   // empty: standard error; "-": no log
    bool LogRequests = true;           // false: errors only
    quint32 MaxFrameSize = 64u * 1024u * 1024u;   // after the login
    double WriteTimeout = 30.0;        // seconds a client may take to read an answer
    double HeartbeatInterval = kDefaultHeartbeatInterval;   // seconds between pongs while a request is worked on
    int MaxConnections = 512;          // connections served at once (each has a thread); more are closed at once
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

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};
