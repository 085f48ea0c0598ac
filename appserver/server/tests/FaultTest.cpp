// Faults over real sockets: malformed frames, clients that disappear mid-transaction, document locks held and
// released with the session, sessions that do not block one another, and the executable started as a process.
// And what a careless or hostile client must not get from the server: big frames before the login, a second
// statement smuggled into a table read, change packets that touch more rows than the record they name, saves
// that fail because the session's own open cursor holds an old view of the database, and connections beyond
// the limit.
#include "testkit/AppServerFixture.h"
#include "testkit/TestFolder.h"

#include "platform/data/ClientDataSet.h"
#include "appserver/db/Database.h"
#include "platform/data/DataPacket.h"
#include "platform/data/Field.h"
#include "platform/net/Frame.h"
#include "platform/net/Protocol.h"
#include "platform/net/NetErrors.h"
#include "platform/net/SocketIO.h"

#include <QtCore/QCborArray>
#include <QtCore/QFileInfo>
#include <QtCore/QProcess>
#include <QtCore/QSet>
#include <QtCore/QtEndian>
#include <QtNetwork/QTcpSocket>
#include <atomic>
#include <thread>

// Its own scope: the test files of an executable are compiled together in batches.
namespace FaultTestUnit {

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
    for (int i = 0; i < 300 && s.state() == QAbstractSocket::ConnectedState; ++i) s.waitForReadyRead(100), s.readAll();
    return s.state() != QAbstractSocket::ConnectedState;
}

Variant screenParams(const char *comp)
{
    return VarArrayOf({VarArrayOf({Variant(QStringLiteral("Comp_Id")), Variant(QString::fromUtf8(comp))})});
}

TPacketField field(const char *name)
{
    TPacketField f;
    f.Name = QString::fromUtf8(name);
    f.DataType = TFieldType::ftWideString;
    f.Size = 100;
    return f;
}

}   // namespace

TEST_F(AppServerTest, AMalformedFrameClosesThatConnectionOnly)
{
    auto good = LoggedIn();
    const QByteArray bad[] = {
        frameOf(QByteArray("\xff\xff\xff", 3)),                                                  // not CBOR
        frameOf(QCborValue(QStringLiteral("just a text")).toCbor()),                             // not a message
        frameOf(QCborValue(QCborMap{{QStringLiteral("k"), QStringLiteral("call")}}).toCbor()),   // no id
        QByteArray("\x7f\xff\xff\xff", 4),                                                       // announces 2 GiB
        frameOf(QByteArray()),                                                                   // empty body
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
    EXPECT_EQ(good->S().RequestValue(0, QStringLiteral("N_Company"), QStringLiteral("Name"), Variant::Null(), v, false),
              2);
}

TEST_F(AppServerTest, AClientThatDisappearsMidTransactionIsRolledBackAndItsLocksFreed)
{
    auto a = LoggedIn(), b = LoggedIn(QStringLiteral("IVAN"), QStringLiteral("ivan2024"));
    Variant err;
    ASSERT_EQ(a->S().BeginTransaction(err), 0);
    ASSERT_EQ(a->S().ExecuteSQLScript(
                  QStringLiteral("UPDATE N_BusinessGroup SET City = 'Русе' WHERE Comp_Id = '1' AND Id = '1'")),
              0);
    QString holder;
    ASSERT_EQ(a->S().CheckOutDocument(QStringLiteral("SALE-1"), 0, holder), 0);
    const QString prov = a->NewProvider();
    // While a holds its transaction, b reads the committed value at once (readers never wait for writers).
    EXPECT_EQ(VarToStr(b->Value(QStringLiteral("SELECT City FROM N_BusinessGroup WHERE Comp_Id = '1' AND Id = '1'"))),
              QStringLiteral("София"));
    EXPECT_EQ(b->S().CheckOutDocument(QStringLiteral("sale-1"), 0, holder), -2);
    EXPECT_EQ(holder, QStringLiteral("DEMO"));
    EXPECT_EQ(b->S().CheckOutDocument(QString(), 0, holder), 0);   // no id: nothing to lock
    EXPECT_EQ(Server->Registry().LockCount(), 1);

    a->Conn.DBXConnection()->Abandon(QStringLiteral("the test drops the client"));   // the socket goes away
    ASSERT_TRUE(WaitForSessions(1));
    EXPECT_EQ(Server->Registry().LockCount(), 0);
    EXPECT_EQ(VarToStr(b->Value(QStringLiteral("SELECT City FROM N_BusinessGroup WHERE Comp_Id = '1' AND Id = '1'"))),
              QStringLiteral("София"));
    EXPECT_EQ(b->S().CheckOutDocument(QStringLiteral("SALE-1"), 0, holder), 0);
    // b can write now that a's transaction is gone.
    EXPECT_EQ(b->S().ExecuteSQLScript(
                  QStringLiteral("UPDATE N_BusinessGroup SET City = 'Варна' WHERE Comp_Id = '1' AND Id = '1'")),
              0);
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
    a->S().ExecuteSQLScript(
        QStringLiteral("UPDATE N_BusinessGroup SET City = 'Русе' WHERE Comp_Id = '1' AND Id = '1'"));
    ASSERT_EQ(a->S().RollbackTransaction(err), 0);
    EXPECT_EQ(VarToStr(a->Value(QStringLiteral("SELECT City FROM N_BusinessGroup WHERE Comp_Id = '1' AND Id = '1'"))),
              QStringLiteral("София"));
    ASSERT_EQ(a->S().BeginTransaction(err), 0);
    a->S().ExecuteSQLScript(
        QStringLiteral("UPDATE N_BusinessGroup SET City = 'Русе' WHERE Comp_Id = '1' AND Id = '1'"));
    ASSERT_EQ(a->S().CommitTransaction(err), 0);
    EXPECT_NE(a->S().CommitTransaction(err), 0);
    EXPECT_EQ(VarToStr(LoggedIn()->Value(
                  QStringLiteral("SELECT City FROM N_BusinessGroup WHERE Comp_Id = '1' AND Id = '1'"))),
              QStringLiteral("Русе"));
    EXPECT_EQ(a->S().CheckInDocument(QStringLiteral("NOT-HELD")), -1);
}

TEST_F(AppServerTest, ManyClientsAtOnceDrawDistinctNumbers)
{
    constexpr int kClients = 8, kEach = 10;
    LoggedIn(QStringLiteral("SYSADMIN"), QStringLiteral("admin"))
        ->S()
        .ExecuteSQLScript(QStringLiteral("UPDATE N_Users SET SessionCount = 20"));
    std::vector<QStringList> got(kClients);
    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    const quint16 port = Server->Port();
    for (int i = 0; i < kClients; ++i)
        threads.emplace_back([&, i] {
            TTestClient client(port);   // a client lives on the thread that uses it
            if (client.LogIn(QStringLiteral("SYSADMIN"), QStringLiteral("admin")) != 0) ++failures;
            for (int k = 0; k < kEach; ++k) {
                QString no;
                if (client.S().GetNextSerieNo(QStringLiteral("ORD"), QStringLiteral("2"), no) != 0) ++failures;
                got[i].append(no);
            }
        });
    for (auto &t : threads) t.join();
    EXPECT_EQ(failures, 0);
    QSet<QString> all;
    for (const QStringList &l : got)
        for (const QString &n : l) all.insert(n);
    EXPECT_EQ(all.size(), kClients * kEach);
    EXPECT_TRUE(all.contains(QStringLiteral("ПР00000001")) && all.contains(QStringLiteral("ПР00000080")));
}

TEST(AppServerProcess, TheExecutableServesTheDemoDatabase)
{
    EnsureCoreApplication();
    const auto scratch = MakeTestFolder(QStringLiteral("appserver-exe"));
    QTemporaryDir &dir = *scratch;
    ASSERT_TRUE(dir.isValid());
    QProcess p;
    p.setProgram(QStringLiteral(CORVAN_APPSERVER_EXE));
    p.setArguments({QStringLiteral("--db"), dir.filePath(QStringLiteral("demo.db")), QStringLiteral("--port"),
                    QStringLiteral("0"), QStringLiteral("--log"), dir.filePath(QStringLiteral("server.log"))});
    p.start();
    ASSERT_TRUE(p.waitForStarted(10000));
    QByteArray out;
    while (!out.contains('\n') && p.waitForReadyRead(120000)) out += p.readAllStandardOutput();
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

// The server as the program it is, with a short hand-shake limit: a socket that never says anything is closed,
// a real client then logs in as a user of the lowest role, runs the ordinary free SQL of the login paths, and its
// attacks are refused without changing the database.
TEST(AppServerProcess, IdleSocketsAreClosedAndALowRoleUserStaysWhereItBelongs)
{
    EnsureCoreApplication();
    const auto scratch = MakeTestFolder(QStringLiteral("appserver-exe-guard"));
    QTemporaryDir &dir = *scratch;
    ASSERT_TRUE(dir.isValid());
    const QString dbPath = dir.filePath(QStringLiteral("demo.db"));
    QProcess p;
    p.setProgram(QStringLiteral(CORVAN_APPSERVER_EXE));
    p.setArguments({QStringLiteral("--db"), dbPath, QStringLiteral("--port"), QStringLiteral("0"),
                    QStringLiteral("--log"), dir.filePath(QStringLiteral("server.log")),
                    QStringLiteral("--handshake-timeout"), QStringLiteral("1")});
    p.start();
    ASSERT_TRUE(p.waitForStarted(10000));
    QByteArray out;
    while (!out.contains('\n') && p.waitForReadyRead(120000)) out += p.readAllStandardOutput();
    const QByteArray line = out.trimmed();
    ASSERT_TRUE(line.startsWith("appserver listening on 127.0.0.1:")) << line.toStdString();
    const quint16 port = quint16(line.mid(line.lastIndexOf(':') + 1).toUInt());

    QTcpSocket idle;
    ConnectSocket(idle, QStringLiteral("127.0.0.1"), port, 5);
    EXPECT_TRUE(closedByServer(idle));
    {
        TTestClient c(port);
        ASSERT_EQ(c.LogIn(QStringLiteral("MARIA"), QStringLiteral("maria2024"), QStringLiteral("2")), 0);
        Variant v;
        EXPECT_EQ(c.S().RequestValue(-1, QStringLiteral("exec dbo.usp_GetUserSettings 'MARIA', '1'"), QString(),
                                     Variant::Null(), v, false),
                  1);
        for (const char *attack :
             {"UPDATE N_Users SET Role_Id = 'ADMIN' WHERE Id = 'MARIA'",
              "UPDATE N_Users SET LoginPass = 'fe01ce2a7fbac8fafaed7c982a04e229' WHERE Id = 'SYSADMIN'",
              "PRAGMA writable_schema = ON", "DELETE FROM sqlite_master WHERE name = 'N_Users'",
              "UPDATE N_Company SET City = 'Хакнато' WHERE Id = '2'"})
            EXPECT_NE(c.S().ExecuteSQLScript(QString::fromUtf8(attack)), 0) << attack;
        EXPECT_TRUE(c.Value(QStringLiteral("SELECT LoginPass FROM N_Users WHERE Id = 'SYSADMIN'")).IsNull());
        EXPECT_TRUE(c.S().CheckConnection());
    }
    p.terminate();
    ASSERT_TRUE(p.waitForFinished(10000));
    Database db;
    db.Open(dbPath, QString());
    EXPECT_EQ(VarToStr(db.Query(QStringLiteral("PRAGMA integrity_check")).rows.first().first()), QStringLiteral("ok"));
    EXPECT_EQ(VarToStr(db.Query(QStringLiteral("SELECT Role_Id FROM N_Users WHERE Id = 'MARIA'")).rows.first().first()),
              QStringLiteral("STORE"));
    EXPECT_EQ(VarToStr(db.Query(QStringLiteral("SELECT City FROM N_Company WHERE Id = '2'")).rows.first().first())
                  .contains(QStringLiteral("Хакнато")),
              false);
}

TEST_F(AppServerTest, BeforeTheLoginOnlySmallFramesAreRead)
{
    // An announcement above the limit before any login closes the connection at once; the server neither waits
    // for nor buffers the body.
    QTcpSocket s;
    ConnectSocket(s, QStringLiteral("127.0.0.1"), Server->Port(), 5);
    QByteArray header(4, '\0');
    qToBigEndian<quint32>(kPreLoginMaxFrameSize + 1, header.data());
    s.write(header + QByteArray(1000, '\xf6'));
    s.flush();
    EXPECT_TRUE(closedByServer(s));

    // After the login a big call is served.
    auto c = LoggedIn();
    const QString big(1 << 20, u'я');   // 2 MiB in UTF-8
    EXPECT_EQ(
        c->S().ExecuteSQLScript(
            QStringLiteral("UPDATE N_BusinessGroup SET Address = '%1' WHERE Comp_Id = '1' AND Id = 'none'").arg(big)),
        0);
    EXPECT_TRUE(c->S().CheckConnection());
}

TEST_F(AppServerTest, RequestValueOfATableRunsOneSelectOnly)
{
    auto c = LoggedIn();
    const QString lastNo =
        QStringLiteral("SELECT LastNo FROM N_SeriesNo WHERE Serie_Id = 'ORD' AND BusinessGroup_Id = '1'");
    const Variant numberBefore = c->Value(lastNo);
    const struct {
        const char *table, *fields;
    } smuggled[] = {
        {"N_Company; UPDATE N_Company SET City = 'Хакнато'", "Name"},
        {"N_Company UPDATE N_Company SET City = 'Хакнато'", "Name"},
        {"N_Company", "Name FROM N_Company; UPDATE N_Company SET City = 'Хакнато' --"},
        {"N_Company; exec usp_GetNextSerieNo 'ORD', '1'", "Name"},
        {"N_Company; IF EXISTS (SELECT 1) UPDATE N_Company SET City = 'Хакнато'", "Name"},
    };
    for (const auto &k : smuggled) {
        Variant v = Variant(QStringLiteral("stale"));
        EXPECT_LT(
            c->S().RequestValue(0, QString::fromUtf8(k.table), QString::fromUtf8(k.fields), Variant::Null(), v, false),
            0)
            << k.table << " / " << k.fields;
        EXPECT_TRUE(v.IsNull());
    }
    EXPECT_EQ(c->Value(QStringLiteral("SELECT COUNT(*) FROM N_Company WHERE City = 'Хакнато'")).ToInt(), 0);
    EXPECT_EQ(VarToStr(c->Value(lastNo)), VarToStr(numberBefore));

    // What the callers write there still reads: a join with a quoted value, a table function, TOP in the fields.
    Variant v;
    EXPECT_EQ(c->S().RequestValue(
                  0,
                  QStringLiteral("N_Company LEFT JOIN N_Businessgroup ON N_Businessgroup.Comp_Id = N_Company.Id AND "
                                 "N_Businessgroup.Id = '1'"),
                  QStringLiteral("N_Businessgroup.Name,N_Company.Name"),
                  VarArrayOf({VarArrayOf({Variant(QStringLiteral("N_Company.Id")), Variant(QStringLiteral("=")),
                                          Variant(QStringLiteral("1")), Variant(QString())})}),
                  v, false),
              1);
    ASSERT_TRUE(v.IsArray());
    EXPECT_EQ(v.Elements().size(), 2);
    EXPECT_EQ(c->S().RequestValue(0, QStringLiteral("fn_GetFormsToStart('1', '1', 'DEMO')"), QStringLiteral("Form_id"),
                                  Variant::Null(), v, true),
              1);
    EXPECT_EQ(
        c->S().RequestValue(0, QStringLiteral("N_Company"), QStringLiteral("TOP 1 Id, Name"), Variant::Null(), v, true),
        1);
}

TEST_F(AppServerTest, AChangePacketWithoutTheWholeKeyIsRefused)
{
    auto c = LoggedIn();
    const QString prov = c->NewProvider();
    Variant descr;
    ASSERT_EQ(c->S().RequestData(110, 0, prov, Variant::Null(), QString(), screenParams("1"), descr, 0), 0);
    const int before = c->Value(QStringLiteral("SELECT COUNT(*) FROM N_BusinessGroup WHERE City = 'Перник'")).ToInt();
    ASSERT_EQ(before, 0);

    // The key of N_BusinessGroup is Comp_Id + Id; these packets name only a part of it (or none).
    struct Case {
        const char *what;
        QList<TPacketField> fields;
        TChangeRecord rec;
    };
    TChangeRecord modCompOnly;
    modCompOnly.Change = TChangeRecord::Modified;
    modCompOnly.OldValues = {Variant(QStringLiteral("1")), Variant(QStringLiteral("София"))};
    modCompOnly.NewValues = {Variant(), Variant(QStringLiteral("Перник"))};
    TChangeRecord modNoKey;
    modNoKey.Change = TChangeRecord::Modified;
    modNoKey.OldValues = {Variant(QStringLiteral("София"))};
    modNoKey.NewValues = {Variant(QStringLiteral("Перник"))};
    TChangeRecord delCompOnly;
    delCompOnly.Change = TChangeRecord::Deleted;
    delCompOnly.OldValues = {Variant(QStringLiteral("1")), Variant(QStringLiteral("София"))};
    const Case cases[] = {
        {"modified, Comp_Id only", {field("Comp_Id"), field("City")}, modCompOnly},
        {"modified, no key", {field("City")}, modNoKey},
        {"deleted, Comp_Id only", {field("Comp_Id"), field("City")}, delCompOnly},
    };
    for (const Case &k : cases) {
        TChangePacket p;
        p.Fields = k.fields;
        p.Records = {k.rec};
        EXPECT_NE(c->S().UpdateClientData(VarArrayOf({VarArrayOf({Variant(prov), ChangePacketToVariant(p)})}),
                                          Variant::Null()),
                  0)
            << k.what;
        EXPECT_EQ(c->Value(QStringLiteral("SELECT COUNT(*) FROM N_BusinessGroup WHERE City = 'Перник'")).ToInt(), 0)
            << k.what;
        EXPECT_EQ(c->Value(QStringLiteral("SELECT COUNT(*) FROM N_BusinessGroup WHERE Comp_Id = '1'")).ToInt(), 3)
            << k.what;
    }
}

TEST_F(AppServerTest, AKeyThatMatchesSeveralRecordsChangesNone)
{
    // A stored query whose key fields do not make a record unique.
    auto admin = LoggedIn(QStringLiteral("SYSADMIN"), QStringLiteral("admin"));
    ASSERT_EQ(admin->S().ExecuteSQLScript(QStringLiteral(
                  "INSERT INTO S_QueryList (Id, Form_Id, Ds_Index, Description, BaseTable, KeyFields, SQLText) "
                  "VALUES (9110, 9110, 0, 'test', 'N_BusinessGroup', 'Comp_Id', "
                  "'SELECT Comp_Id, Id, IsStore FROM N_BusinessGroup WHERE Comp_Id = @Comp_Id')")),
              0);
    const QString prov = admin->NewProvider();
    Variant descr;
    ASSERT_EQ(admin->S().RequestData(9110, 0, prov, Variant::Null(), QString(), screenParams("1"), descr, 0), 0);
    TChangePacket p;
    // The key and the changed field's original value still match two stores.
    p.Fields = {field("Comp_Id"), field("IsStore")};
    TChangeRecord rec;
    rec.Change = TChangeRecord::Modified;
    rec.OldValues = {Variant(QStringLiteral("1")), Variant(1)};
    rec.NewValues = {Variant(), Variant(0)};
    p.Records = {rec};
    EXPECT_NE(admin->S().UpdateClientData(VarArrayOf({VarArrayOf({Variant(prov), ChangePacketToVariant(p)})}),
                                          Variant::Null()),
              0);
    EXPECT_EQ(admin->Value(QStringLiteral("SELECT COUNT(*) FROM N_BusinessGroup WHERE Comp_Id = '1' AND IsStore = 0"))
                  .ToInt(),
              1);
    rec.Change = TChangeRecord::Deleted;
    rec.NewValues.clear();
    p.Records = {rec};
    EXPECT_NE(admin->S().UpdateClientData(VarArrayOf({VarArrayOf({Variant(prov), ChangePacketToVariant(p)})}),
                                          Variant::Null()),
              0);
    EXPECT_EQ(admin->Value(QStringLiteral("SELECT COUNT(*) FROM N_BusinessGroup WHERE Comp_Id = '1'")).ToInt(), 3);
}

TEST_F(AppServerTest, ASaveSucceedsWhileTheSessionStillHasRowsToFetch)
{
    auto a = LoggedIn(), b = LoggedIn(QStringLiteral("IVAN"), QStringLiteral("ivan2024"));
    const QString prov = a->NewProvider();
    Variant descr;
    ASSERT_EQ(a->S().RequestData(110, 0, prov, Variant::Null(), QString(), screenParams("1"), descr, 0), 0);
    TClientDataSet cds;
    cds.SetRemoteServer(&a->Broker);
    cds.SetProviderName(prov);
    cds.SetPacketRecords(1);   // the server's cursor stays open on the rows not fetched yet
    cds.Open();
    ASSERT_FALSE(cds.AllFetched());
    // Another user writes meanwhile.
    ASSERT_EQ(
        b->S().ExecuteSQLScript(QStringLiteral(
            "UPDATE N_BusinessGroup SET Address = 'бул. „Владислав Варненчик“ 188' WHERE Comp_Id = '1' AND Id = '3'")),
        0);

    cds.First();
    cds.Edit();
    cds.FieldByName(QStringLiteral("City"))->SetAsString(QStringLiteral("Перник"));
    cds.Post();
    EXPECT_EQ(a->S().UpdateClientData(VarArrayOf({VarArrayOf({Variant(prov), cds.Delta()})}), Variant::Null()), 0);
    EXPECT_EQ(a->S().ExecuteSQLScript(
                  QStringLiteral("UPDATE N_BusinessGroup SET Address = Address WHERE Comp_Id = '1' AND Id = '2'")),
              0);
    Variant err;
    EXPECT_EQ(a->S().BeginTransaction(err), 0) << VarToStr(err).toStdString();
    EXPECT_EQ(a->S().RollbackTransaction(err), 0);
    EXPECT_EQ(VarToStr(b->Value(QStringLiteral("SELECT City FROM N_BusinessGroup WHERE Comp_Id = '1' AND Id = '1'"))),
              QStringLiteral("Перник"));
    // The rest of the rows still come, as they were when the dataset was opened.
    cds.MergeChangeLog();
    while (!cds.AllFetched()) cds.GetNextPacket();
    EXPECT_EQ(cds.RecordCount(), 3);
}

TEST(AppServerLimits, ConnectionsBeyondTheLimitTakeTheOldestWaitingOnesPlaceOrAreClosedAtOnce)
{
    TTestAppServer test({QStringLiteral("demo")});
    ASSERT_TRUE(test.IsValid());
    test.Options().MaxConnections = 2;   // and so at most one connection without a login
    test.Start();
    TAppServer &server = test.Server();
    auto waitFor = [&](int n) {
        for (int i = 0; i < 3000 && server.OpenConnections() != n; ++i) QThread::msleep(10);
        return server.OpenConnections() == n;
    };
    auto first = std::make_unique<TTestClient>(server.Port());
    ASSERT_EQ(first->LogIn(QStringLiteral("DEMO"), QStringLiteral("demo")), 0);
    // A connection without a login makes room for the next one; the logged-in session is never closed for it.
    QTcpSocket waiting, next, third;
    ConnectSocket(waiting, QStringLiteral("127.0.0.1"), server.Port(), 5);
    ASSERT_TRUE(waitFor(2));
    ConnectSocket(next, QStringLiteral("127.0.0.1"), server.Port(), 5);
    EXPECT_TRUE(closedByServer(waiting));
    EXPECT_EQ(next.state(), QAbstractSocket::ConnectedState);
    EXPECT_TRUE(first->S().CheckConnection());
    // With both places logged in, a further connection is closed at once.
    next.abort();
    ASSERT_TRUE(waitFor(1));
    auto second = std::make_unique<TTestClient>(server.Port());
    ASSERT_EQ(second->LogIn(QStringLiteral("IVAN"), QStringLiteral("ivan2024")), 0);
    ConnectSocket(third, QStringLiteral("127.0.0.1"), server.Port(), 5);
    EXPECT_TRUE(closedByServer(third));
    EXPECT_TRUE(first->S().CheckConnection());
    EXPECT_TRUE(second->S().CheckConnection());
    // A place that frees up is taken by the next client.
    first.reset();
    ASSERT_TRUE(waitFor(1));
    TTestClient c(server.Port());
    EXPECT_EQ(c.LogIn(QStringLiteral("DEMO"), QStringLiteral("demo")), 0);
    EXPECT_TRUE(test.LogText().contains(QLatin1String("made room for a new one")));
}
}
