// Heartbeats on the stand-in server: a ping is answered at once on a call connection and on a callback channel,
// and the answers leave the connection in step.
#include "appserver/server/AppServer.h"

#include "platform/net/CallbackChannel.h"
#include "platform/net/Frame.h"
#include "platform/net/NetErrors.h"
#include "platform/net/Protocol.h"
#include "platform/net/SocketIO.h"
#include "testkit/TestServer.h"

#include <gtest/gtest.h>

#include <QtCore/QCborArray>
#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QTemporaryDir>
#include <QtCore/QThread>
#include <QtNetwork/QTcpSocket>

// Its own scope: the test files of an executable are compiled together in batches.
namespace HeartbeatTestUnit {

namespace {

class AppServerHeartbeat : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        s_test = new TTestAppServer({QStringLiteral("demo")});
        s_test->Options().LogPath = QStringLiteral("-");
        s_test->Options().HeartbeatInterval = 0.05;
        s_test->Start();
        s_server = &s_test->Server();
    }
    static void TearDownTestSuite()
    {
        delete s_test;
        s_test = nullptr;
        s_server = nullptr;
    }

    static void connect(QTcpSocket &sock) { ConnectSocket(sock, QStringLiteral("127.0.0.1"), s_server->Port(), 5); }
    // Sends request and returns the next frame that is not a pong.
    static QCborMap exchange(QTcpSocket &sock, TFrameReader &reader, const QCborMap &request)
    {
        WriteFrame(sock, request, DeadlineIn(5));
        for (;;) {
            QCborValue answer;
            ReadFrame(sock, reader, answer, DeadlineIn(5));
            if (MessageKind(answer) != Msg::KPong) return answer.toMap();
        }
    }
    static QString sessionId(QTcpSocket &sock, TFrameReader &reader, QString *secret = nullptr)
    {
        QCborMap prepare = MakeMessage(Msg::KPrepare, 1);
        prepare.insert(Msg::Method, QStringLiteral("TrdmCorvan.GetSessionId"));
        EXPECT_EQ(MessageKind(exchange(sock, reader, prepare)), Msg::KResult);
        QCborMap call = MakeMessage(Msg::KCall, 2);
        call.insert(Msg::Method, QStringLiteral("TrdmCorvan.GetSessionId"));
        call.insert(Msg::Params, QCborArray());
        const QCborMap answer = exchange(sock, reader, call);
        EXPECT_EQ(MessageKind(answer), Msg::KResult);
        EXPECT_EQ(MessageId(answer), 2u);
        if (secret) *secret = answer.value(Msg::Secret).toString();
        return answer.value(Msg::Result).toString();
    }

    static inline TTestAppServer *s_test = nullptr;
    static inline TAppServer *s_server = nullptr;
};

TEST_F(AppServerHeartbeat, PingOnACallConnectionIsAnsweredAtOnceAndCallsStayInStep)
{
    QTcpSocket sock;
    connect(sock);
    TFrameReader reader;
    for (int i = 0; i < 3; ++i) {
        WriteFrame(sock, MakePing(), DeadlineIn(5));
        QCborValue answer;
        ASSERT_TRUE(ReadFrame(sock, reader, answer, DeadlineIn(2)));
        EXPECT_EQ(MessageKind(answer), Msg::KPong);
        EXPECT_EQ(MessageId(answer), 0u);
    }
    EXPECT_FALSE(sessionId(sock, reader).isEmpty());
    // A pong sent to the server is taken silently: the next request is answered as usual.
    WriteFrame(sock, MakePong(), DeadlineIn(5));
    QCborMap prepare = MakeMessage(Msg::KPrepare, 3);
    prepare.insert(Msg::Method, QStringLiteral("TrdmCorvan.CheckConnection"));
    const QCborMap answer = exchange(sock, reader, prepare);
    EXPECT_EQ(MessageKind(answer), Msg::KResult);
    EXPECT_EQ(MessageId(answer), 3u);
}

TEST_F(AppServerHeartbeat, CallbackChannelStaysAliveOverManyDeadTimesBecauseThePingsAreAnswered)
{
    QTcpSocket call;
    connect(call);
    TFrameReader reader;
    QString secret;
    const QString session = sessionId(call, reader, &secret);
    ASSERT_FALSE(session.isEmpty());

    TCallbackChannelManager mgr;
    mgr.DSPort = s_server->Port();
    mgr.ManagerId = QStringLiteral("heartbeat-client");
    mgr.Wait.HeartbeatInterval = 0.05;
    mgr.Wait.DeadTime = 0.5;
    try {
        mgr.RegisterCallback(session, std::make_shared<TQueuedCallback>([](const QCborValue &) {}), secret);
    } catch (const EServerError &) {
        // A registration the server refuses leaves the channel connection open: it still answers pings.
    }
    QThread::msleep(1200);
    EXPECT_TRUE(mgr.Connected()) << "the server answered the channel's pings";
}

}   // namespace
}
