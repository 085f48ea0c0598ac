// A real application server on a free loopback port with a fresh demo database, and clients made of the real
// client layer (call connection, proxy, connection broker).
#pragma once

#include "server/AppServer.h"
#include "net/ConnectionBroker.h"
#include "rtl/Hash.h"
#include "net/SQLConnection.h"
#include "server/ServerRegistry.h"
#include "connection/uServerMethods.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtCore/QThread>
#include <gtest/gtest.h>
#include <cstdio>
#include <memory>

// Creates the process-wide application object on the first call and does nothing on later ones. It
// is never deleted, so it outlives each test that uses Qt's sockets or event handling.
inline void EnsureApplication()
{
    if (!QCoreApplication::instance()) {
        // The three variables are static because QCoreApplication keeps a reference to argc and
        // the argv pointer for its whole life; locals on the stack would dangle once this function
        // returns.
        static int argc = 1;
        static char name[] = "appserver_net_tests";
        static char *argv[] = {name, nullptr};
        new QCoreApplication(argc, argv);
    }
}

// Each member points at an earlier one, so the declaration order matters: destruction runs
// backwards from Broker to Conn. Moving or copying the struct would leave ProviderConn pointing at
// the old Conn, hence the fixture hands clients out by unique_ptr.
struct TTestClient {
    TSQLConnection Conn;
    std::unique_ptr<TrdmCorvanClient> Proxy;
    TDSProviderConnection ProviderConn;
    TConnectionBroker Broker;

    explicit TTestClient(quint16 port)
    {
        Conn.Port = port;
        Conn.CommunicationTimeout = 20;
        Conn.Open();
        // The proxy can only be built after Open, because it takes the underlying connection from
        // Conn.
        Proxy = std::make_unique<TrdmCorvanClient>(Conn.DBXConnection(), true);
        ProviderConn.SQLConnection = &Conn;
        Broker.SetConnection(&ProviderConn);
    }
    TrdmCorvanClient &S() { return *Proxy; }
    int LogIn(const QString &user, const QString &password, const QString &bg = QStringLiteral("1"),
              const QString &company = QStringLiteral("1"), const QString &language = QStringLiteral("BUL"))
    {
        // The rights and configuration the server returns are dropped; callers only look at the
        // result code, where 0 means logged in.
        QString rights;
        Variant extra = VarArrayOf({Variant(QStringLiteral("TESTPC")), Variant(QStringLiteral("tester")), Variant(QStringLiteral("1.0.0.0"))});
        Variant conf;
        return Proxy->LogIn(user, MD5HexUtf8(password), bg, company, language, rights, extra, conf);
    }
    // A new provider named by the server.
    QString NewProvider()
    {
        QString name;
        Proxy->CreateDynamicProvider(name, true);
        return name;
    }
    // One value (or Null) of a SQL Server SELECT.
    Variant Value(const QString &select)
    {
        Variant v;
        Proxy->RequestValue(-1, select, QString(), Variant::Null(), v, false);
        return v;
    }
};

class AppServerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        EnsureApplication();
        const QByteArray base = qgetenv("CORVAN_TEST_TMP");
        m_dir = std::make_unique<QTemporaryDir>(base.isEmpty() ? QString() : QString::fromLocal8Bit(base) + QStringLiteral("/appserver-XXXXXX"));
        // A fatal failure here makes gtest skip the test body but still run TearDown, which copes
        // with a null Server.
        ASSERT_TRUE(m_dir->isValid());
        TAppServerOptions o;
        o.Databases = {{QStringLiteral("demo"), m_dir->filePath(QStringLiteral("demo.db"))},
                       {QStringLiteral("second"), m_dir->filePath(QStringLiteral("second.db"))}};
        // Port 0 lets the system choose a free port, so Client() must ask Server->Port() after
        // Start.
        o.Port = 0;
        o.LogPath = m_dir->filePath(QStringLiteral("server.log"));
        Server = std::make_unique<TAppServer>(o);
        Server->Start();
    }
    void TearDown() override
    {
        // m_dir is declared after Server and would be destroyed before it; ending the server here
        // closes it while its database and log folder still exist.
        Server.reset();
        if (HasFailure()) {   // the server's log explains what it refused
            QFile log(m_dir->filePath(QStringLiteral("server.log")));
            if (log.open(QIODevice::ReadOnly))
                for (const QByteArray &line : log.readAll().split('\n'))
                    if (line.contains("ERROR"))
                        std::fprintf(stderr, "server: %s\n", line.constData());
        }
    }

    std::unique_ptr<TTestClient> Client() { return std::make_unique<TTestClient>(Server->Port()); }
    std::unique_ptr<TTestClient> LoggedIn(const QString &user = QStringLiteral("DEMO"), const QString &pass = QStringLiteral("demo"))
    {
        auto c = Client();
        // EXPECT rather than ASSERT, since a function that returns a value cannot use ASSERT; the
        // client is returned even when the login failed.
        EXPECT_EQ(c->LogIn(user, pass), 0);
        return c;
    }
    // Waits (bounded) until the server has ended the sessions of closed connections.
    bool WaitForSessions(int n)
    {
        // 500 rounds of 10 ms make about 5 seconds. The count must equal n exactly, so sessions of
        // other open clients have to be included in n.
        for (int i = 0; i < 500; ++i) {
            if (Server->Registry().Sessions().size() == n)
                return true;
            QThread::msleep(10);
        }
        return false;
    }
    QString DbPath() const { return m_dir->filePath(QStringLiteral("demo.db")); }
    // The server's log so far.
    QString LogText() const
    {
        QFile log(m_dir->filePath(QStringLiteral("server.log")));
        return log.open(QIODevice::ReadOnly) ? QString::fromUtf8(log.readAll()) : QString();
    }

    std::unique_ptr<TAppServer> Server;

private:
    std::unique_ptr<QTemporaryDir> m_dir;
};
