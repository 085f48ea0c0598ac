// Fixture of the tests against the real application server: each test gets a server of its own on a free
// loopback port over fresh demo databases ("demo" and "second"), and makes clients with Client() / LoggedIn().
// A failed test prints the server's ERROR lines, which say what it refused.
#pragma once

#include "testkit/Application.h"
#include "testkit/TestServer.h"

#include "platform/rtl/Hash.h"
#include "appserver/server/ServerRegistry.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtCore/QThread>
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>

class AppServerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_server = std::make_unique<TTestAppServer>();
        ASSERT_TRUE(m_server->IsValid()) << "no scratch folder for the server";
        Configure(m_server->Options());
        m_server->Start();
        Server = &m_server->Server();
    }
    void TearDown() override
    {
        m_server->Stop();
        Server = nullptr;
        if (HasFailure())
            for (const QString &line : m_server->LogErrors())
                std::fprintf(stderr, "server: %s\n", line.toUtf8().constData());
    }

    // Changes the server's options before it starts (a fixture's own routines, limits).
    virtual void Configure(TAppServerOptions &) {}

    std::unique_ptr<TTestClient> Client() { return std::make_unique<TTestClient>(Server->Port()); }
    std::unique_ptr<TTestClient> LoggedIn(const QString &user = QStringLiteral("DEMO"),
                                          const QString &pass = QStringLiteral("demo"))
    {
        auto c = Client();
        EXPECT_EQ(c->LogIn(user, pass), 0);
        return c;
    }
    // Waits (bounded) until the server has ended the sessions of closed connections.
    bool WaitForSessions(int n)
    {
        for (int i = 0; i < 500; ++i) {
            if (Server->Registry().Sessions().size() == n) return true;
            QThread::msleep(10);
        }
        return false;
    }
    QString DbPath() const { return m_server->DbPath(); }
    // The server's log so far.
    QString LogText() const { return m_server->LogText(); }

    TAppServer *Server = nullptr;

private:
    std::unique_ptr<TTestAppServer> m_server;
};
