// A real application server for tests and benchmarks: started on a free loopback port over fresh databases in a
// scratch folder of its own, with its log there; and clients made of the real client layer (call connection,
// proxy, connection broker). No GoogleTest in here: the benchmarks use it too (AppServerFixture.h is the test
// fixture around it).
#pragma once

#include "appserver/server/AppServer.h"
#include "platform/net/ConnectionBroker.h"
#include "platform/net/SQLConnection.h"
#include "base/connection/uServerMethods.h"
#include "platform/rtl/Variant.h"

#include <QtCore/QStringList>
#include <QtCore/QTemporaryDir>

#include <memory>

class TTestAppServer {
public:
    // The databases are <folder>/<name>.db, created with the demo data on first use; the first is the default.
    explicit TTestAppServer(const QStringList &databases = {QStringLiteral("demo"), QStringLiteral("second")});
    ~TTestAppServer();
    TTestAppServer(const TTestAppServer &) = delete;
    TTestAppServer &operator=(const TTestAppServer &) = delete;

    // False when the scratch folder could not be made (nothing else works then).
    bool IsValid() const;
    // The options Start() uses; change them before Start (MaxConnections, LogPath "-" for no log file, ...).
    TAppServerOptions &Options() { return m_options; }
    // Starts the server (raises what TAppServer::Start raises).
    void Start();
    // The demo contragents the nomenclatures package generates (docs/contragents.md) stay out of the databases the
    // server makes unless this is set before Start: the tests over the demo data read its first contragents. The
    // package's folder tests/firstdemo takes them out; the server folders are put back when the server stops.
    bool GeneratedDemoRows = false;
    void Stop();
    TAppServer &Server() { return *m_server; }
    quint16 Port() const;

    QString Folder() const;
    QString DbPath(const QString &name = QStringLiteral("demo")) const;
    QString LogPath() const;
    // The server's log so far; its ERROR lines.
    QString LogText() const;
    QStringList LogErrors() const;

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    TAppServerOptions m_options;
    std::unique_ptr<TAppServer> m_server;
    QStringList m_dirsBefore;
    bool m_dirsChanged = false;
};

struct TTestClient {
    TSQLConnection Conn;
    std::unique_ptr<TrdmCorvanClient> Proxy;
    TDSProviderConnection ProviderConn;
    TConnectionBroker Broker;

    // Connects (raises when the server does not answer); calls time out after 20 s.
    explicit TTestClient(quint16 port);
    TrdmCorvanClient &S() { return *Proxy; }
    // LogIn with the password's digest and a test machine's details; the server's answer (0 is success).
    int LogIn(const QString &user, const QString &password, const QString &bg = QStringLiteral("1"),
              const QString &company = QStringLiteral("1"), const QString &language = QStringLiteral("BUL"));
    // A new provider named by the server.
    QString NewProvider();
    // One value (or Null) of a SQL Server SELECT.
    Variant Value(const QString &select);
};
