// Waiting for the server: heartbeats keep a long call alive, a silent server is found dead in the dead time, a
// call before the login is bounded, the wait observer sees long waits and can stop them, and the callback
// channel pings an idle server and notices one that went silent.
#include "platform/net/CallbackChannel.h"
#include "platform/net/DBXCommand.h"
#include "platform/net/DSAdminClient.h"
#include "platform/net/Frame.h"
#include "platform/net/Heartbeat.h"
#include "platform/net/NetErrors.h"
#include "platform/net/SQLConnection.h"
#include "platform/net/ScriptedServer.h"

#include <gtest/gtest.h>

#include <QtCore/QCborArray>
#include <QtCore/QElapsedTimer>
#include <QtCore/QThread>

#include <sys/socket.h>
#include <unistd.h>

// Its own scope: the test files of an executable are compiled together in batches.
namespace HeartbeatTestUnit {

namespace {

// Drives real calls from a proxy over a TSQLConnection to a TScriptedServer, whose scripted reply
// decides whether an answer, only beats or nothing at all comes back. The fixture shrinks the
// intervals to fractions of a second, so the tests can measure how long a call took as well as its
// result and error text. Most tests log in first, because that lifts the short bound on waits, and
// script Work before running it through RunWork. What the wait looked like from outside is read
// from the shared observer afterwards. Frame recognition, the beat sender and the callback channel
// are tested without the fixture, on raw bytes, a socket pair and a server of their own.
constexpr TMethodInfo kWork{"Work", TParamKind::Int32, {{"Steps", TParamKind::Int32, TParamDir::In}}};
constexpr TMethodInfo kLogIn{"LogIn", TParamKind::Int32, {{"User", TParamKind::Text, TParamDir::In}}};

// A minimal client proxy written by hand. Each method wraps its arguments by address, hands Invoke
// its own command slot and method description, and returns the result Invoke stored in r.
class TProxy : public TDSAdminClient {
public:
    using TDSAdminClient::TDSAdminClient;
    int Work(int steps)
    {
        TProxyArg a[] = {{&steps}};
        int r = 0;
        Invoke(m_work, kWork, a, &r);
        return r;
    }
    int LogIn(QString user)
    {
        TProxyArg a[] = {{&user}};
        int r = 0;
        Invoke(m_login, kLogIn, a, &r);
        return r;
    }
    // One slot per method, passed again on every call of that method. The first call of a method
    // also sends a prepare, which takes a request number of its own.
    std::unique_ptr<TDBXCommand> m_work, m_login;
};

// An observer that records what it saw and polls the wait as a busy window does; it stops the wait once
// stopping is offered when told to.
class TRecordingObserver : public INetWaitObserver {
public:
    bool StopWhenOffered = false;
    bool Raise = false;
    int Calls = 0;
    QString What;
    bool Bounded = false;
    bool OfferedAtFirst = false;
    double ElapsedAtFirst = -1;
    // Stays -1 when stopping was not offered during the polling, which makes a check such as "at
    // least 0.5" fail rather than pass by accident.
    double OfferedAfter = -1;
    std::function<void()> During;   // run once the wait is shown (a handler of the busy window's event loop)
    void Wait(INetWait &wait) override
    {
        ++Calls;
        // Runs before anything is read from the wait, so a handler that closes the connection here
        // leaves the rest of this method working on a wait whose connection is already gone.
        if (During) During();
        What = wait.What();
        Bounded = wait.Bounded();
        OfferedAtFirst = wait.StopOffered();
        ElapsedAtFirst = wait.Elapsed();
        // Thrown after the first readings are recorded but before the first Poll, so the call has
        // to finish its wait without any help from the observer.
        if (Raise) throw Exception(QStringLiteral("no window today"));
        // Poll returning false is the only way out of the loop. Stop does not leave it directly;
        // the next Poll has to report the end of the wait.
        while (wait.Poll(20)) {
            if (wait.StopOffered() && OfferedAfter < 0) OfferedAfter = wait.Elapsed();
            if (StopWhenOffered && wait.StopOffered()) wait.Stop();
        }
    }
};

class Heartbeat : public ::testing::Test {
protected:
    void SetUp() override
    {
        server.Publish(kWork);
        server.Publish(kLogIn);
        // Set before the connection is opened, as are the client's limits below. The delays are
        // ordered 0.1 for showing, 0.5 for offering the stop and 0.6 for the dead time, so each
        // stage can be told apart by the time measured.
        server.SetHeartbeatInterval(0.05);
        conn.Port = server.Port();
        conn.CommunicationTimeout = 0.3;   // before the login
        conn.Wait.DeadTime = 0.6;          // a dozen of the server's beats
        conn.Wait.BusyDelay = 0.1;
        conn.Wait.OfferStopAfter = 0.5;
        conn.WaitObserver = observer;
        conn.Open();
        // Built once per test on the connection object that exists after Open. Tests keep using
        // this proxy after Close and Open, so they rely on it working across a reconnection.
        proxy = std::make_unique<TProxy>(conn.DBXConnection(), true);
    }
    void Script(TScriptedServer::TReply reply)
    {
        // The reply is copied into the handler, so each Work gets the same one until a test
        // scripts another.
        server.On(QStringLiteral("Work"), [reply](const TScriptedServer::TCall &) { return reply; });
    }
    // Logs in with result 0, the value that counts as success. A failed ASSERT here leaves only
    // this helper, not the test that called it.
    void LogIn()
    {
        server.On(QStringLiteral("LogIn"), [](const TScriptedServer::TCall &) {
            return TScriptedServer::Answer({QCborValue(QCborSimpleType::Undefined)}, 0);
        });
        ASSERT_EQ(proxy->LogIn(QStringLiteral("DEMO")), 0);
        ASSERT_TRUE(conn.DBXConnection()->LoggedIn());
    }
    // Runs Work and returns the error text (empty when it answered) and the seconds it took.
    QString RunWork(double *seconds = nullptr, int *result = nullptr)
    {
        // Only ENetError becomes an error text; another exception escapes and fails the test. The
        // time is written on both paths, but the result only when the call answered, so on failure
        // the caller's variable keeps its old value.
        QElapsedTimer t;
        t.start();
        QString error;
        try {
            const int r = proxy->Work(3);
            if (result) *result = r;
        } catch (const ENetError &e) {
            error = e.Message();
        }
        if (seconds) *seconds = double(t.elapsed()) / 1000.0;
        return error;
    }

    // Members are destroyed in reverse order, so the proxy goes before the connection it uses, and
    // the connection before the server it talks to.
    TScriptedServer server;
    TSQLConnection conn;
    std::shared_ptr<TRecordingObserver> observer = std::make_shared<TRecordingObserver>();
    std::unique_ptr<TProxy> proxy;
};

TEST(HeartbeatFrames, AreToldFromOtherMessagesByTheirBody)
{
    // Kind and id are those of a real ping; the 64 characters of padding make only the size wrong.
    // That shows the recognition refuses a long body even when its content would fit.
    QCborMap bigPing = MakePing();
    bigPing.insert(QStringLiteral("pad"), QString(64, QLatin1Char('x')));
    const struct {
        const char *name;
        QByteArray body;
        THeartbeat expected;
    } cases[] = {
        {"ping", EncodeFrame(MakePing()).mid(4), THeartbeat::Ping},
        {"pong", EncodeFrame(MakePong()).mid(4), THeartbeat::Pong},
        {"a result", EncodeFrame(MakeMessage(Msg::KResult, 0)).mid(4), THeartbeat::None},
        {"an error", EncodeFrame(MakeError(1, QStringLiteral("x"))).mid(4), THeartbeat::None},
        {"a padded ping (too long to be one)", EncodeFrame(bigPing).mid(4), THeartbeat::None},
        {"not a map", EncodeFrame(QCborValue(QStringLiteral("ping"))).mid(4), THeartbeat::None},
        {"a truncated ping", EncodeFrame(MakePing()).mid(4).chopped(2), THeartbeat::None},
        {"a ping with bytes after it", EncodeFrame(MakePing()).mid(4) + QByteArray(1, '\0'), THeartbeat::None},
        {"empty", QByteArray(), THeartbeat::None},
    };
    for (const auto &c : cases) EXPECT_EQ(int(HeartbeatOf(c.body)), int(c.expected)) << c.name;
    // The bytes on the wire, as the protocol document shows them.
    EXPECT_EQ(EncodeFrame(MakePing()).toHex(' '), QByteArray("00 00 00 0c a2 61 6b 64 70 69 6e 67 62 69 64 00"));
    // The first four bytes are the length, 0x0c = 12, and count only the body after them, 16 bytes
    // in all. This is why the cases above cut the prefix with mid(4) before asking HeartbeatOf.
    EXPECT_EQ(EncodeFrame(MakePong()).toHex(' '), QByteArray("00 00 00 0c a2 61 6b 64 70 6f 6e 67 62 69 64 00"));
}

TEST_F(Heartbeat, LateAnswerOfALiveServerArrivesLongAfterTheDeadTime)
{
    LogIn();
    // 1.5 seconds is two and a half dead times of 0.6, so the call survives only if the beats
    // arriving every 0.05 keep renewing the dead time.
    Script(TScriptedServer::AnswerLate(1.5, {QCborValue(QCborSimpleType::Undefined)}, 42));
    double seconds = 0;
    int result = 0;
    EXPECT_EQ(RunWork(&seconds, &result), QString());
    EXPECT_EQ(result, 42);
    EXPECT_GE(seconds, 1.4);
    EXPECT_GE(server.BeatsSent(), 5) << "the server beat while it worked";
    EXPECT_FALSE(conn.DBXConnection()->Lost());
    // The wait was shown once, after the busy delay, as the call it was.
    EXPECT_EQ(observer->Calls, 1);
    EXPECT_EQ(observer->What, QStringLiteral("TrdmCorvan.Work"));
    EXPECT_FALSE(observer->Bounded);
    EXPECT_GE(observer->ElapsedAtFirst, 0.09);
    EXPECT_GE(observer->OfferedAfter, 0.5) << "stopping is offered after OfferStopAfter";
    // The offer is due at 0.5 but is noticed only between polls, hence an upper limit with room
    // for a slow machine.
    EXPECT_LT(observer->OfferedAfter, 1.2);
    // The connection is in step: the next call gets its own answer.
    Script(TScriptedServer::Answer({QCborValue(QCborSimpleType::Undefined)}, 7));
    EXPECT_EQ(RunWork(nullptr, &result), QString());
    EXPECT_EQ(result, 7);
}

TEST_F(Heartbeat, ShortCallIsNotShown)
{
    // The answer comes at once, well inside the busy delay of 0.1, so the observer must not be
    // called at all.
    LogIn();
    Script(TScriptedServer::Answer({QCborValue(QCborSimpleType::Undefined)}, 1));
    EXPECT_EQ(RunWork(), QString());
    EXPECT_EQ(observer->Calls, 0);
}

TEST_F(Heartbeat, ServerThatKeepsBeatingIsWaitedForUntilTheUserStops)
{
    LogIn();
    observer->StopWhenOffered = true;
    // Beats without an answer: the dead time never runs out, and after the login there is no other
    // bound, so only the observer's Stop can end this wait.
    Script(TScriptedServer::Hang());
    double seconds = 0;
    const QString error = RunWork(&seconds);
    EXPECT_TRUE(error.contains(QStringLiteral("stopped"))) << error.toStdString();
    EXPECT_GE(seconds, 0.45) << "not before stopping was offered";
    EXPECT_LT(seconds, 3.0);
    EXPECT_TRUE(conn.DBXConnection()->Lost()) << "a stopped wait is a lost connection";
    // Every later call fails at once, until the connection is opened again.
    EXPECT_FALSE(RunWork().isEmpty());
    conn.Close();
    // Opening again clears the lost state. The new connection is not logged in, but the immediate
    // answer below fits easily within the bound of 0.3.
    conn.Open();
    Script(TScriptedServer::Answer({QCborValue(QCborSimpleType::Undefined)}, 5));
    EXPECT_EQ(RunWork(), QString());
}

TEST_F(Heartbeat, SilentServerIsFoundDeadWithinTheDeadTime)
{
    LogIn();
    // Without an observer nobody polls from outside, so the call itself has to notice the silence.
    conn.WaitObserver = nullptr;
    Script(TScriptedServer::Silent());
    double seconds = 0;
    const QString error = RunWork(&seconds);
    EXPECT_TRUE(error.contains(QStringLiteral("no sign of life"))) << error.toStdString();
    EXPECT_GE(seconds, 0.55);
    EXPECT_LT(seconds, 2.5);
    EXPECT_TRUE(conn.DBXConnection()->Lost());
}

TEST_F(Heartbeat, BeforeTheLoginEveryWaitIsBoundedAndStoppingIsOfferedAtOnce)
{
    Script(TScriptedServer::Hang());   // beats keep coming, the bound ends the wait all the same
    double seconds = 0;
    const QString error = RunWork(&seconds);
    EXPECT_TRUE(error.contains(QStringLiteral("in time"))) << error.toStdString();
    EXPECT_GE(seconds, 0.25);
    EXPECT_LT(seconds, 2.0);
    // The bound of 0.3 is longer than the busy delay of 0.1, so the wait is still shown once. The
    // stop is offered on that first look, although OfferStopAfter is 0.5.
    EXPECT_EQ(observer->Calls, 1);
    EXPECT_TRUE(observer->Bounded);
    EXPECT_TRUE(observer->OfferedAtFirst);
}

TEST_F(Heartbeat, OnlyASuccessfulLogInLiftsTheBoundAndANewConnectionStartsBoundedAgain)
{
    // The handler holds this variable by reference, so changing it to 0 below changes the next
    // login's answer without scripting the server again.
    int answer = -1;
    server.On(QStringLiteral("LogIn"), [&answer](const TScriptedServer::TCall &) {
        return TScriptedServer::Answer({QCborValue(QCborSimpleType::Undefined)}, answer);
    });
    EXPECT_EQ(proxy->LogIn(QStringLiteral("DEMO")), -1);
    EXPECT_FALSE(conn.DBXConnection()->LoggedIn());
    answer = 0;
    EXPECT_EQ(proxy->LogIn(QStringLiteral("DEMO")), 0);
    EXPECT_TRUE(conn.DBXConnection()->LoggedIn());
    conn.Close();
    conn.Open();
    EXPECT_FALSE(conn.DBXConnection()->LoggedIn());
}

TEST_F(Heartbeat, ObserverThatFailsDoesNotFailTheCall)
{
    LogIn();
    observer->Raise = true;
    // 0.5 lies past the busy delay, so the observer is really called and throws, and short of the
    // dead time. One call in total shows that it is not tried again during the same wait.
    Script(TScriptedServer::AnswerLate(0.5, {QCborValue(QCborSimpleType::Undefined)}, 9));
    int result = 0;
    EXPECT_EQ(RunWork(nullptr, &result), QString());
    EXPECT_EQ(result, 9);
    EXPECT_EQ(observer->Calls, 1);
}

TEST_F(Heartbeat, ClosingTheConnectionWhileACallWaitsEndsThatCallAndLeavesTheNextConnectionAlone)
{
    LogIn();
    Script(TScriptedServer::Hang());
    // Runs inside the waiting call, on the same connection object. The call must fail for the
    // connection it started on and must not mark the new one as lost.
    observer->During = [this] {
        conn.Close();
        conn.Open();   // a reconnection made by some handler while the call waits
    };
    const QString error = RunWork();
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(conn.DBXConnection()->Lost()) << "the new connection is not the one that failed";
    // Cleared so that a later wait, if shown, would not reconnect once more in the middle of the
    // next call.
    observer->During = nullptr;
    Script(TScriptedServer::Answer({QCborValue(QCborSimpleType::Undefined)}, 4));
    int result = 0;
    EXPECT_EQ(RunWork(nullptr, &result), QString());
    EXPECT_EQ(result, 4);
}

TEST_F(Heartbeat, PingFromTheServerDuringACallIsAnsweredAndSkipped)
{
    // The id must match the execute request. This test does not log in: the prepare of Work is 1
    // and its execute 2, and a login beforehand would shift both.
    QCborMap answer = MakeMessage(Msg::KResult, 2);   // the prepare was request 1
    answer.insert(Msg::Params, QCborArray{QCborValue(QCborSimpleType::Undefined)});
    answer.insert(Msg::Result, 11);
    Script(TScriptedServer::RawBytes(EncodeFrame(MakePing()) + EncodeFrame(MakePong()) + EncodeFrame(answer)));
    int result = 0;
    EXPECT_EQ(RunWork(nullptr, &result), QString());
    EXPECT_EQ(result, 11);
    QElapsedTimer t;
    t.start();
    while (server.Count(Msg::KPong) < 1 && t.elapsed() < 3000) QThread::msleep(10);
    // The server reads the client's pong on its own time, hence the polling loop before this
    // check. Exactly one is expected: the ping is answered, the pong sent along with it is not.
    EXPECT_EQ(server.Count(Msg::KPong), 1);
}

// Reads every whole frame from fd within ms milliseconds.
QList<QCborValue> readFrames(int fd, int ms)
{
    QElapsedTimer t;
    t.start();
    TFrameReader reader;
    QList<QCborValue> out;
    char buf[256];
    // Runs for the full time even after frames have arrived, because callers also use an empty
    // result as proof that nothing was sent.
    while (t.elapsed() < ms) {
        // Does not block, so the deadline holds. No data and a closed peer both take the short
        // sleep below.
        const ssize_t n = ::recv(fd, buf, sizeof buf, MSG_DONTWAIT);
        if (n > 0)
            reader.Append(buf, n);
        else
            QThread::msleep(5);
        // One read may bring several frames or part of one; the reader keeps the incomplete rest
        // for the next read.
        QCborValue item;
        while (reader.Next(item)) out.append(item);
    }
    return out;
}

TEST(HeartbeatSender, BeatsOnlyWhileBusyAndOnlyAfterAWholeInterval)
{
    int fds[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
    {
        // Each sender lives in its own block, so it is gone before the next one writes to the same
        // socket and before the sockets are closed.
        THeartbeatSender slow(fds[0], 0.5);
        {
            THeartbeatSender::Busy busy(&slow);   // shorter than the interval: no beat
            QThread::msleep(20);
        }
        EXPECT_TRUE(readFrames(fds[1], 150).isEmpty());
        EXPECT_EQ(slow.Count(), 0);
    }
    {
        THeartbeatSender sender(fds[0], 0.05);
        {
            THeartbeatSender::Busy busy(&sender);
            // 330 ms at one beat per 50 ms gives 6 beats. The limits of 2 and 7 below leave room
            // for a loaded machine.
            QThread::msleep(330);
        }
        const QList<QCborValue> beats = readFrames(fds[1], 100);
        EXPECT_GE(beats.size(), 2);
        EXPECT_LE(beats.size(), 7);
        for (const QCborValue &b : beats) EXPECT_EQ(MessageKind(b), Msg::KPong);
        // The beats waited in the socket's buffer until they were read, so what the sender counted
        // must equal what arrived.
        EXPECT_EQ(sender.Count(), beats.size());
        EXPECT_TRUE(readFrames(fds[1], 150).isEmpty()) << "no beat once the work is over";
    }
    ::close(fds[0]);
    ::close(fds[1]);
}

TEST(HeartbeatChannel, IdleChannelPingsAndStaysWhileTheServerAnswers)
{
    TScriptedServer server;
    TCallbackChannelManager mgr;
    mgr.DSPort = server.Port();
    mgr.ManagerId = QStringLiteral("client-1");
    mgr.Wait.HeartbeatInterval = 0.05;
    mgr.Wait.DeadTime = 0.3;
    // There is no separate call to open the channel: registering the callback brings it up, so the
    // port, id and intervals have to be set before.
    mgr.RegisterCallback(QStringLiteral("s1"), std::make_shared<TQueuedCallback>([](const QCborValue &) {}));
    QThread::msleep(900);   // three dead times
    EXPECT_TRUE(mgr.Connected());
    // 900 ms at one ping per 50 ms would allow about 18; five are enough to show that an idle
    // channel keeps pinging.
    EXPECT_GE(server.Count(Msg::KPing), 5);
    server.GoSilent();
    QElapsedTimer t;
    t.start();
    while (mgr.Connected() && t.elapsed() < 5000) QThread::msleep(10);
    EXPECT_FALSE(mgr.Connected()) << "a silent server is found dead";
    // Five dead times of 0.3. The loop above gives up only after 5 seconds, so a late discovery
    // fails here rather than hanging the test.
    EXPECT_LT(t.elapsed(), 1500);
}

}   // namespace
}
