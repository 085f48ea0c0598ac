// The server as the program it is, under clients that try to make it work without end: a long IN list before the
// login, a transaction kept open by heartbeats and cheap calls, a lock-out attempt from several loopback
// addresses, a write while many providers stand open, long and forged user names in the log, and the functions
// that reach native code.
#include "testkit/Application.h"
#include "testkit/TestFolder.h"
#include "testkit/TestServer.h"

#include "platform/data/ClientDataSet.h"
#include "platform/net/CborVariant.h"
#include "platform/net/Frame.h"
#include "platform/net/NetErrors.h"
#include "platform/net/Protocol.h"
#include "platform/net/SocketIO.h"
#include "platform/rtl/Hash.h"

#include <gtest/gtest.h>

#include <QtCore/QCborArray>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>
#include <QtCore/QThread>
#include <QtNetwork/QTcpSocket>

#include <memory>
#include <thread>

// Its own scope: the test files of an executable are compiled together in batches.
namespace BoundsTestUnit {

namespace {

// The executable on a free loopback port over a fresh demo database, with the given options.
class ServerProcess {
public:
    explicit ServerProcess(const QStringList &options)
    {
        EnsureCoreApplication();
        m_dir = MakeTestFolder(QStringLiteral("appserver-bounds"));
        m_log = m_dir->filePath(QStringLiteral("server.log"));
        m_process.setProgram(QStringLiteral(CORVAN_APPSERVER_EXE));
        m_process.setArguments(QStringList{QStringLiteral("--db"), m_dir->filePath(QStringLiteral("demo.db")),
                                           QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--log"),
                                           m_log} +
                               options);
        m_process.start();
        if (!m_process.waitForStarted(10000)) return;
        QByteArray out;
        while (!out.contains('\n') && m_process.waitForReadyRead(20000)) out += m_process.readAllStandardOutput();
        const QByteArray line = out.trimmed();
        if (line.startsWith("appserver listening on 127.0.0.1:"))
            m_port = quint16(line.mid(line.lastIndexOf(':') + 1).toUInt());
    }
    ~ServerProcess()
    {
        m_process.terminate();
        if (!m_process.waitForFinished(10000)) m_process.kill();
        if (::testing::Test::HasFailure())
            std::fprintf(stderr, "server log:\n%s\n", Log().right(20000).toUtf8().constData());
    }
    quint16 Port() const { return m_port; }
    QString Log() const
    {
        QFile f(m_log);
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
    // A field of /proc/<pid>/status in KiB (VmRSS, VmHWM).
    qint64 StatusKiB(const char *field) const
    {
        QFile f(QStringLiteral("/proc/%1/status").arg(m_process.processId()));
        if (!f.open(QIODevice::ReadOnly)) return -1;
        for (const QByteArray &line : f.readAll().split('\n'))
            if (line.startsWith(QByteArray(field) + ':'))
                return line.mid(qstrlen(field) + 1).trimmed().split(' ').first().toLongLong();
        return -1;
    }

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_log;
    QProcess m_process;
    quint16 m_port = 0;
};

// A client of the protocol on a plain socket, from a chosen loopback address.
class RawClient {
public:
    explicit RawClient(quint16 port, const QString &from = QStringLiteral("127.0.0.1"))
    {
        m_sock.bind(QHostAddress(from));
        m_sock.connectToHost(QHostAddress::LocalHost, port);
        m_connected = m_sock.waitForConnected(5000);
    }
    bool Connected() { return m_connected && m_sock.state() == QAbstractSocket::ConnectedState; }
    void Send(const QCborMap &message) { WriteFrame(m_sock, message, DeadlineIn(10)); }
    quint64 SendCall(const QString &method, const QCborArray &params)
    {
        QCborMap req = MakeMessage(Msg::KCall, m_next);
        req.insert(Msg::Method, QLatin1String(kServerClassPrefix) + method);
        req.insert(Msg::Params, params);
        Send(req);
        return m_next++;
    }
    // The answer to the last request (heartbeats skipped).
    QCborMap Answer(double seconds = 30)
    {
        for (;;) {
            QCborValue item;
            ReadFrame(m_sock, m_reader, item, DeadlineIn(seconds));
            const QString kind = MessageKind(item);
            if (kind != Msg::KPing && kind != Msg::KPong) return item.toMap();
        }
    }
    QCborMap Call(const QString &method, const QCborArray &params)
    {
        SendCall(method, params);
        return Answer();
    }
    static QCborArray LogInParams(const QString &user, const QString &password)
    {
        const QCborValue out(QCborSimpleType::Undefined);
        return {
            user,
            MD5HexUtf8(password),
            QStringLiteral("1"),
            QStringLiteral("1"),
            QStringLiteral("BUL"),
            out,
            VariantToCbor(Variant(TVariantArray{Variant(QStringLiteral("test-pc")), Variant(QStringLiteral("tester")),
                                                Variant(QStringLiteral("1.0"))})),
            out};
    }
    qint64 LogIn(const QString &user, const QString &password)
    {
        const QCborMap a = Call(QStringLiteral("LogIn"), LogInParams(user, password));
        return MessageKind(a) == Msg::KResult ? a.value(Msg::Result).toInteger(-100) : -100;
    }
    // RequestValue(id, table, fields, filter, ..., false): the answer.
    QCborMap RequestValue(int id, const QString &table, const QString &fields, const Variant &filter)
    {
        return Call(QStringLiteral("RequestValue"),
                    {id, table, fields, VariantToCbor(filter), QCborValue(QCborSimpleType::Null), false});
    }
    QTcpSocket &Socket() { return m_sock; }

private:
    QTcpSocket m_sock;
    TFrameReader m_reader;
    quint64 m_next = 1;
    bool m_connected = false;
};

Variant row(const char *field, const char *op, const Variant &value)
{
    return Variant(
        TVariantArray{Variant(QString::fromUtf8(field)), Variant(QString::fromUtf8(op)), value, Variant(QString())});
}

TEST(ServerBounds, ALongInListBeforeTheLoginIsRefusedBeyondTheBoundAndAnsweredWithinIt)
{
    ServerProcess server({QStringLiteral("--max-in-values"), QStringLiteral("10000")});
    ASSERT_NE(server.Port(), 0);
    const struct {
        int values;
        bool answered;
    } cases[] = {{10000, true}, {10001, false}, {60000, false}};
    qsizetype refusals = 0;
    for (const auto &c : cases) {
        RawClient raw(server.Port());
        ASSERT_TRUE(raw.Connected());
        TVariantArray list;
        for (int i = 0; i < c.values; ++i)
            list.append(Variant(i % 20));   // one byte each: the frame stays below the limit before the login
        const QCborMap a = raw.RequestValue(0, QStringLiteral("S_Constants"), QStringLiteral("Id"),
                                            Variant(TVariantArray{row("Id", "IN", Variant(list))}));
        ASSERT_EQ(MessageKind(a), Msg::KResult) << c.values;
        if (c.answered)
            EXPECT_GE(a.value(Msg::Result).toInteger(), 0) << c.values;
        else
            EXPECT_EQ(a.value(Msg::Result).toInteger(), -1) << c.values;
        EXPECT_TRUE(raw.Connected());
        refusals += c.answered ? 0 : 1;
        EXPECT_EQ(server.Log().count(QLatin1String("Filter row 1: the IN list holds more than 10000 values")), refusals)
            << c.values;
    }
}

TEST(ServerBounds, AStatementBeyondItsTimeBudgetIsStoppedAndTheSessionGoesOn)
{
    ServerProcess server({QStringLiteral("--statement-timeout"), QStringLiteral("0.5")});
    ASSERT_NE(server.Port(), 0);
    RawClient raw(server.Port());
    ASSERT_EQ(raw.LogIn(QStringLiteral("DEMO"), QStringLiteral("demo")), 0);
    const char *endless[] = {
        "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c) SELECT count(*) AS n FROM c",
        "SELECT count(*) AS n FROM (WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < "
        "100000000) "
        "SELECT x FROM c ORDER BY random())"};
    for (const char *sql : endless) {
        const QCborMap a = raw.RequestValue(-1, QString::fromUtf8(sql), QStringLiteral("n"), Variant::Null());
        EXPECT_EQ(a.value(Msg::Result).toInteger(), -1) << sql;
        const QCborMap ok = raw.RequestValue(-1, QStringLiteral("SELECT 7 AS n"), QStringLiteral("n"), Variant::Null());
        EXPECT_EQ(ok.value(Msg::Result).toInteger(), 1) << sql;
    }
    EXPECT_EQ(server.Log().count(QLatin1String("ran longer than 0.5 s")), 2);
}

TEST(ServerBounds, ATransactionKeptOnlyByHeartbeatsOrCheapCallsIsRolledBackAndOneTooLongAsWell)
{
    const struct {
        const char *keepAlive;   // what the client sends every 100 ms while its transaction is open
        QStringList options;
        const char *told;
    } cases[] = {
        {"ping", {QStringLiteral("--transaction-timeout"), QStringLiteral("0.6")}, "without a request"},
        {"CheckConnection", {QStringLiteral("--transaction-timeout"), QStringLiteral("0.6")}, "without a request"},
        {"GetServereDate", {QStringLiteral("--transaction-timeout"), QStringLiteral("0.6")}, "without a request"},
        {"RequestValue",
         {QStringLiteral("--transaction-timeout"), QStringLiteral("0.6"), QStringLiteral("--transaction-max-length"),
          QStringLiteral("1")},
         "the longest a transaction may stay open"},
    };
    for (const auto &c : cases) {
        ServerProcess server(c.options);
        ASSERT_NE(server.Port(), 0);
        RawClient raw(server.Port());
        ASSERT_EQ(raw.LogIn(QStringLiteral("DEMO"), QStringLiteral("demo")), 0);
        ASSERT_EQ(raw.Call(QStringLiteral("BeginTransaction"), {QCborValue(QCborSimpleType::Undefined)})
                      .value(Msg::Result)
                      .toInteger(),
                  0);
        QString told;
        QElapsedTimer t;
        t.start();
        while (told.isEmpty() && t.elapsed() < 3000) {
            QThread::msleep(100);
            QCborMap a;
            if (qstrcmp(c.keepAlive, "ping") == 0) {
                raw.Send(MakePing());
                continue;
            }
            if (qstrcmp(c.keepAlive, "RequestValue") == 0)
                a = raw.RequestValue(0, QStringLiteral("N_Item"), QStringLiteral("Code"), Variant::Null());
            else
                a = raw.Call(QString::fromUtf8(c.keepAlive), {});
            if (MessageKind(a) == Msg::KError) told = a.value(Msg::Message).toString();
        }
        if (told.isEmpty()) {
            const QCborMap a = raw.RequestValue(0, QStringLiteral("N_Item"), QStringLiteral("Code"), Variant::Null());
            told = a.value(Msg::Message).toString();
        }
        EXPECT_TRUE(told.contains(QLatin1String("rolled back")) && told.contains(QLatin1String(c.told)))
            << c.keepAlive << ": " << told.toStdString();
        // The session goes on without the transaction.
        const QCborMap after = raw.Call(QStringLiteral("CommitTransaction"), {QCborValue(QCborSimpleType::Undefined)});
        EXPECT_EQ(after.value(Msg::Result).toInteger(), -1) << c.keepAlive;
        EXPECT_EQ(raw.RequestValue(-1, QStringLiteral("SELECT 7 AS n"), QStringLiteral("n"), Variant::Null())
                      .value(Msg::Result)
                      .toInteger(),
                  1);
    }
}

TEST(ServerBounds, ALockOutAttemptFromSeveralAddressesLeavesALoginPossible)
{
    ServerProcess server({QStringLiteral("--max-prelogin-per-address"), QStringLiteral("4"),
                          QStringLiteral("--max-prelogin"), QStringLiteral("10"), QStringLiteral("--max-connections"),
                          QStringLiteral("14"), QStringLiteral("--login-free-failures"), QStringLiteral("1"),
                          QStringLiteral("--login-delay-step"), QStringLiteral("0.2"),
                          QStringLiteral("--login-delay-max"), QStringLiteral("0.2")});
    ASSERT_NE(server.Port(), 0);
    // Each address: six connections that ask for their session id and then only wait, and failed logins of DEMO.
    std::vector<std::unique_ptr<RawClient>> attack;
    const QStringList addresses = {QStringLiteral("127.0.0.2"), QStringLiteral("127.0.0.3"),
                                   QStringLiteral("127.0.0.4"), QStringLiteral("127.0.0.5"),
                                   QStringLiteral("127.0.0.6")};
    for (const QString &from : addresses) {
        for (int i = 0; i < 6; ++i) {
            auto c = std::make_unique<RawClient>(server.Port(), from);
            if (c->Connected()) {
                try {
                    c->Call(QStringLiteral("GetSessionId"), {});
                } catch (const ENetError &) {
                    // closed to make room: what the test looks at below
                }
            }
            attack.push_back(std::move(c));
        }
        RawClient guesser(server.Port(), from);
        for (int i = 0; i < 2; ++i)
            EXPECT_EQ(guesser.LogIn(QStringLiteral("DEMO"), QStringLiteral("guess%1").arg(i)), -1);
    }
    // The waiting connections were held to the caps: the oldest idle ones made room for the newer.
    int open = 0;
    for (auto &c : attack) {
        c->Socket().waitForReadyRead(0);
        open += c->Connected() ? 1 : 0;
    }
    EXPECT_LE(open, 10);
    // A user at another address logs in at once with the right password: neither the connections nor DEMO's failures
    // keep them out, and their address has no failures, so the answer does not wait.
    {
        TTestClient user(server.Port());
        EXPECT_EQ(user.LogIn(QStringLiteral("DEMO"), QStringLiteral("demo")), 0);
        EXPECT_EQ(user.LogIn(QStringLiteral("IVAN"), QStringLiteral("ivan2024")), 0);
    }
    EXPECT_FALSE(server.Log().contains(QLatin1String("from 127.0.0.1 waits")));
    EXPECT_TRUE(server.Log().contains(QLatin1String("from 127.0.0.6 waits")));
    // Parallel guesses from an address that failed take turns: three answers take three waits at least.
    std::vector<std::unique_ptr<RawClient>> parallel;
    for (int i = 0; i < 3; ++i)
        parallel.push_back(std::make_unique<RawClient>(server.Port(), QStringLiteral("127.0.0.7")));
    RawClient warm(server.Port(), QStringLiteral("127.0.0.7"));
    EXPECT_EQ(warm.LogIn(QStringLiteral("MARIA"), QStringLiteral("wrong")), -1);
    QElapsedTimer t;
    t.start();
    for (auto &c : parallel)
        c->SendCall(QStringLiteral("LogIn"), RawClient::LogInParams(QStringLiteral("MARIA"), QStringLiteral("wrong")));
    for (auto &c : parallel) EXPECT_EQ(c->Answer().value(Msg::Result).toInteger(), -1);
    EXPECT_GE(t.elapsed(), 3 * 200 - 30);
}

TEST(ServerBounds, AWriteWithManyOpenProvidersStaysWithinTheProviderMemoryBound)
{
    const int kRows = 40000;
    const struct {
        int providers;
        int fetchAll;   // providers whose rows are then fetched to the end and checked
    } cases[] = {{40, 3}, {1, 1}};
    for (const auto &c : cases) {
        ServerProcess server({QStringLiteral("--provider-memory"), QStringLiteral("4")});
        ASSERT_NE(server.Port(), 0);
        {
            TTestClient admin(server.Port());
            ASSERT_EQ(admin.LogIn(QStringLiteral("SYSADMIN"), QStringLiteral("admin")), 0);
            const QString script[] = {
                QStringLiteral("CREATE TABLE T_Big (Id INTEGER PRIMARY KEY, Comp_Id TEXT, Txt TEXT)"),
                QStringLiteral("INSERT INTO T_Big SELECT x, '1', printf('%0100d', x) FROM (WITH RECURSIVE c(x) AS "
                               "(SELECT 1 UNION ALL "
                               "SELECT x + 1 FROM c WHERE x < ") +
                    QString::number(kRows) + QStringLiteral(") SELECT x FROM c)"),
                QStringLiteral("INSERT INTO S_QueryList (Id, Form_Id, Ds_Index, SQLText, BaseTable, KeyFields) VALUES "
                               "(99901, 99901, 0, "
                               "'SELECT Id, Txt FROM T_Big WHERE Comp_Id = :Comp_Id ORDER BY Id', '', '')")};
            for (const QString &sql : script) ASSERT_EQ(admin.S().ExecuteSQLScript(sql), 0) << sql.toStdString();
        }
        TTestClient user(server.Port());
        ASSERT_EQ(user.LogIn(QStringLiteral("DEMO"), QStringLiteral("demo")), 0);
        std::vector<std::unique_ptr<TClientDataSet>> sets;
        for (int i = 0; i < c.providers; ++i) {
            const QString prov = user.NewProvider();
            Variant descr;
            ASSERT_EQ(user.S().RequestData(99901, 0, prov, Variant::Null(), QString(), Variant::Null(), descr, 0), 0);
            auto cds = std::make_unique<TClientDataSet>();
            cds->SetRemoteServer(&user.Broker);
            cds->SetProviderName(prov);
            cds->SetPacketRecords(10);
            cds->Open();
            ASSERT_EQ(cds->RecordCount(), 10);
            sets.push_back(std::move(cds));
        }
        const qint64 before = server.StatusKiB("VmHWM");
        // A write: every open statement of the session ends; the rows beyond the bound are read again later.
        Variant err;
        ASSERT_EQ(user.S().BeginTransaction(err), 0);
        ASSERT_EQ(user.S().RollbackTransaction(err), 0);
        const qint64 after = server.StatusKiB("VmHWM");
        ASSERT_GT(before, 0);
        // Without the bound the write would read 40 providers x 40,000 rows (several hundred MB) into memory.
        EXPECT_LT(after - before, 64 * 1024)
            << c.providers << " providers: " << before << " KiB -> " << after << " KiB";
        for (int i = 0; i < c.fetchAll; ++i) {
            TClientDataSet &cds = *sets[size_t(i)];
            while (!cds.AllFetched()) cds.GetNextPacket();
            ASSERT_EQ(cds.RecordCount(), kRows);
            cds.First();
            for (int k = 1; k <= kRows; k += 9973) {
                cds.SetRecNo(k);
                EXPECT_EQ(cds.FieldByName(QStringLiteral("Id"))->AsInteger(), k);
            }
        }
    }
}

TEST(ServerBounds, LongAndForgedUserNamesLeaveShortLogLinesAndRepeatedFailuresAreCounted)
{
    ServerProcess server({QStringLiteral("--login-delay-step"), QStringLiteral("0")});
    ASSERT_NE(server.Port(), 0);
    const QString names[] = {QString(60000, u'x'),
                             QStringLiteral("evil\n2026-01-01 00:00:00.000 [forged] ERROR LogIn: forged"),
                             QString(20000, QChar(0x0416))};
    for (const QString &name : names) {
        RawClient raw(server.Port());
        EXPECT_EQ(raw.LogIn(name, QStringLiteral("x")), -1);
    }
    RawClient repeat(server.Port(), QStringLiteral("127.0.0.9"));
    for (int i = 0; i < 20; ++i) EXPECT_EQ(repeat.LogIn(QStringLiteral("NOBODY"), QStringLiteral("x")), -1);
    const QStringList lines = server.Log().split(u'\n');
    qsizetype longest = 0;
    for (const QString &line : lines) {
        longest = std::max(longest, line.size());
        EXPECT_FALSE(line.startsWith(QLatin1String("2026-01-01"))) << line.left(200).toStdString();
    }
    EXPECT_LT(longest, 1200);
    qsizetype failed = 0;
    for (const QString &line : lines)
        failed += line.contains(QLatin1String("Failed login")) && line.contains(QLatin1String("127.0.0.9")) ? 1 : 0;
    EXPECT_EQ(failed, 5);   // the 1st, 2nd, 4th, 8th and 16th
    EXPECT_TRUE(server.Log().contains(QLatin1String("line 16 like it")));
}

TEST(ServerBounds, FunctionsThatReachNativeCodeAreRefusedToEveryUser)
{
    ServerProcess server({});
    ASSERT_NE(server.Port(), 0);
    const char *users[][2] = {{"DEMO", "demo"}, {"SYSADMIN", "admin"}};
    const char *statements[] = {"SELECT hex(fts3_tokenizer('simple')) AS n",
                                "SELECT fts3_tokenizer('x', randomblob(8)) AS n",
                                "SELECT load_extension('libc.so.6') AS n"};
    for (const auto &u : users) {
        TTestClient c(server.Port());
        ASSERT_EQ(c.LogIn(QString::fromUtf8(u[0]), QString::fromUtf8(u[1])), 0);
        const auto refusals = [&] {
            return server.Log().count(QLatin1String("no SQL reaches the server's native code"));
        };
        for (const char *sql : statements) {
            Variant v;
            qsizetype before = refusals();
            EXPECT_EQ(c.S().RequestValue(-1, QString::fromUtf8(sql), QStringLiteral("n"), Variant::Null(), v, false),
                      -1)
                << u[0] << ": " << sql;
            EXPECT_GT(refusals(), before) << u[0] << ": " << sql;
            before = refusals();
            EXPECT_NE(c.S().ExecuteSQLScript(QString::fromUtf8(sql)), 0) << u[0] << ": " << sql;
            EXPECT_GT(refusals(), before) << u[0] << ": " << sql;
        }
        EXPECT_TRUE(c.S().CheckConnection());
    }
}

}   // namespace
}
