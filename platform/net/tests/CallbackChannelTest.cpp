// The client side of the callback channel: registration under the session and client ids, pushed messages
// delivered in order to the UI thread, answers going back to the server.
#include "platform/net/CallbackChannel.h"
#include "platform/net/NetErrors.h"
#include "platform/net/ScriptedServer.h"
#include "testkit/Application.h"

#include <gtest/gtest.h>

#include <QtCore/QCborMap>
#include <QtCore/QCoreApplication>
#include <QtCore/QDeadlineTimer>
#include <QtCore/QThread>

// Its own scope: the test files of an executable are compiled together in batches.
namespace CallbackChannelTestUnit {

namespace {

// Drives a TCallbackChannelManager against a TScriptedServer on a port of its own. A test sets the
// port, registers a callback under a session name and lets the server push items built by Message;
// what the callback gives travels back as an answer that the server records. DSPort has to be set
// before the first registration, because registering is what opens the connection. The tests cover
// delivery through the event loop, a callback that throws, a port without a server, and a dropped
// connection.
QCborValue Message(const QString &text, const QString &level)
{
    QCborMap m;
    m.insert(QStringLiteral("msg"), text);
    m.insert(QStringLiteral("level"), level);
    return m;
}

TEST(CallbackChannel, PushedMessagesReachTheUiThreadInOrder)
{
    EnsureCoreApplication();
    TScriptedServer server;
    TCallbackChannelManager mgr;
    mgr.DSPort = server.Port();
    mgr.ManagerId = QStringLiteral("client-1");
    QStringList shown;
    QList<Qt::HANDLE> threads;
    mgr.RegisterCallback(QStringLiteral("session-7"), std::make_shared<TQueuedCallback>([&](const QCborValue &arg) {
                             shown << arg.toMap().value(QStringLiteral("msg")).toString();
                             threads << QThread::currentThreadId();
                         }));
    EXPECT_TRUE(mgr.IsRegistered(QStringLiteral("session-7")));
    EXPECT_EQ(server.Registrations(), QStringList{QStringLiteral("client-1/session-7")});
    for (int i = 0; i < 5; ++i)
        ASSERT_TRUE(server.Push(QStringLiteral("session-7"),
                                Message(QStringLiteral("съобщение %1").arg(i), QStringLiteral("0"))));
    // The answers are awaited first and the shown texts afterwards, so the server's side and this
    // thread's side are checked apart, each with its own time limit.
    ASSERT_TRUE(server.WaitForPushAnswers(5, 10));
    for (const QCborValue &a : server.PushAnswers()) EXPECT_TRUE(a.isTrue());
    // Queued calls reach this thread while it processes events. The deadline ends the loop if a
    // message never comes, and the ASSERT that follows stops the test before the lists are
    // indexed.
    QDeadlineTimer deadline(10000);
    while (shown.size() < 5 && !deadline.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    ASSERT_EQ(shown.size(), 5);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(shown[i], QStringLiteral("съобщение %1").arg(i));
        EXPECT_EQ(threads[i], QThread::currentThreadId());
    }
    mgr.UnregisterCallback(QStringLiteral("session-7"));
    EXPECT_FALSE(mgr.IsRegistered(QStringLiteral("session-7")));
    EXPECT_TRUE(server.Registrations().isEmpty());
    // Removing the last registration also closes the connection.
    EXPECT_FALSE(mgr.Connected());
}

TEST(CallbackChannel, CallbackRunsOnTheListenerAndItsFailureGoesBackAsAnError)
{
    struct TFailing : TChannelCallback {
        QCborValue Execute(const QCborValue &) override { throw Exception(QStringLiteral("нецяло число")); }
    };
    TScriptedServer server;
    TCallbackChannelManager mgr;
    mgr.DSPort = server.Port();
    mgr.ManagerId = QStringLiteral("c");
    mgr.RegisterCallback(QStringLiteral("s"), std::make_shared<TFailing>());
    ASSERT_TRUE(server.Push(QStringLiteral("s"), Message(QStringLiteral("x"), QStringLiteral("abc"))));
    ASSERT_TRUE(server.WaitForPushAnswers(1, 10));
    // The exception's text is the answer, where the callback that went well in the test above
    // answered true.
    EXPECT_EQ(server.PushAnswers()[0].toString(), QStringLiteral("нецяло число"));
    EXPECT_TRUE(mgr.Connected());   // the channel goes on
}

TEST(CallbackChannel, RegistrationFailsClearlyWithoutAServer)
{
    const quint16 freePort = TScriptedServer::FreePort();
    TCallbackChannelManager mgr;
    mgr.DSPort = freePort;
    mgr.ConnectionTimeout = 1;
    EXPECT_THROW(
        mgr.RegisterCallback(QStringLiteral("s"), std::make_shared<TQueuedCallback>([](const QCborValue &) {})),
        ENetError);
    EXPECT_FALSE(mgr.IsRegistered(QStringLiteral("s")));
}

TEST(CallbackChannel, DroppedChannelIsReportedAndReopenedByTheNextRegistration)
{
    TScriptedServer server;
    TCallbackChannelManager mgr;
    mgr.DSPort = server.Port();
    mgr.ManagerId = QStringLiteral("c");
    mgr.RegisterCallback(QStringLiteral("s1"), std::make_shared<TQueuedCallback>([](const QCborValue &) {}));
    server.DropConnections();
    // This thread only sleeps and processes no events, so the manager has to notice the drop by
    // itself; its state is polled every 10 ms.
    QDeadlineTimer deadline(10000);
    while (mgr.Connected() && !deadline.hasExpired()) QThread::msleep(10);
    EXPECT_FALSE(mgr.Connected());
    mgr.RegisterCallback(QStringLiteral("s2"), std::make_shared<TQueuedCallback>([](const QCborValue &) {}));
    EXPECT_TRUE(mgr.Connected());
    // One connection opened for s1, and one more for s2 after the drop.
    EXPECT_EQ(server.Connections(), 2);
}

}   // namespace
}
