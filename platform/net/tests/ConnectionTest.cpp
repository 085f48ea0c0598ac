// The call connection and the calling frame against the scripted loopback server: answers, server errors,
// and every kind of bad answer ending the call with an error and the connection lost.
#include "platform/net/DBXCommand.h"
#include "platform/net/DSAdminClient.h"
#include "platform/net/Frame.h"
#include "platform/net/NetErrors.h"
#include "platform/net/SQLConnection.h"
#include "platform/net/ScriptedServer.h"

#include <gtest/gtest.h>

#include <QtCore/QCborArray>

// Its own scope: the test files of an executable are compiled together in batches.
namespace ConnectionTestUnit {

namespace {

// Runs a small proxy and a bare TDBXCommand over a TSQLConnection to a TScriptedServer that
// publishes one method, Echo. A test scripts the server's reply, makes the call, and checks the
// values, the exception and the state of the connection. An error sent by the server leaves the
// connection usable, while a reply that breaks the protocol, or none at all, marks it as lost
// until it's closed and opened again. The remaining tests cover preparing a command again after a
// reopening, a failed connect, and the connect and disconnect handlers.
constexpr TMethodInfo kEcho{
    "Echo",
    TParamKind::Text,
    {{"Value", TParamKind::Text, TParamDir::In}, {"Back", TParamKind::Variant, TParamDir::Out}}};

// A two-method proxy over the generic frame, as a real proxy is built.
class TTestProxy : public TDSAdminClient {
public:
    using TDSAdminClient::TDSAdminClient;
    QString Echo(const QString &Value, Variant &Back)
    {
        // The entries follow the order of the parameters in kEcho. Value is declared In there; the
        // cast only lets its address fit the same argument type as the Out parameter.
        TProxyArg a[] = {{const_cast<QString *>(&Value)}, {&Back}};
        QString r;
        Invoke(m_echo, kEcho, a, &r);
        return r;
    }
    // Empty at first and handed to Invoke by each Echo, so a command stored here outlives the
    // single call.
    std::unique_ptr<TDBXCommand> m_echo;
};

class ConnectionTest : public ::testing::Test {
protected:
    // The port must be set before Open. The short communication time-out keeps the cases where the
    // server falls silent from holding up the run.
    void SetUp() override
    {
        server.Publish(kEcho);
        conn.Port = server.Port();
        conn.CommunicationTimeout = 0.5;
        conn.Open();
    }
    void Script(TScriptedServer::TReply reply)
    {
        server.On(QStringLiteral("Echo"), [reply](const TScriptedServer::TCall &) { return reply; });
    }
    TScriptedServer server;
    // Declared after server and so destroyed before it: the server is still there while the
    // connection goes down.
    TSQLConnection conn;
};

TEST_F(ConnectionTest, CallCarriesValuesBothWays)
{
    // The first argument of Answer has one entry for each parameter, undefined for the In one; the
    // second is the result.
    server.On(QStringLiteral("Echo"), [](const TScriptedServer::TCall &c) {
        return TScriptedServer::Answer({QCborValue(QCborSimpleType::Undefined), QCborArray{c.Params.at(0), 1}},
                                       c.Params.at(0).toString() + QStringLiteral("!"));
    });
    TTestProxy proxy(conn.DBXConnection(), true);
    Variant back;
    EXPECT_EQ(proxy.Echo(QStringLiteral("здравей"), back), QStringLiteral("здравей!"));
    ASSERT_TRUE(back.IsArray());
    EXPECT_EQ(back[0].ToString(), QStringLiteral("здравей"));
    EXPECT_EQ(back[1].ToInt(), 1);
}

TEST_F(ConnectionTest, BadAnswersEndTheCallWithAnErrorAndLoseTheConnection)
{
    QCborMap wrongId = MakeMessage(QStringLiteral("result"), 99);
    QCborMap wrongKind = MakeMessage(QStringLiteral("push"), 2);
    // "0000001061" announces 0x10 = 16 bytes and sends one, so only the time-out can end that
    // call. The result 12 is a valid item, but kEcho declares a text.
    const struct {
        const char *name;
        TScriptedServer::TReply reply;
    } cases[] = {
        {"malformed CBOR", TScriptedServer::RawBytes(QByteArray::fromHex("000000021c00"))},
        {"truncated frame, then silence", TScriptedServer::RawBytes(QByteArray::fromHex("0000001061"))},
        {"oversized frame", TScriptedServer::RawBytes(QByteArray::fromHex("7fffffff"))},
        {"not a map", TScriptedServer::RawBytes(EncodeFrame(QCborValue(5)))},
        {"answer to another request", TScriptedServer::RawBytes(EncodeFrame(wrongId))},
        {"message of the wrong kind", TScriptedServer::RawBytes(EncodeFrame(wrongKind))},
        {"result of the wrong kind", TScriptedServer::Answer({QCborValue(QCborSimpleType::Undefined), 1}, 12)},
        {"positions missing", TScriptedServer::Answer({}, QStringLiteral("x"))},
        {"socket closed in the middle", TScriptedServer::CloseSocket()},
        {"server hangs", TScriptedServer::Hang()},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        conn.Close();
        conn.Open();
        Script(c.reply);
        TTestProxy proxy(conn.DBXConnection(), true);
        // A value from before the call, to show that a failed call empties the Out argument and
        // doesn't leave the old content in it.
        Variant back = Variant(QStringLiteral("stale"));
        try {
            proxy.Echo(QStringLiteral("x"), back);
            ADD_FAILURE() << "no error raised";
        } catch (const ENetError &e) {
            EXPECT_FALSE(e.Message().isEmpty());
        }
        EXPECT_TRUE(back.IsEmpty());
        EXPECT_TRUE(conn.DBXConnection()->Lost());
        // The loss shows on the inner connection only; the outer one still counts as open. That is
        // why Close has to come before Open: Open on a connected TSQLConnection does nothing.
        EXPECT_TRUE(conn.Connected());
        // Later calls fail at once until the connection is closed and opened again.
        Script(TScriptedServer::Answer({QCborValue(QCborSimpleType::Undefined), 1}, QStringLiteral("ok")));
        // An unchanged count proves that the second call failed on this side, without a request
        // reaching the server, although a good answer was waiting.
        const int before = server.Count(QStringLiteral("call"));
        EXPECT_THROW(proxy.Echo(QStringLiteral("x"), back), ENetError);
        EXPECT_EQ(server.Count(QStringLiteral("call")), before);
    }
    conn.Close();
    conn.Open();
    TTestProxy proxy(conn.DBXConnection(), true);
    Variant back;
    EXPECT_EQ(proxy.Echo(QStringLiteral("x"), back), QStringLiteral("ok"));
}

TEST_F(ConnectionTest, ServerErrorKeepsTheConnection)
{
    Script(TScriptedServer::Error(QStringLiteral("Няма такъв документ")));
    TTestProxy proxy(conn.DBXConnection(), true);
    Variant back;
    EXPECT_THROW(proxy.Echo(QStringLiteral("x"), back), EServerError);
    EXPECT_FALSE(conn.DBXConnection()->Lost());
    Script(TScriptedServer::Answer({QCborValue(QCborSimpleType::Undefined), 1}, QStringLiteral("ok")));
    // The same proxy goes on working after the server's error, with no reopening.
    EXPECT_EQ(proxy.Echo(QStringLiteral("x"), back), QStringLiteral("ok"));
}

TEST_F(ConnectionTest, ACommandPreparedAgainOnANewConnectionKeepsItsInputs)
{
    server.On(QStringLiteral("Echo"), [](const TScriptedServer::TCall &c) {
        return TScriptedServer::Answer({QCborValue(QCborSimpleType::Undefined), QCborValue(nullptr)}, c.Params.at(0));
    });
    TDBXCommand cmd(conn.DBXConnection());
    cmd.CommandType = TDBXCommandTypes_DSServerMethod;
    cmd.Text = QStringLiteral("TrdmCorvan.Echo");
    cmd.Prepare(kEcho);
    // Prepare has laid out the parameters from kEcho: 0 is Value, 1 is Back, and the result
    // follows at 2, where it's read below.
    cmd.Parameters()[0].Value.SetWideString(QStringLiteral("запазено"));
    // The connection is opened again between setting the inputs and running the command.
    conn.Close();
    conn.Open();
    // Reopening makes the earlier preparation void. ExecuteUpdate prepares again by itself, which
    // brings the count to 2, and has to send the input set before the reopening.
    EXPECT_FALSE(cmd.Prepared());
    cmd.ExecuteUpdate();
    EXPECT_EQ(cmd.PrepareCount(), 2);
    EXPECT_EQ(cmd.Parameters()[2].Value.GetWideString(), QStringLiteral("запазено"));
    const auto calls = server.Calls(QStringLiteral("Echo"));
    ASSERT_EQ(calls.size(), 1);
    EXPECT_EQ(calls[0].Params.at(0).toString(), QStringLiteral("запазено"));
}

TEST_F(ConnectionTest, ConnectFailsWithinItsTimeOut)
{
    const quint16 freePort = TScriptedServer::FreePort();
    TSQLConnection c;
    c.Port = freePort;
    c.ConnectTimeout = 1;
    int connects = 0;
    c.AfterConnect = [&](TSQLConnection *) { ++connects; };
    EXPECT_THROW(c.Open(), ENetError);
    EXPECT_FALSE(c.Connected());
    // A connect that failed must not run the handler.
    EXPECT_EQ(connects, 0);
}

TEST_F(ConnectionTest, HandlersRunAfterConnectAndAfterDisconnect)
{
    TSQLConnection c;
    c.Port = server.Port();
    QStringList events;
    c.AfterConnect = [&](TSQLConnection *) { events << QStringLiteral("connect"); };
    c.AfterDisconnect = [&](TSQLConnection *) { events << QStringLiteral("disconnect"); };
    c.Open();
    c.Open();
    c.Close();
    c.Close();
    // The second Open and the second Close change nothing, so each handler runs once.
    EXPECT_EQ(events, (QStringList{QStringLiteral("connect"), QStringLiteral("disconnect")}));
    EXPECT_GT(c.DBXConnection()->Generation(), 0u);
}

}   // namespace
}
