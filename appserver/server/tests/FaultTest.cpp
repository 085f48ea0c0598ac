// Faults over real sockets: malformed frames, clients that disappear mid-transaction, document locks held and
// released with the session, sessions that do not block one another, and the executable started as a process.
#include "AppServerFixture.h"

#include "data/ClientDataSet.h"
#include "net/Frame.h"
#include "net/Protocol.h"
#include "net/NetErrors.h"
#include "net/SocketIO.h"

#include <QtCore/QCborArray>
#include <QtCore/QFileInfo>
#include <QtCore/QProcess>
#include <QtCore/QSet>
#include <QtCore/QtEndian>
#include <QtNetwork/QTcpSocket>
#include <atomic>
#include <thread>

namespace {

QByteArray frameOf(const QByteArray &body)
{
    QByteArray f(4, '\0');
    qToBigEndian<quint32>(quint32(body.size()), f.data());
    return f + body;
}

// True when the server closed the socket within a few seconds.
bool closedByServer(QTcpSocket &s)
{
    for (int i = 0; i < 50 && s.state() == QAbstractSocket::ConnectedState; ++i)
        s.waitForReadyRead(100), s.readAll();
    return s.state() != QAbstractSocket::ConnectedState;
}

} // namespace

TEST_F(AppServerTest, AMalformedFrameClosesThatConnectionOnly)
{
    auto good = LoggedIn();
    const QByteArray bad[] = {
        frameOf(QByteArray("\xff\xff\xff", 3)),                                  // not CBOR
        frameOf(QCborValue(QStringLiteral("just a text")).toCbor()),             // not a message
        frameOf(QCborValue(QCborMap{{QStringLiteral("k"), QStringLiteral("call")}}).toCbor()),   // no id
        QByteArray("\x7f\xff\xff\xff", 4),                                         // announces 2 GiB
        frameOf(QByteArray()),                                                     // empty body
    };
    for (const QByteArray &bytes : bad) {
        QTcpSocket s;
        ConnectSocket(s, QStringLiteral("127.0.0.1"), Server->Port(), 5);
        s.write(bytes);
        s.flush();
        EXPECT_TRUE(closedByServer(s)) << bytes.toHex().toStdString();
    }
    // A provider request of the wrong shape is malformed too.
    {
        QTcpSocket s;
        ConnectSocket(s, QStringLiteral("127.0.0.1"), Server->Port(), 5);
        QCborMap m = MakeMessage(Msg::KProvider, 1);
        m.insert(Msg::Provider, QStringLiteral("dsp1"));
        m.insert(Msg::Op, QStringLiteral("next"));
        WriteFrame(s, m, DeadlineIn(5));
        TFrameReader reader;
        QCborValue answer;
        ReadFrame(s, reader, answer, DeadlineIn(5));
        EXPECT_EQ(MessageKind(answer), Msg::KError);   // before login: an error answer, the connection stays
        EXPECT_EQ(s.state(), QAbstractSocket::ConnectedState);
    }
    // The other session goes on.
    EXPECT_TRUE(good->S().CheckConnection());
    Variant v;
    EXPECT_EQ(good->S().RequestValue(0, QStringLiteral("N_Company"), QStringLiteral("Name"), Variant::Null(), v, false), 2);
}

TEST_F(AppServerTest, AClientThatDisappearsMidTransactionIsRolledBackAndItsLocksFreed)
{
    auto a = LoggedIn(), b = LoggedIn(QStringLiteral("IVAN"), QStringLiteral("ivan2024"));
    Variant err;
    ASSERT_EQ(a->S().BeginTransaction(err), 0);
    ASSERT_EQ(a->S().ExecuteSQLScript(QStringLiteral("UPDATE N_Company SET City = 'Русе' WHERE Id = '1'")), 0);
    QString holder;
    ASSERT_EQ(a->S().CheckOutDocument(QStringLiteral("SALE-1"), 0, holder), 0);
    const QString prov = a->NewProvider();
    // While a holds its transaction, b reads the committed value at once (readers never wait for writers).
    EXPECT_EQ(VarToStr(b->Value(QStringLiteral("SELECT City FROM N_Company WHERE Id = '1'"))), QStringLiteral("София"));
    EXPECT_EQ(b->S().CheckOutDocument(QStringLiteral("sale-1"), 0, holder), -2);
    EXPECT_EQ(holder, QStringLiteral("DEMO"));
    EXPECT_EQ(b->S().CheckOutDocument(QString(), 0, holder), 0);   // no id: nothing to lock
    EXPECT_EQ(Server->Registry().LockCount(), 1);

    a->Conn.DBXConnection()->Abandon(QStringLiteral("the test drops the client"));   // the socket goes away
    ASSERT_TRUE(WaitForSessions(1));
    EXPECT_EQ(Server->Registry().LockCount(), 0);
    EXPECT_EQ(VarToStr(b->Value(QStringLiteral("SELECT City FROM N_Company WHERE Id = '1'"))), QStringLiteral("София"));
    EXPECT_EQ(b->S().CheckOutDocument(QStringLiteral("SALE-1"), 0, holder), 0);
    // b can write now that a's transaction is gone.
    EXPECT_EQ(b->S().ExecuteSQLScript(QStringLiteral("UPDATE N_Company SET City = 'Варна' WHERE Id = '1'")), 0);
    // A provider of the ended session is not reachable from another session.
    TClientDataSet cds;
    cds.SetRemoteServer(&b->Broker);
    cds.SetProviderName(prov);
    EXPECT_THROW(cds.Open(), Exception);
}

TEST_F(AppServerTest, TransactionsCommitAndRollBack)
{
    auto a = LoggedIn();
    Variant err;
    ASSERT_EQ(a->S().BeginTransaction(err), 0);
    EXPECT_EQ(VarToStr(err), QString());
    EXPECT_NE(a->S().BeginTransaction(err), 0);
    EXPECT_FALSE(VarToStr(err).isEmpty());
    a->S().ExecuteSQLScript(QStringLiteral("UPDATE N_Company SET City = 'Русе' WHERE Id = '1'"));
    ASSERT_EQ(a->S().RollbackTransaction(err), 0);
    EXPECT_EQ(VarToStr(a->Value(QStringLiteral("SELECT City FROM N_Company WHERE Id = '1'"))), QStringLiteral("София"));
    ASSERT_EQ(a->S().BeginTransaction(err), 0);
    a->S().ExecuteSQLScript(QStringLiteral("UPDATE N_Company SET City = 'Русе' WHERE Id = '1'"));
    ASSERT_EQ(a->S().CommitTransaction(err), 0);
    EXPECT_NE(a->S().CommitTransaction(err), 0);
    EXPECT_EQ(VarToStr(LoggedIn()->Value(QStringLiteral("SELECT City FROM N_Company WHERE Id = '1'"))), QStringLiteral("Русе"));
    EXPECT_EQ(a->S().CheckInDocument(QStringLiteral("NOT-HELD")), -1);
}

TEST_F(AppServerTest, ManyClientsAtOnceDrawDistinctNumbers)
{
    constexpr int kClients = 8, kEach = 10;
    LoggedIn(QStringLiteral("SYSADMIN"), QStringLiteral("admin"))->S().ExecuteSQLScript(QStringLiteral("UPDATE N_Users SET MaxSessions = 20"));
    std::vector<QStringList> got(kClients);
    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    const quint16 port = Server->Port();
    for (int i = 0; i < kClients; ++i)
        threads.emplace_back([&, i] {
            TTestClient client(port);   // a client lives on the thread that uses it
            if (client.LogIn(QStringLiteral("SYSADMIN"), QStringLiteral("admin")) != 0)
                ++failures;
            for (int k = 0; k < kEach; ++k) {
                QString no;
                if (client.S().GetNextSerieNo(QStringLiteral("ORD"), QStringLiteral("2"), no) != 0)
                    ++failures;
                got[i].append(no);
            }
        });
    for (auto &t : threads)
        t.join();
    EXPECT_EQ(failures, 0);
    QSet<QString> all;
    for (const QStringList &l : got)
        for (const QString &n : l)
            all.insert(n);
    EXPECT_EQ(all.size(), kClients * kEach);
    EXPECT_TRUE(all.contains(QStringLiteral("ПР00000001")) && all.contains(QStringLiteral("ПР00000080")));
}

TEST(AppServerProcess, TheExecutableServesTheDemoDatabase)
{
    EnsureApplication();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QProcess p;
    p.setProgram(QStringLiteral(CORVAN_APPSERVER_EXE));
    p.setArguments({QStringLiteral("--db"), dir.filePath(QStringLiteral("demo.db")), QStringLiteral("--port"), QStringLiteral("0"),
                    QStringLiteral("--log"), dir.filePath(QStringLiteral("server.log"))});
    p.start();
    ASSERT_TRUE(p.waitForStarted(10000));
    QByteArray out;
    while (!out.contains('\n') && p.waitForReadyRead(10000))
        out += p.readAllStandardOutput();
    const QByteArray line = out.trimmed();
    ASSERT_TRUE(line.startsWith("appserver listening on 127.0.0.1:")) << line.toStdString();
    const quint16 port = quint16(line.mid(line.lastIndexOf(':') + 1).toUInt());
    {
        TTestClient c(port);
        EXPECT_EQ(c.LogIn(QStringLiteral("DEMO"), QStringLiteral("demo")), 0);
        EXPECT_EQ(c.S().GetLogFileName(), QFileInfo(dir.filePath(QStringLiteral("server.log"))).absoluteFilePath());
    }
    p.terminate();
    ASSERT_TRUE(p.waitForFinished(10000));
    EXPECT_EQ(p.exitCode(), 0);
    QFile log(dir.filePath(QStringLiteral("server.log")));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QByteArray text = log.readAll();
    EXPECT_TRUE(text.contains("TrdmCorvan.LogIn")) << text.toStdString();
    EXPECT_FALSE(text.contains(MD5HexUtf8(QStringLiteral("demo")).toLatin1()));   // the log holds no digest
}
