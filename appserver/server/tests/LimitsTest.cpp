// The stand-in server's limits against a real server with short, configured values: idle and never-logging-in
// connections are closed, a callback channel needs its session's secret and lives with its session, a client that
// never reads its answers stops being read, providers per session are capped, a transaction left open is rolled
// back and failed logins slow further attempts down.
#include "appserver/server/AppServer.h"

#include "platform/net/CallbackChannel.h"
#include "platform/net/Frame.h"
#include "platform/net/NetErrors.h"
#include "platform/net/Protocol.h"
#include "platform/net/SocketIO.h"
#include "platform/rtl/Hash.h"
#include "appserver/server/ServerRegistry.h"
#include "testkit/TestServer.h"

#include <gtest/gtest.h>

#include <QtCore/QCborArray>
#include <QtCore/QElapsedTimer>
#include <QtCore/QThread>
#include <QtNetwork/QTcpSocket>

#include <arpa/inet.h>
#include <cerrno>
#include <fcntl.h>
#include <functional>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

// Its own scope: the test files of an executable are compiled together in batches.
namespace LimitsTestUnit {

namespace {

class ServerLimits : public ::testing::Test {
protected:
    // Starts a server of this test's own with the options changed by set.
    void start(const std::function<void(TAppServerOptions &)> &set)
    {
        m_test = std::make_unique<TTestAppServer>(QStringList{QStringLiteral("demo")});
        ASSERT_TRUE(m_test->IsValid());
        m_test->Options().HeartbeatInterval = 0.05;
        set(m_test->Options());
        m_test->Start();
        Server = &m_test->Server();
    }
    void TearDown() override
    {
        if (m_test && HasFailure())
            for (const QString &line : m_test->LogErrors())
                std::fprintf(stderr, "server: %s\n", line.toUtf8().constData());
        m_test.reset();
    }
    std::unique_ptr<TTestClient> client() { return std::make_unique<TTestClient>(Server->Port()); }
    std::unique_ptr<TTestClient> loggedIn(const QString &user = QStringLiteral("DEMO"),
                                          const QString &pass = QStringLiteral("demo"))
    {
        auto c = client();
        EXPECT_EQ(c->LogIn(user, pass), 0);
        return c;
    }
    // True once the server closed sock (bounded wait).
    static bool closedByServer(QTcpSocket &sock, int ms)
    {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < ms) {
            if (sock.state() != QAbstractSocket::ConnectedState) return true;
            sock.waitForReadyRead(50);
            sock.readAll();
        }
        return sock.state() != QAbstractSocket::ConnectedState;
    }
    static bool until(const std::function<bool()> &done, int ms)
    {
        QElapsedTimer t;
        t.start();
        while (!done() && t.elapsed() < ms) QThread::msleep(10);
        return done();
    }
    QString logText() const { return m_test->LogText(); }

    TAppServer *Server = nullptr;

private:
    std::unique_ptr<TTestAppServer> m_test;
};

struct TRecorder : TChannelCallback {
    std::mutex mu;
    QList<QCborValue> got;
    QCborValue Execute(const QCborValue &arg) override
    {
        std::lock_guard lock(mu);
        got.append(arg);
        return QCborValue(true);
    }
    int count()
    {
        std::lock_guard lock(mu);
        return int(got.size());
    }
};

TEST_F(ServerLimits, IdleSocketsAreClosedAfterTheHandshakeLimitAndARealClientThenLogsIn)
{
    start([](TAppServerOptions &o) {
        o.HandshakeTimeout = 1.5;
        o.MaxPreLoginPerAddress = 3;
    });
    std::vector<std::unique_ptr<QTcpSocket>> idle;
    for (int i = 0; i < 3; ++i) {
        idle.push_back(std::make_unique<QTcpSocket>());
        ConnectSocket(*idle.back(), QStringLiteral("127.0.0.1"), Server->Port(), 5);
        QThread::msleep(20);   // accepted in this order
    }
    ASSERT_TRUE(until([&] { return Server->OpenConnections() == 3; }, 3000));
    // A fourth connection of the same address without a login takes the place of the oldest idle one, long before
    // the hand-shake limit; the others stay.
    QTcpSocket extra;
    ConnectSocket(extra, QStringLiteral("127.0.0.1"), Server->Port(), 5);
    EXPECT_TRUE(closedByServer(*idle[0], 1000));
    EXPECT_EQ(idle[1]->state(), QAbstractSocket::ConnectedState);
    EXPECT_EQ(idle[2]->state(), QAbstractSocket::ConnectedState);
    EXPECT_EQ(extra.state(), QAbstractSocket::ConnectedState);
    EXPECT_TRUE(logText().contains(QLatin1String("made room for a new one")));
    // Pings do not count as asking for a session id: the idle sockets are closed after the limit.
    WriteFrame(*idle[1], MakePing(), DeadlineIn(2));
    for (auto &s : idle) EXPECT_TRUE(closedByServer(*s, 4000));
    EXPECT_TRUE(closedByServer(extra, 4000));
    EXPECT_TRUE(until([&] { return Server->OpenConnections() == 0; }, 3000));
    EXPECT_TRUE(logText().contains(QLatin1String("neither asked for a session id")));
    auto c = loggedIn();
    EXPECT_TRUE(c->S().CheckConnection());
}

TEST_F(ServerLimits, ALoginAfterTheHandshakeLimitSucceedsOnceTheSessionIdWasAskedAndTheLoginLimitClosesTheRest)
{
    start([](TAppServerOptions &o) {
        o.HandshakeTimeout = 0.3;
        o.LoginTimeout = 1.5;
    });
    auto waiting = client();
    auto never = client();
    EXPECT_FALSE(waiting->S().GetSessionId().isEmpty());
    EXPECT_FALSE(never->S().GetSessionId().isEmpty());
    QThread::msleep(800);   // longer than the handshake limit: the user sits at the login dialog
    EXPECT_EQ(waiting->LogIn(QStringLiteral("DEMO"), QStringLiteral("demo")), 0);
    QThread::msleep(1500);   // the login limit passes: the logged-in session stays, the other is closed
    EXPECT_TRUE(waiting->S().CheckConnection());
    EXPECT_THROW(never->S().CheckConnection(), ENetError);
    EXPECT_TRUE(logText().contains(QLatin1String("did not log in within")));
}

TEST_F(ServerLimits, ACallbackRegistrationNeedsTheSecretHandedOutWithItsSessionId)
{
    start([](TAppServerOptions &) {});
    auto victim = loggedIn();
    const QString victimId = victim->S().GetSessionId();
    const QString victimSecret = victim->Conn.DBXConnection()->CallbackSecret();
    auto attacker = loggedIn();
    attacker->S().GetSessionId();
    const QString attackerSecret = attacker->Conn.DBXConnection()->CallbackSecret();
    ASSERT_EQ(victimSecret.size(), 64);
    ASSERT_NE(victimSecret, attackerSecret);

    const struct {
        const char *what;
        QString secret;
    } refused[] = {
        {"missing", QString()},
        {"wrong", QString(64, u'0')},
        {"another session's", attackerSecret},
        {"shortened", victimSecret.left(63)},
    };
    for (const auto &r : refused) {
        TCallbackChannelManager mgr;
        mgr.DSPort = Server->Port();
        mgr.ManagerId = QStringLiteral("thief");
        EXPECT_THROW(mgr.RegisterCallback(victimId, std::make_shared<TRecorder>(), r.secret), EServerError) << r.what;
        EXPECT_FALSE(mgr.IsRegistered(victimId)) << r.what;
    }
    // The owner registers with its secret, and a call connection cannot register a channel at all.
    TCallbackChannelManager owner;
    owner.DSPort = Server->Port();
    owner.ManagerId = QStringLiteral("owner");
    auto recorder = std::make_shared<TRecorder>();
    owner.RegisterCallback(victimId, recorder, victimSecret);
    EXPECT_TRUE(owner.IsRegistered(victimId));
    auto admin = loggedIn(QStringLiteral("SYSADMIN"), QStringLiteral("admin"));
    EXPECT_TRUE(admin->S().SendMessageToSomeClient(victimId, QStringLiteral("owner"), QStringLiteral("hello"), 1));
    EXPECT_TRUE(until([&] { return recorder->count() == 1; }, 5000));
    // Nothing refused above ended the victim's session.
    EXPECT_TRUE(victim->S().CheckConnection());
}

TEST_F(ServerLimits, APushArrivesAfterTheIdleLimitHasPassedAndTheChannelEndsWithItsSession)
{
    start([](TAppServerOptions &o) { o.IdleTimeout = 0.6; });
    auto c = loggedIn();
    const QString id = c->S().GetSessionId();
    TCallbackChannelManager mgr;
    mgr.DSPort = Server->Port();
    mgr.ManagerId = QStringLiteral("C1");
    mgr.Wait.HeartbeatInterval = 0.1;
    auto recorder = std::make_shared<TRecorder>();
    mgr.RegisterCallback(id, recorder, c->Conn.DBXConnection()->CallbackSecret());
    // The call connection is used now and then, each time within the idle limit; the channel only pings.
    for (int i = 0; i < 8; ++i) {
        QThread::msleep(200);
        ASSERT_TRUE(c->S().CheckConnection()) << i;
    }
    auto admin = loggedIn(QStringLiteral("SYSADMIN"), QStringLiteral("admin"));
    EXPECT_TRUE(
        admin->S().SendMessageToSomeClient(id, QStringLiteral("C1"), QStringLiteral("after the idle limit"), 1));
    EXPECT_TRUE(until([&] { return recorder->count() == 1; }, 5000));
    // Left idle, the call connection is closed, its session ends and the channel with it.
    EXPECT_TRUE(until([&] { return !mgr.Connected(); }, 5000));
    EXPECT_THROW(c->S().CheckConnection(), ENetError);
    EXPECT_TRUE(logText().contains(QLatin1String("no session is registered on the callback channel")));
}

TEST_F(ServerLimits, TheTimeARequestIsWorkedOnNeverCountsAsIdle)
{
    start([](TAppServerOptions &o) {
        o.IdleTimeout = 0.5;
        o.LoginFreeFailures = 0;
        o.LoginDelayStep = 1.0;   // every login waits a second: longer than the idle limit
        o.LoginDelayMax = 1.0;
    });
    auto c = client();
    EXPECT_NE(c->LogIn(QStringLiteral("DEMO"), QStringLiteral("wrong")), 0);
    EXPECT_EQ(c->LogIn(QStringLiteral("DEMO"), QStringLiteral("demo")), 0);
    EXPECT_TRUE(c->S().CheckConnection());
}

TEST_F(ServerLimits, AClientThatNeverReadsStaysWithinTheQueuedBytesBound)
{
    start([](TAppServerOptions &o) { o.WriteTimeout = 1.0; });
    // A plain socket with a small receive buffer that sends pings and never reads a pong.
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    int small = 4096;
    ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(Server->Port());
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr), 0);
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
    QByteArray pings;
    for (int i = 0; i < 4096; ++i) pings += EncodeFrame(MakePing());
    qint64 sent = 0;
    bool closed = false;
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 8000 && !closed) {
        const ssize_t n = ::send(fd, pings.constData(), size_t(pings.size()), MSG_NOSIGNAL);
        if (n > 0) {
            sent += n;
        } else if (errno == EAGAIN || errno == EWOULDBLOCK) {
            pollfd p{fd, POLLOUT, 0};
            ::poll(&p, 1, 50);
            closed = (p.revents & (POLLERR | POLLHUP)) != 0;
        } else {
            closed = true;
        }
    }
    ::close(fd);
    EXPECT_TRUE(closed) << "the server closes a connection whose answers are not taken";
    EXPECT_GT(sent, 64 * 1024) << "the flood filled the network buffers";
    // At most the one pong being written waited in the server at any time.
    EXPECT_GT(Server->PeakQueuedBytes(), 0);
    EXPECT_LE(Server->PeakQueuedBytes(), EncodeFrame(MakePong()).size());
    EXPECT_TRUE(until([&] { return Server->QueuedBytes() == 0 && Server->OpenConnections() == 0; }, 3000));
    auto c = loggedIn();
    EXPECT_TRUE(c->S().CheckConnection());
}

TEST_F(ServerLimits, ARequestThatWouldTakeFarMoreMemoryDecodedThanItsFrameIsRefused)
{
    start([](TAppServerOptions &o) {
        o.MaxRequestMemoryFactor = 8;
        o.RequestMemorySlack = 1024 * 1024;
    });
    auto c = loggedIn();
    const auto callWith = [&](const QCborValue &param) -> QString {
        QCborMap req = MakeMessage(Msg::KCall, 0);
        req.insert(Msg::Method, QStringLiteral("TrdmCorvan.Get_ServerName"));
        req.insert(Msg::Params, QCborArray{param});
        try {
            c->Conn.DBXConnection()->Request(req);
            return QString();
        } catch (const EServerError &e) {
            return e.Message();
        }
    };
    QCborArray nulls;
    for (int i = 0; i < 400000; ++i) nulls.append(QCborValue(nullptr));
    QCborArray texts;
    for (int i = 0; i < 4000; ++i) texts.append(QString(100, u'x'));
    // Many tiny items: refused before decoding, the session goes on.
    EXPECT_TRUE(callWith(nulls).startsWith(QLatin1String("Refused: the request of"))) << callWith(nulls).toStdString();
    EXPECT_TRUE(c->S().CheckConnection());
    // As many bytes in few items are decoded (the method then finds its parameters wrong).
    const QString big = callWith(texts);
    EXPECT_FALSE(big.startsWith(QLatin1String("Refused: the request of"))) << big.toStdString();
    EXPECT_TRUE(c->S().CheckConnection());
}

TEST_F(ServerLimits, ProvidersPerSessionAreCapped)
{
    start([](TAppServerOptions &o) { o.MaxProvidersPerSession = 4; });
    auto c = loggedIn();
    QStringList names;
    for (int i = 0; i < 4; ++i) names << c->NewProvider();
    QString name;
    try {
        c->S().CreateDynamicProvider(name, true);
        ADD_FAILURE() << "a fifth provider was made";
    } catch (const EServerError &e) {
        EXPECT_TRUE(e.Message().contains(QLatin1String("Refused"))) << e.Message().toStdString();
    }
    EXPECT_EQ(c->S().DeleteDynamicProvider(names.first()), 0);
    EXPECT_FALSE(c->NewProvider().isEmpty());
    // The cap is per session.
    auto other = loggedIn();
    EXPECT_FALSE(other->NewProvider().isEmpty());
}

TEST_F(ServerLimits, ATransactionLeftOpenIsRolledBackItsLocksFreedAndTheNextCallIsTold)
{
    start([](TAppServerOptions &o) { o.TransactionIdleTimeout = 0.3; });
    auto a = loggedIn();
    Variant err;
    ASSERT_EQ(a->S().BeginTransaction(err), 0);
    ASSERT_EQ(a->S().ChangePassword(MD5HexUtf8(QStringLiteral("changed")), QStringLiteral("DEMO"),
                                    MD5HexUtf8(QStringLiteral("demo"))),
              0);
    QThread::msleep(900);
    // Another session writes the same row: the lock is free.
    auto b = loggedIn();
    // The rolled-back change left the old password standing.
    EXPECT_EQ(b->S().ChangePassword(MD5HexUtf8(QStringLiteral("demo")), QStringLiteral("DEMO"),
                                    MD5HexUtf8(QStringLiteral("demo"))),
              0);
    try {
        a->S().CheckConnection();
        ADD_FAILURE() << "the call after the roll-back was not told";
    } catch (const EServerError &e) {
        EXPECT_TRUE(e.Message().contains(QLatin1String("rolled back"))) << e.Message().toStdString();
    }
    // Once: the session goes on, and the change inside the transaction is gone.
    EXPECT_TRUE(a->S().CheckConnection());
    EXPECT_FALSE(a->S().CommitTransaction(err) == 0 &&
                 client()->LogIn(QStringLiteral("DEMO"), QStringLiteral("changed")) == 0);
    EXPECT_EQ(client()->LogIn(QStringLiteral("DEMO"), QStringLiteral("demo")), 0);
}

TEST_F(ServerLimits, FailedLoginsMakeFurtherAttemptsWaitLongerUpToTheLimit)
{
    start([](TAppServerOptions &o) {
        o.LoginFreeFailures = 2;
        o.LoginDelayStep = 0.2;
        o.LoginDelayMax = 0.4;
    });
    auto c = client();
    // Expected wait before each attempt: none for the free failures, then doubling up to the limit.
    const double expected[] = {0, 0, 0.2, 0.4, 0.4};
    for (double wait : expected) {
        QElapsedTimer t;
        t.start();
        EXPECT_NE(c->LogIn(QStringLiteral("DEMO"), QStringLiteral("wrong")), 0);
        EXPECT_GE(double(t.elapsed()) / 1000.0, wait * 0.9) << wait;
    }
    EXPECT_TRUE(logText().contains(QLatin1String("the next attempt waits 0.4 s")));
    EXPECT_TRUE(logText().contains(QLatin1String("waits 0.4 s after failed logins")));
    // The right password still logs in (after its wait) and clears the count: the next failure waits for nothing.
    EXPECT_EQ(c->LogIn(QStringLiteral("DEMO"), QStringLiteral("demo")), 0);
    const qsizetype waits = logText().count(QLatin1String("after failed logins"));
    EXPECT_NE(client()->LogIn(QStringLiteral("DEMO"), QStringLiteral("wrong")), 0);
    EXPECT_EQ(logText().count(QLatin1String("after failed logins")), waits);
}

}   // namespace
}
