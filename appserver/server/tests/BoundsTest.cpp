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
    // A constructor cannot report a failed start, so it leaves m_port at 0. Each test therefore
    // asserts that Port() is not 0 before it connects.
    explicit ServerProcess(const QStringList &options)
    {
        EnsureCoreApplication();
        m_dir = MakeTestFolder(QStringLiteral("appserver-bounds"));
        m_log = m_dir->filePath(QStringLiteral("server.log"));
        m_process.setProgram(QStringLiteral(CORVAN_APPSERVER_EXE));
        // Port 0 lets the system pick the port, which the process then prints. The test's own
        // options come after these fixed ones.
        m_process.setArguments(QStringList{QStringLiteral("--db"), m_dir->filePath(QStringLiteral("demo.db")),
                                           QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--log"),
                                           m_log} +
                               options);
        m_process.start();
        if (!m_process.waitForStarted(10000)) return;
        // Output may arrive in pieces, so it is gathered until a whole line is there. Each wait
        // lasts up to two minutes to allow for building the demo database; the loop also ends when
        // the process exits without printing a line.
        QByteArray out;
        while (!out.contains('\n') && m_process.waitForReadyRead(120000)) out += m_process.readAllStandardOutput();
        const QByteArray line = out.trimmed();
        if (line.startsWith("appserver listening on 127.0.0.1:"))
            m_port = quint16(line.mid(line.lastIndexOf(':') + 1).toUInt());
    }
    ~ServerProcess()
    {
        // The process is asked to end and killed only after 10 seconds. The log is read after
        // that, so it includes what the server wrote while stopping. m_process is declared after
        // m_dir and is thus destroyed before the folder is removed.
        m_process.terminate();
        if (!m_process.waitForFinished(10000)) m_process.kill();
        if (::testing::Test::HasFailure())
            std::fprintf(stderr, "server log:\n%s\n", Log().right(20000).toUtf8().constData());
    }
    quint16 Port() const { return m_port; }
    // Reads the whole file anew on each call, so a loop can poll it for a line that has yet to
    // appear. An unreadable log gives an empty string.
    QString Log() const
    {
        QFile f(m_log);
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
    // A field of /proc/<pid>/status in KiB (VmRSS, VmHWM).
    qint64 StatusKiB(const char *field) const
    {
        // Works on Linux, where the kernel writes lines such as "VmHWM:    12345 kB": the name and
        // colon are cut, the rest trimmed, and the first word gives 12345. The colon in the
        // comparison keeps a name from matching a longer one. The answer is -1 when the process is
        // gone or the field is absent, so callers assert a positive first reading.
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
    // Binding the local end before connecting decides which address the server sees as the peer.
    // Linux accepts the whole 127.x.x.x range on loopback, so one machine can play several clients
    // with separate per-address counts.
    explicit RawClient(quint16 port, const QString &from = QStringLiteral("127.0.0.1"))
    {
        m_sock.bind(QHostAddress(from));
        m_sock.connectToHost(QHostAddress::LocalHost, port);
        m_connected = m_sock.waitForConnected(5000);
    }
    // The state is only as fresh as the socket's last processed event: a close by the server shows
    // after a read or a wait on the socket, not by itself.
    bool Connected() { return m_connected && m_sock.state() == QAbstractSocket::ConnectedState; }
    void Send(const QCborMap &message) { WriteFrame(m_sock, message, DeadlineIn(10)); }
    // Sends a request without waiting for its answer and returns the id it used. Tests use it to
    // have several requests under way at once, or to leave an answer unread.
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
        // The answer's id is not compared with a request, so answers have to be read in the order
        // of the calls, one Answer for each. The deadline is renewed for each frame, so heartbeats
        // lengthen the total wait.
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
        // Parameters go by position, and those that the server fills in still need their place:
        // the undefined values stand where TTestClient::LogIn passes its rights and configuration
        // variables.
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
        // Anything but a result message becomes -100, which keeps a protocol error apart from the
        // server's own refusal of -1.
        const QCborMap a = Call(QStringLiteral("LogIn"), LogInParams(user, password));
        return MessageKind(a) == Msg::KResult ? a.value(Msg::Result).toInteger(-100) : -100;
    }
    // RequestValue(id, table, fields, filter, ..., false): the answer.
    QCborMap RequestValue(int id, const QString &table, const QString &fields, const Variant &filter)
    {
        // The null holds the place of the output value, which comes back at index 4 of the
        // answer's parameters. The closing false is what tests for a single value send; those that
        // expect many rows send true through Call instead.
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

// Builds one filter row of four parts: field, operator, value and the word that joins it to the
// next row. The last part is empty here, so the row fits as the only or the final one;
// readCaptions shows a row joined with AND.
Variant row(const char *field, const char *op, const Variant &value)
{
    return Variant(
        TVariantArray{Variant(QString::fromUtf8(field)), Variant(QString::fromUtf8(op)), value, Variant(QString())});
}

TEST(ServerBounds, ALongInListBeforeTheLoginIsRefusedBeyondTheBoundAndAnsweredWithinIt)
{
    ServerProcess server({QStringLiteral("--max-in-values"), QStringLiteral("10000")});
    ASSERT_NE(server.Port(), 0);
    // The cases sit exactly on the bound, one above it and far above it, so a bound that is off by
    // one fails at 10000 or 10001.
    const struct {
        int values;
        bool answered;
    } cases[] = {{10000, true}, {10001, false}, {60000, false}};
    qsizetype refusals = 0;
    for (const auto &c : cases) {
        // A fresh connection that never logs in, so the bound is tested at the point where the
        // server knows nothing of the caller.
        RawClient raw(server.Port());
        ASSERT_TRUE(raw.Connected());
        TVariantArray list;
        // The values repeat from 0 to 19, so 10001 entries hold just 20 distinct ones: the bound
        // has to count entries, not distinct values.
        for (int i = 0; i < c.values; ++i)
            list.append(Variant(i % 20));   // one byte each: the frame stays below the limit before the login
        const QCborMap a = raw.RequestValue(0, QStringLiteral("S_Constants"), QStringLiteral("Id"),
                                            Variant(TVariantArray{row("Id", "IN", Variant(list))}));
        // A refusal is an ordinary result of -1 and not an error message, so the message kind is
        // the same for all cases and the connection stays open.
        ASSERT_EQ(MessageKind(a), Msg::KResult) << c.values;
        if (c.answered)
            EXPECT_GE(a.value(Msg::Result).toInteger(), 0) << c.values;
        else
            EXPECT_EQ(a.value(Msg::Result).toInteger(), -1) << c.values;
        EXPECT_TRUE(raw.Connected());
        // The log is shared by the cases, so the expected count accumulates: 0 after the first
        // case, 1 after the second, 2 after the third. Equality also shows that each refusal
        // writes one line and no more.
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
    // The first statement has no end at all. The second does have one, but 100 million rows lie
    // far beyond half a second, so both have to be stopped from outside.
    const char *endless[] = {
        "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c) SELECT count(*) AS n FROM c",
        "SELECT count(*) AS n FROM (WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < "
        "100000000) "
        "SELECT x FROM c ORDER BY random())"};
    for (const char *sql : endless) {
        const QCborMap a = raw.RequestValue(-1, QString::fromUtf8(sql), QStringLiteral("n"), Variant::Null());
        EXPECT_EQ(a.value(Msg::Result).toInteger(), -1) << sql;
        // A cheap statement on the same connection shows that the interruption ended only the
        // statement and left neither the session nor its database connection unusable.
        const QCborMap ok = raw.RequestValue(-1, QStringLiteral("SELECT 7 AS n"), QStringLiteral("n"), Variant::Null());
        EXPECT_EQ(ok.value(Msg::Result).toInteger(), 1) << sql;
    }
    // One line for each of the two stopped statements; the cheap ones in between must not add to
    // it.
    EXPECT_EQ(server.Log().count(QLatin1String("ran longer than 0.5 s")), 2);
}

TEST(ServerBounds, ATransactionKeptOnlyByHeartbeatsOrCheapCallsIsRolledBackAndOneTooLongAsWell)
{
    // The first three messages arrive every 100 ms against a limit of 0.6 s, so the transaction
    // can only expire if they do not count as activity. RequestValue does count and keeps renewing
    // that limit, which leaves the maximum length of 1 s as the only thing that can end the fourth
    // transaction.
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
        // Three seconds are five times the idle limit and three times the maximum length, which
        // leaves room for a slow machine while still ending the test if no rollback comes.
        while (told.isEmpty() && t.elapsed() < 3000) {
            QThread::msleep(100);
            QCborMap a;
            if (qstrcmp(c.keepAlive, "ping") == 0) {
                // No answer is read for a ping, so told stays empty and this case runs the full 3
                // seconds. The answers queue up in the socket, and Answer skips them when the next
                // call is made.
                raw.Send(MakePing());
                continue;
            }
            if (qstrcmp(c.keepAlive, "RequestValue") == 0)
                a = raw.RequestValue(0, QStringLiteral("N_Item"), QStringLiteral("Code"), Variant::Null());
            else
                a = raw.Call(QString::fromUtf8(c.keepAlive), {});
            // The server has no message of its own for the rollback; the client learns of it
            // through an error answer to a later request.
            if (MessageKind(a) == Msg::KError) told = a.value(Msg::Message).toString();
        }
        // Where the loop brought no notice, as with pings, one real request fetches it.
        if (told.isEmpty()) {
            const QCborMap a = raw.RequestValue(0, QStringLiteral("N_Item"), QStringLiteral("Code"), Variant::Null());
            told = a.value(Msg::Message).toString();
        }
        // Both phrases are needed: the first says that the transaction is gone, the second which
        // of the two limits ended it.
        EXPECT_TRUE(told.contains(QLatin1String("rolled back")) && told.contains(QLatin1String(c.told)))
            << c.keepAlive << ": " << told.toStdString();
        // The session goes on without the transaction.
        const QCborMap after = raw.Call(QStringLiteral("CommitTransaction"), {QCborValue(QCborSimpleType::Undefined)});
        // A commit with no open transaction gives -1. If the rollback had only been announced,
        // this commit would succeed.
        EXPECT_EQ(after.value(Msg::Result).toInteger(), -1) << c.keepAlive;
        EXPECT_EQ(raw.RequestValue(-1, QStringLiteral("SELECT 7 AS n"), QStringLiteral("n"), Variant::Null())
                      .value(Msg::Result)
                      .toInteger(),
                  1);
    }
}

TEST(ServerBounds, ALockOutAttemptFromSeveralAddressesLeavesALoginPossible)
{
    // The limits are small so that a few sockets reach them: 4 connections without a login per
    // address, 10 in all, 14 connections of either kind. Only the first failed login is free, and
    // since step and maximum are both 0.2 s each later wait has the same length.
    ServerProcess server({QStringLiteral("--max-prelogin-per-address"), QStringLiteral("4"),
                          QStringLiteral("--max-prelogin"), QStringLiteral("10"), QStringLiteral("--max-connections"),
                          QStringLiteral("14"), QStringLiteral("--login-free-failures"), QStringLiteral("1"),
                          QStringLiteral("--login-delay-step"), QStringLiteral("0.2"),
                          QStringLiteral("--login-delay-max"), QStringLiteral("0.2")});
    ASSERT_NE(server.Port(), 0);
    // Each address: six connections that ask for their session id and then only wait, and failed logins of DEMO.
    std::vector<std::unique_ptr<RawClient>> attack;
    // Five addresses with six connections each make 30, well over both the cap per address and the
    // total of 10.
    const QStringList addresses = {QStringLiteral("127.0.0.2"), QStringLiteral("127.0.0.3"),
                                   QStringLiteral("127.0.0.4"), QStringLiteral("127.0.0.5"),
                                   QStringLiteral("127.0.0.6")};
    for (const QString &from : addresses) {
        for (int i = 0; i < 6; ++i) {
            auto c = std::make_unique<RawClient>(server.Port(), from);
            if (c->Connected()) {
                try {
                    // Waiting for the answer makes sure the server has taken in this connection
                    // before the next one opens, so the caps are applied one connection at a time.
                    c->Call(QStringLiteral("GetSessionId"), {});
                } catch (const ENetError &) {
                    // closed to make room: what the test looks at below
                }
            }
            attack.push_back(std::move(c));
        }
        // The first wrong password uses up the free failure, so the second one has to wait; that
        // wait is the log line looked for below.
        RawClient guesser(server.Port(), from);
        for (int i = 0; i < 2; ++i)
            EXPECT_EQ(guesser.LogIn(QStringLiteral("DEMO"), QStringLiteral("guess%1").arg(i)), -1);
    }
    // The waiting connections were held to the caps: the oldest idle ones made room for the newer.
    int open = 0;
    for (auto &c : attack) {
        // A wait of 0 ms lets the socket process what has arrived. Without it a connection that
        // the server closed would still count as connected.
        c->Socket().waitForReadyRead(0);
        open += c->Connected() ? 1 : 0;
    }
    // An upper limit rather than an exact number, because the guessers' connections take part in
    // the same caps.
    EXPECT_LE(open, 10);
    // A user at another address logs in at once with the right password: neither the connections nor DEMO's failures
    // keep them out, and their address has no failures, so the answer does not wait.
    {
        TTestClient user(server.Port());
        EXPECT_EQ(user.LogIn(QStringLiteral("DEMO"), QStringLiteral("demo")), 0);
        EXPECT_EQ(user.LogIn(QStringLiteral("IVAN"), QStringLiteral("ivan2024")), 0);
    }
    // The second check proves that waits are logged in this wording; without it the first would
    // also pass if the text of the line changed.
    EXPECT_FALSE(server.Log().contains(QLatin1String("from 127.0.0.1 waits")));
    EXPECT_TRUE(server.Log().contains(QLatin1String("from 127.0.0.6 waits")));
    // Parallel guesses from an address that failed take turns: three answers take three waits at least.
    std::vector<std::unique_ptr<RawClient>> parallel;
    // These three and the one below make exactly 4 connections, the most that one address may hold
    // without a login, so none of them is closed to make room.
    for (int i = 0; i < 3; ++i)
        parallel.push_back(std::make_unique<RawClient>(server.Port(), QStringLiteral("127.0.0.7")));
    RawClient warm(server.Port(), QStringLiteral("127.0.0.7"));
    // Uses up the address's free failure before the clock starts, so that each of the three
    // parallel guesses has to wait.
    EXPECT_EQ(warm.LogIn(QStringLiteral("MARIA"), QStringLiteral("wrong")), -1);
    QElapsedTimer t;
    t.start();
    // All three requests are sent before any answer is read; reading in between would make them
    // take turns on the client's side and prove nothing about the server.
    for (auto &c : parallel)
        c->SendCall(QStringLiteral("LogIn"), RawClient::LogInParams(QStringLiteral("MARIA"), QStringLiteral("wrong")));
    for (auto &c : parallel) EXPECT_EQ(c->Answer().value(Msg::Result).toInteger(), -1);
    // Three waits of 200 ms one after the other make 600 ms, less 30 ms for timer rounding. Waits
    // that ran side by side would end after about 200 ms.
    EXPECT_GE(t.elapsed(), 3 * 200 - 30);
}

TEST(ServerBounds, AWriteWithManyOpenProvidersStaysWithinTheProviderMemoryBound)
{
    // With 100 characters of text in each row this is about 4 MB for one provider, or 160 MB for
    // 40 of them before any overhead.
    const int kRows = 40000;
    const struct {
        int providers;
        int fetchAll;   // providers whose rows are then fetched to the end and checked
    } cases[] = {{40, 3}, {1, 1}};
    for (const auto &c : cases) {
        ServerProcess server({QStringLiteral("--provider-memory"), QStringLiteral("4")});
        ASSERT_NE(server.Port(), 0);
        {
            // The administrator creates the table, fills it and registers a query under form
            // 99901, which RequestData below opens. The connection closes at the end of the block,
            // before memory is measured.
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
            // Packets of 10 rows leave each provider's statement open after its first packet, with
            // 39,990 rows still to come. That is the state the write has to deal with.
            cds->SetPacketRecords(10);
            cds->Open();
            ASSERT_EQ(cds->RecordCount(), 10);
            sets.push_back(std::move(cds));
        }
        // VmHWM is the highest memory use so far and never falls, so a short peak during the write
        // shows in the second reading even when the memory is free again by then.
        const qint64 before = server.StatusKiB("VmHWM");
        // A write: every open statement of the session ends; the rows beyond the bound are read again later.
        Variant err;
        // The transaction changes nothing and is rolled back, so the rows fetched afterwards must
        // still be the original ones.
        ASSERT_EQ(user.S().BeginTransaction(err), 0);
        ASSERT_EQ(user.S().RollbackTransaction(err), 0);
        const qint64 after = server.StatusKiB("VmHWM");
        ASSERT_GT(before, 0);
        // Without the bound the write would read 40 providers x 40,000 rows (several hundred MB) into memory.
        EXPECT_LT(after - before, 64 * 1024)
            << c.providers << " providers: " << before << " KiB -> " << after << " KiB";
        // Only some of the providers are read to the end, to keep the run short; they show that
        // rows read again after the write join on to the 10 already delivered.
        for (int i = 0; i < c.fetchAll; ++i) {
            TClientDataSet &cds = *sets[size_t(i)];
            while (!cds.AllFetched()) cds.GetNextPacket();
            ASSERT_EQ(cds.RecordCount(), kRows);
            cds.First();
            // Steps of 9973 check rows 1, 9974, 19947, 29920 and 39893. The rows are ordered by Id
            // from 1 without gaps, so the record number and the Id have to agree.
            for (int k = 1; k <= kRows; k += 9973) {
                cds.SetRecNo(k);
                EXPECT_EQ(cds.FieldByName(QStringLiteral("Id"))->AsInteger(), k);
            }
        }
    }
}

TEST(ServerBounds, LongAndForgedUserNamesLeaveShortLogLinesAndRepeatedFailuresAreCounted)
{
    // A step of 0 removes the wait after a failed login, so that the 20 repeated failures below
    // run quickly.
    ServerProcess server({QStringLiteral("--login-delay-step"), QStringLiteral("0")});
    ASSERT_NE(server.Port(), 0);
    // Three ways to spoil a log: sheer length, a line break followed by what looks like an entry
    // of its own, and characters that take two bytes each in UTF-8, so that cutting by bytes or by
    // characters gives different results.
    const QString names[] = {QString(60000, u'x'),
                             QStringLiteral("evil\n2026-01-01 00:00:00.000 [forged] ERROR LogIn: forged"),
                             QString(20000, QChar(0x0416))};
    for (const QString &name : names) {
        RawClient raw(server.Port());
        EXPECT_EQ(raw.LogIn(name, QStringLiteral("x")), -1);
    }
    // An address of its own keeps these failures apart from the three above, so that the count
    // below starts at the first.
    RawClient repeat(server.Port(), QStringLiteral("127.0.0.9"));
    for (int i = 0; i < 20; ++i) EXPECT_EQ(repeat.LogIn(QStringLiteral("NOBODY"), QStringLiteral("x")), -1);
    const QStringList lines = server.Log().split(u'\n');
    qsizetype longest = 0;
    for (const QString &line : lines) {
        longest = std::max(longest, line.size());
        // If the line break in the forged name were written as it is, the rest of the name would
        // start a new line with this date.
        EXPECT_FALSE(line.startsWith(QLatin1String("2026-01-01"))) << line.left(200).toStdString();
    }
    EXPECT_LT(longest, 1200);
    qsizetype failed = 0;
    for (const QString &line : lines)
        failed += line.contains(QLatin1String("Failed login")) && line.contains(QLatin1String("127.0.0.9")) ? 1 : 0;
    // Only failures whose number is a power of two are written; the next after 16 would be the
    // 32nd, and just 20 are made.
    EXPECT_EQ(failed, 5);   // the 1st, 2nd, 4th, 8th and 16th
    EXPECT_TRUE(server.Log().contains(QLatin1String("line 16 like it")));
}

TEST(ServerBounds, FunctionsThatReachNativeCodeAreRefusedToEveryUser)
{
    ServerProcess server({});
    ASSERT_NE(server.Port(), 0);
    // An ordinary user and the administrator: the administrator's wider rights must not lift this
    // refusal.
    const char *users[][2] = {{"DEMO", "demo"}, {"SYSADMIN", "admin"}};
    // The first statement would read a pointer to native code, the second would register one, and
    // the third would load a library into the server process.
    const char *statements[] = {"SELECT hex(fts3_tokenizer('simple')) AS n",
                                "SELECT fts3_tokenizer('x', randomblob(8)) AS n",
                                "SELECT load_extension('libc.so.6') AS n"};
    for (const auto &u : users) {
        TTestClient c(server.Port());
        ASSERT_EQ(c.LogIn(QString::fromUtf8(u[0]), QString::fromUtf8(u[1])), 0);
        // Counts the refusals logged so far. The checks compare the count before and after a call,
        // since one statement may be refused more than once while it is handled.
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
            // The same statement goes through the second entry for free SQL as well, because a
            // guard on the reading path alone would leave scripts open. The count is taken again
            // first, so that the earlier refusal cannot satisfy the check.
            EXPECT_NE(c.S().ExecuteSQLScript(QString::fromUtf8(sql)), 0) << u[0] << ": " << sql;
            EXPECT_GT(refusals(), before) << u[0] << ": " << sql;
        }
        // After six refusals the session must still answer.
        EXPECT_TRUE(c.S().CheckConnection());
    }
}

TEST(ServerBounds, AFloodOfLongUserNamesLeavesTheFailedLoginRecordSmall)
{
    ServerProcess server({QStringLiteral("--login-delay-step"), QStringLiteral("0")});
    ASSERT_NE(server.Port(), 0);
    // One complete failed login before the first reading, so that memory the server takes once for
    // its first login does not count as growth.
    RawClient warm(server.Port());
    EXPECT_EQ(warm.LogIn(QStringLiteral("NOBODY"), QStringLiteral("x")), -1);
    // VmRSS, not the peak, because the question is what the server keeps after the requests are
    // answered.
    const qint64 before = server.StatusKiB("VmRSS");
    ASSERT_GT(before, 0);
    // 1,500 names of 30,000 characters (each a frame just below the limit before the login): kept whole, the
    // record would take 90 MB.
    const int kNames = 1500;
    // Four connections share the work in rounds: four requests go out, then four answers are read.
    // 1,500 divides by 4, so the last round is complete and no answer is left unread.
    std::vector<std::unique_ptr<RawClient>> clients;
    for (int i = 0; i < 4; ++i) clients.push_back(std::make_unique<RawClient>(server.Port()));
    for (int i = 0; i < kNames; ++i) {
        RawClient &c = *clients[size_t(i % 4)];
        // The number in front makes each name different, so each would get an entry of its own.
        // The character takes 2 bytes in UTF-8, which makes about 60 KB per name and 90 MB for
        // 1,500.
        c.SendCall(QStringLiteral("LogIn"),
                   RawClient::LogInParams(QString::number(i) + QString(30000, QChar(0x0416)), QStringLiteral("x")));
        // At the fourth request of a round each connection has exactly one answer due.
        if (i % 4 == 3)
            for (auto &k : clients) ASSERT_EQ(k->Answer().value(Msg::Result).toInteger(), -1) << i;
    }
    const qint64 after = server.StatusKiB("VmRSS");
    // The frames read and the sessions' schemas take about 24 MB whatever the record keeps; the record kept whole
    // would add 90 MB.
    EXPECT_LT(after - before, 32 * 1024) << before << " KiB -> " << after << " KiB";
}

TEST(ServerBounds, FailedLoginsOfManyNamesFromOneAddressSlowItDownAndItsOwnLoginDoesNotClearThem)
{
    // Two failures are free, and after that each login from the address waits 1.5 s, since step
    // and maximum are equal.
    ServerProcess server({QStringLiteral("--login-free-failures"), QStringLiteral("2"),
                          QStringLiteral("--login-delay-step"), QStringLiteral("1.5"),
                          QStringLiteral("--login-delay-max"), QStringLiteral("1.5")});
    ASSERT_NE(server.Port(), 0);
    RawClient sprayer(server.Port(), QStringLiteral("127.0.0.12"));
    // Returns the milliseconds the login took and puts the server's code into result, so that
    // speed and outcome can be checked apart: a login may be delayed and still succeed.
    const auto timed = [](RawClient &c, const QString &user, const QString &password, qint64 &result) {
        QElapsedTimer t;
        t.start();
        result = c.LogIn(user, password);
        return t.elapsed();
    };
    // The wait is long beside an answer's time, so a loaded machine does not blur the two.
    const qint64 atOnce = 1000, waited = 1450;
    qint64 result = 0;
    // Each name is tried once: only the address's count grows.
    for (int i = 0; i < 2; ++i) {
        // GUESS0 and GUESS1 use up the two free failures and are answered without a wait.
        EXPECT_LT(timed(sprayer, QStringLiteral("GUESS%1").arg(i), QStringLiteral("x"), result), atOnce) << i;
        EXPECT_EQ(result, -1);
    }
    // GUESS2 has never been tried before, so the wait can only come from the address's two earlier
    // failures.
    EXPECT_GE(timed(sprayer, QStringLiteral("GUESS2"), QStringLiteral("x"), result), waited);
    EXPECT_EQ(result, -1);
    // The attacker's own account logs in (after the wait: the address failed) ...
    EXPECT_GE(timed(sprayer, QStringLiteral("DEMO"), QStringLiteral("demo"), result), waited);
    // The right password is accepted even from an address with failures: the delay slows the login
    // but does not lock the account.
    EXPECT_EQ(result, 0);
    // ... and the next guess on another name still waits: the login cleared DEMO's failures only.
    EXPECT_GE(timed(sprayer, QStringLiteral("GUESS3"), QStringLiteral("x"), result), waited);
    EXPECT_EQ(result, -1);
    // A user at another address is answered at once.
    RawClient user(server.Port(), QStringLiteral("127.0.0.13"));
    // The other side of the rule: the count belongs to one address, so a neighbour does not pay
    // for it.
    EXPECT_LT(timed(user, QStringLiteral("IVAN"), QStringLiteral("ivan2024"), result), atOnce);
    EXPECT_EQ(result, 0);
}

TEST(ServerBounds, ErrorsAndRequestsAClientCausesWithoutEndAreCountedInTheLogAndInvisibleCharactersBlanked)
{
    ServerProcess server({});
    ASSERT_NE(server.Port(), 0);
    // Direction overrides and marks, NEL, a line separator, a zero-width joiner, the byte-order mark.
    const QString invisible = QString::fromUtf16(u"\u202E\u0085\u2028\u200D\uFEFF\u2066\u061C");
    // The two kinds of request alternate, which gives 1,500 of each: past the 1024th, where a
    // count is written, but short of the 2048th.
    const int kRequests = 3000;
    const struct {
        // Both states are tested because the cheap call differs: before the login it is a valid
        // request that gets logged, after it an unknown method that fails.
        bool loggedIn;
    } cases[] = {{false}, {true}};
    for (const auto &c : cases) {
        RawClient raw(server.Port());
        ASSERT_TRUE(raw.Connected());
        if (c.loggedIn) {
            ASSERT_EQ(raw.LogIn(QStringLiteral("DEMO"), QStringLiteral("demo")), 0);
        }
        // Taken after the login, so that the login's own lines are not counted among those the
        // requests cause.
        const qsizetype before = server.Log().count(u'\n');
        for (int i = 0; i < kRequests; ++i) {
            // An unknown message kind (an error answer, the connection stays) and a cheap call, by turns.
            if (i % 2 == 0) {
                // The name of the message kind is the client's own text and ends up in the log,
                // which makes it a way to bring in both invisible characters and 900 further
                // letters.
                raw.Send(MakeMessage(QStringLiteral("evil") + invisible + QString(900, u'k'), quint64(i + 1)));
                ASSERT_EQ(MessageKind(raw.Answer()), Msg::KError) << i;
            } else if (!c.loggedIn) {
                raw.SendCall(QStringLiteral("CheckConnection"), {});   // a request line of a session without a login
                ASSERT_EQ(MessageKind(raw.Answer()), Msg::KResult) << i;
            } else {
                raw.SendCall(QStringLiteral("CheckConnection") + invisible, {});
                ASSERT_EQ(MessageKind(raw.Answer()), Msg::KError) << i;
            }
        }
        // After 3,000 requests, at least half of them errors, the connection still has to serve a
        // normal call.
        EXPECT_TRUE(raw.Call(QStringLiteral("CheckConnection"), {}).contains(Msg::Result));
        const QString log = server.Log();
        // For each kind 256 full lines and the two counting ones make 258, or 516 for both; the
        // limit of 520 leaves four to spare. Written out in full, the requests would give 3,000
        // lines. The lower limit of 256 makes sure that the log was shortened and not silenced.
        const qsizetype written = log.count(u'\n') - before;
        // Per kind of line 256 in full, then the 512th and 1024th with their count.
        EXPECT_LE(written, 2 * (256 + 4)) << c.loggedIn;
        EXPECT_GE(written, 256) << c.loggedIn;
        EXPECT_TRUE(log.contains(QLatin1String("like it within"))) << c.loggedIn;
        // Each of the seven characters is looked for by itself, so one left out of the blanking is
        // named in the failure by its code.
        for (const QChar ch : invisible) EXPECT_FALSE(log.contains(ch)) << c.loggedIn << " " << int(ch.unicode());
        // The seven spaces stand for the seven invisible characters: each is replaced by one blank
        // and none is dropped, so the place of the change stays visible.
        EXPECT_TRUE(log.contains(QLatin1String("evil       kkk"))) << c.loggedIn;
    }
}

// Adds captions rows of 200 characters each under class BIG (as SYSADMIN).
void addCaptions(quint16 port, int rows)
{
    // ASSERT leaves only this helper, not the test that called it; a failed insert is still
    // reported as a failure of that test.
    TTestClient admin(port);
    ASSERT_EQ(admin.LogIn(QStringLiteral("SYSADMIN"), QStringLiteral("admin")), 0);
    ASSERT_EQ(admin.S().ExecuteSQLScript(
                  QStringLiteral("INSERT INTO S_Captions (ClassName, ComponentClassName, ComponentName, Caption) "
                                 "SELECT 'BIG', 'TLabel', 'L' || x, printf('%0200d', x) FROM (WITH RECURSIVE c(x) AS "
                                 "(SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < %1) SELECT x FROM c)")
                      .arg(rows)),
              0);
}

// Joins two filter rows with AND: the class is BIG and the component's name sorts before the given
// text. Names compare as text, so "L10" comes before "L2". The closing true asks for all rows, and
// the result is then their number.
QCborMap readCaptions(RawClient &c, const QString &fields, const QString &below)
{
    return c.Call(QStringLiteral("RequestValue"),
                  {0, QStringLiteral("S_Captions"), fields,
                   VariantToCbor(Variant(TVariantArray{
                       Variant(TVariantArray{Variant(QStringLiteral("ClassName")), Variant(QStringLiteral("=")),
                                             Variant(QStringLiteral("BIG")), Variant(QStringLiteral("AND"))}),
                       row("ComponentName", "<", Variant(below))})),
                   QCborValue(QCborSimpleType::Null), true});
}

TEST(ServerBounds, AReadBeforeTheLoginAnswersAtMostWhatTheLoginDialogNeeds)
{
    ServerProcess server({});
    ASSERT_NE(server.Port(), 0);
    addCaptions(server.Port(), 3000);
    RawClient raw(server.Port());
    ASSERT_EQ(MessageKind(raw.Call(QStringLiteral("GetSessionId"), {})), Msg::KResult);
    // "L11" takes L1, L10, L100 to L109 and L1000 to L1099: 112 rows or about 22 KB of captions,
    // which is answered. "L2" takes 1,111 rows or about 220 KB, and "L9999" all 3,000. The second
    // case is as small as the first and is refused only because it names a column twice, which
    // would enlarge the answer without more rows.
    const struct {
        const char *fields;
        const char *below;   // ComponentName below this: "L2" takes L1, L10..L19, L100..L199, L1000..L1999
        bool answered;
        const char *told;
    } cases[] = {
        {"ComponentName, Caption", "L11", true, ""},
        {"ComponentName, Caption, ComponentName", "L11", false, "is named twice"},
        {"ComponentName, Caption", "L2", false, "the answer holds more than"},
        {"Caption", "L9999", false, "the answer holds more than"},
    };
    for (const auto &c : cases) {
        const QCborMap a = readCaptions(raw, QString::fromUtf8(c.fields), QString::fromUtf8(c.below));
        if (c.answered) {
            ASSERT_EQ(MessageKind(a), Msg::KResult) << c.fields;
            EXPECT_GT(a.value(Msg::Result).toInteger(), 0) << c.fields;
        } else {
            // A refusal may come as an error message or as a result whose reason stands only in
            // the log, so in the second case the code and the log's last 2,000 characters are
            // searched instead.
            const QString told = MessageKind(a) == Msg::KError
                ? a.value(Msg::Message).toString()
                : QString::number(a.value(Msg::Result).toInteger()) + u' ' + server.Log().right(2000);
            EXPECT_TRUE(told.contains(QLatin1String(c.told))) << c.fields << ": " << told.toStdString();
        }
        // A refused read must not cost the client its connection, since the login still has to go
        // over it.
        EXPECT_TRUE(raw.Connected()) << c.fields;
    }
    // After the login the same read answers.
    ASSERT_EQ(raw.LogIn(QStringLiteral("DEMO"), QStringLiteral("demo")), 0);
    // The widest read of the table now gives all 3,000 rows, so the limit belongs to the time
    // before the login and not to the table.
    const QCborMap a = readCaptions(raw, QStringLiteral("Caption"), QStringLiteral("L9999"));
    EXPECT_EQ(a.value(Msg::Result).toInteger(), 3000);
}

TEST(ServerBounds, RealLoginsGetThroughWhileSocketsWithoutALoginHoldUnreadAnswers)
{
    // The cap per address is set high on purpose, so that the total of 24 without a login is the
    // one that counts; the 24 sockets below fill it exactly.
    ServerProcess server({QStringLiteral("--max-prelogin-per-address"), QStringLiteral("64"),
                          QStringLiteral("--max-prelogin"), QStringLiteral("24"), QStringLiteral("--max-connections"),
                          QStringLiteral("40")});
    ASSERT_NE(server.Port(), 0);
    addCaptions(server.Port(), 3000);
    // 24 sockets ask for answers of about 110 KB again and again and never read them.
    std::vector<std::unique_ptr<RawClient>> hostile;
    for (int i = 0; i < 24; ++i) {
        auto c = std::make_unique<RawClient>(server.Port(), QStringLiteral("127.0.0.%1").arg(20 + i % 4));
        if (!c->Connected()) continue;
        try {
            c->Call(QStringLiteral("GetSessionId"), {});
            // Names below "L15" are L1, L10 to L14, L100 to L149 and L1000 to L1499: 556 rows of
            // 200 characters, about 110 KB. Sixty such answers make over 6 MB for each socket and
            // some 160 MB for all 24, if the server were to hold them.
            for (int k = 0; k < 60; ++k) {
                c->SendCall(
                    QStringLiteral("RequestValue"),
                    {0, QStringLiteral("S_Captions"), QStringLiteral("Caption"),
                     VariantToCbor(Variant(TVariantArray{row("ComponentName", "<", Variant(QStringLiteral("L15")))})),
                     QCborValue(QCborSimpleType::Null), true});
            }
        } catch (...) {
            // closed to make room
        }
        // The socket is kept even when sending failed, because destroying it here would close it
        // and free the place it is meant to occupy.
        hostile.push_back(std::move(c));
    }
    // Gives the server time to work through the queued requests, so that the logins meet it with
    // its answers already piled up.
    QThread::msleep(500);
    // Real users log in one after the other, each on a new connection, and all get through.
    int loggedIn = 0;
    for (int i = 0; i < 12; ++i) {
        try {
            // Each client is destroyed at the end of its round. An exception, such as a connection
            // refused for want of room, counts as a login that did not get through.
            TTestClient user(server.Port());
            loggedIn += user.LogIn(QStringLiteral("DEMO"), QStringLiteral("demo")) == 0 ? 1 : 0;
        } catch (const std::exception &) {}
    }
    EXPECT_EQ(loggedIn, 12);
    // 400 MB for the whole process while the 24 sockets still hold their unread answers.
    EXPECT_LE(server.StatusKiB("VmRSS"), 400 * 1024);
}

TEST(ServerBounds, AUserAtTheLoginDialogKeepsHisPlaceWhileNewerIdleConnectionsCome)
{
    ServerProcess server({QStringLiteral("--max-prelogin-per-address"), QStringLiteral("4")});
    ASSERT_NE(server.Port(), 0);
    RawClient user(server.Port());
    ASSERT_EQ(MessageKind(user.Call(QStringLiteral("GetSessionId"), {})), Msg::KResult);
    // A clear gap in age, so that the user's connection is without doubt the oldest.
    QThread::msleep(50);
    std::vector<std::unique_ptr<RawClient>> others;
    // The user and three others fit under the cap; from the fourth on, each newcomer needs a
    // place, and the user's connection has been idle the longest.
    for (int i = 0; i < 12; ++i) {
        auto c = std::make_unique<RawClient>(server.Port());
        try {
            if (c->Connected()) c->Call(QStringLiteral("GetSessionId"), {});
        } catch (const ENetError &) {}
        others.push_back(std::move(c));
    }
    EXPECT_EQ(user.LogIn(QStringLiteral("DEMO"), QStringLiteral("demo")), 0);
    // The newest was the one to go each time: the last one is open.
    EXPECT_TRUE(others.back()->Connected());
}

TEST(ServerBounds, OneCallOfAFunctionWhoseWorkGrowsWithTheProductOfItsOperandsIsBounded)
{
    // The time limit is only a safety net here: the log is checked below to make sure that it
    // never had to step in.
    ServerProcess server({QStringLiteral("--statement-timeout"), QStringLiteral("2")});
    ASSERT_NE(server.Port(), 0);
    RawClient raw(server.Port());
    ASSERT_EQ(raw.LogIn(QStringLiteral("DEMO"), QStringLiteral("demo")), 0);
    // A text of 10 million "0" and one of 40 "0" and a "b": their product is 410,000,000.
    const QString from =
        QStringLiteral(" AS n FROM (SELECT hex(zeroblob(5000000)) AS a, hex(zeroblob(20)) || 'b' AS b)");
    // The last call does not use a or b: its two precisions ask for a text of 40 million
    // characters, which is a limit on size rather than on work and has a message of its own.
    const char *calls[] = {"instr(a, b)",
                           "replace(a, b, 'x')",
                           "glob('*' || b, a)",
                           "a GLOB '*' || b",
                           "length(trim(a, b || 'c'))",
                           "ltrim(a, b || 'c') IS NULL",
                           "rtrim(a, b || 'c') IS NULL",
                           "charindex(b, a)",
                           "a LIKE '%' || b",
                           "length(printf('%.*c%.*c', 20000000, 'a', 20000000, 'b'))"};
    for (const char *call : calls) {
        const QCborMap a = raw.RequestValue(-1, QStringLiteral("SELECT ") + QString::fromUtf8(call) + from,
                                            QStringLiteral("n"), Variant::Null());
        EXPECT_EQ(a.value(Msg::Result).toInteger(), -1) << call;
    }
    // Each refusal is the work bound's, before any call ran into the statement's time limit.
    EXPECT_FALSE(server.Log().contains(QLatin1String("ran longer than"))) << server.Log().toStdString();
    // Function, comparison and text size are refused in three different wordings. Their sum must
    // equal the number of calls, so each of the ten was refused once and for the right reason.
    EXPECT_EQ(server.Log().count(QLatin1String("too much work for one call")) +
                  server.Log().count(QLatin1String("too much work for one comparison")) +
                  server.Log().count(QLatin1String("would make a text of up to")),
              std::size(calls));
    // Within the bound they answer as SQLite's own.
    const QCborMap ok = raw.RequestValue(
        -1,
        QStringLiteral("SELECT instr('abcb', 'cb') || replace('abab', 'b', 'xy') || trim('xxaxx', 'x') || "
                       "('abc' GLOB 'a*') || printf('%5.2f|%d', 3.14159, 7) AS n"),
        QStringLiteral("n"), Variant::Null());
    EXPECT_EQ(ok.value(Msg::Result).toInteger(), 1);
    // Index 4 is the output value among the parameters of RequestValue.
    EXPECT_EQ(CborToVariant(ok.value(Msg::Params).toArray().at(4)).ToString(), QStringLiteral("3axyaxya1 3.14|7"));
}

TEST(ServerBounds, ManyBoundedCallsStopAtTheStatementLimitAndWhenTheClientLeaves)
{
    // One call compares about 200,000 characters with 151, a product of some 30 million, which is
    // small enough to be let through. Only the million calls together are too much, so the limit
    // on a single call does not help and the statement as a whole has to be stopped.
    const QString sql = QStringLiteral(
        "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 1000000) SELECT sum(instr(a || x, "
        "b)) AS n FROM c, (SELECT hex(zeroblob(100000)) AS a, hex(zeroblob(75)) || 'b' AS b)");
    {
        ServerProcess server({QStringLiteral("--statement-timeout"), QStringLiteral("1")});
        ASSERT_NE(server.Port(), 0);
        RawClient raw(server.Port());
        ASSERT_EQ(raw.LogIn(QStringLiteral("DEMO"), QStringLiteral("demo")), 0);
        QElapsedTimer t;
        t.start();
        // The client waits for the answer here, so the elapsed time is that of the stopped
        // statement.
        EXPECT_EQ(raw.RequestValue(-1, sql, QStringLiteral("n"), Variant::Null()).value(Msg::Result).toInteger(), -1);
        // Unbounded, the statement runs for minutes; stopped at its limit, it ends within seconds even on a busy
        // machine.
        EXPECT_LT(t.elapsed(), 30000);
        EXPECT_TRUE(server.Log().contains(QLatin1String("ran longer than 1 s")));
    }
    {
        // No statement limit is given this time: the end has to come from the client's leaving,
        // which the log line below names as the reason.
        ServerProcess server({});
        ASSERT_NE(server.Port(), 0);
        {
            RawClient raw(server.Port());
            ASSERT_EQ(raw.LogIn(QStringLiteral("DEMO"), QStringLiteral("demo")), 0);
            // Only sent, never answered. The 300 ms let the server start on the statement; closing
            // at once might end the connection before there is anything to stop.
            raw.SendCall(QStringLiteral("RequestValue"),
                         {-1, sql, QStringLiteral("n"), QCborValue(QCborSimpleType::Null),
                          QCborValue(QCborSimpleType::Null), false});
            QThread::msleep(300);
        }   // the client leaves while the statement runs
        QElapsedTimer t;
        t.start();
        // The client is gone and cannot be told, so the log is the only place to see the stop. It
        // is polled every 50 ms for up to 30 seconds.
        while (!server.Log().contains(QLatin1String("The client closed the connection; the statement was stopped")) &&
               t.elapsed() < 30000)
            QThread::msleep(50);
        // Unstopped, the statement would run for minutes.
        EXPECT_TRUE(
            server.Log().contains(QLatin1String("The client closed the connection; the statement was stopped")));
    }
}

TEST(ServerBounds, AReadWhoseAnswerPassesTheMemoryBoundIsRefusedClearly)
{
    ServerProcess server({QStringLiteral("--answer-memory"), QStringLiteral("4")});
    ASSERT_NE(server.Port(), 0);
    RawClient raw(server.Port());
    ASSERT_EQ(raw.LogIn(QStringLiteral("DEMO"), QStringLiteral("demo")), 0);
    // Each row is 100 hex digits and its number, about 105 bytes. 100,000 rows make roughly 10 MB,
    // over the bound of 4 MB, and 20,000 make about 2 MB, which fits.
    const QString rows = QStringLiteral("WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < %1) "
                                        "SELECT hex(zeroblob(50)) || x AS n "
                                        "FROM c");
    const QCborMap big = raw.Call(QStringLiteral("RequestValue"),
                                  {-1, rows.arg(100000), QStringLiteral("n"), QCborValue(QCborSimpleType::Null),
                                   QCborValue(QCborSimpleType::Null), true});
    EXPECT_EQ(big.value(Msg::Result).toInteger(), -1);
    // The option counts in MiB: 4 x 1024 x 1024 = 4194304.
    EXPECT_TRUE(server.Log().contains(QLatin1String("Refused: the answer holds more than 4194304 bytes")));
    const QCborMap fits = raw.Call(QStringLiteral("RequestValue"),
                                   {-1, rows.arg(20000), QStringLiteral("n"), QCborValue(QCborSimpleType::Null),
                                    QCborValue(QCborSimpleType::Null), true});
    // The same query with fewer rows works on the same session, so the refusal concerned the size
    // of the answer and left nothing behind.
    EXPECT_EQ(fits.value(Msg::Result).toInteger(), 20000);
    // The peak of the whole run: the refused read has to be given up on the way and not after all
    // its rows were gathered.
    EXPECT_LT(server.StatusKiB("VmHWM"), 300 * 1024);
}

TEST(ServerBounds, ASessionHoldingTheWriteLockGivesWayToAnotherWithinTheBound)
{
    // Two ways to hold the lock: an open transaction that is kept busy by small reads, and one
    // statement that runs for a long time.
    const struct {
        const char *hold;   // how session A keeps the write lock
    } cases[] = {{"transaction kept by reads"}, {"long statement"}};
    for (const auto &c : cases) {
        // The holder has to give way after 0.5 s, while the other session is willing to wait 3 s.
        // The second time must be the longer one, or the waiting write would give up before the
        // lock is free.
        ServerProcess server({QStringLiteral("--write-lock-hold"), QStringLiteral("0.5"), QStringLiteral("--lock-wait"),
                              QStringLiteral("3")});
        ASSERT_NE(server.Port(), 0);
        RawClient a(server.Port());
        ASSERT_EQ(a.LogIn(QStringLiteral("DEMO"), QStringLiteral("demo")), 0);
        const bool reads = qstrcmp(c.hold, "long statement") != 0;
        if (reads)
            ASSERT_EQ(a.Call(QStringLiteral("BeginTransaction"), {QCborValue(QCborSimpleType::Undefined)})
                          .value(Msg::Result)
                          .toInteger(),
                      0);
        // Session B writes a row of its own user 300 ms later, on a thread of its own.
        std::atomic<bool> done{false};
        qint64 writeResult = -100, writeMs = -1;
        const quint16 port = server.Port();
        std::thread other([&] {
            // The client is created inside the thread because a Qt socket belongs to the thread
            // that made it.
            RawClient b(port);
            // If this login fails, the results keep their starting values of -100 and -1, and the
            // checks after join report it.
            if (b.LogIn(QStringLiteral("IVAN"), QStringLiteral("ivan2024")) == 0) {
                // Time for session A to take the lock first; otherwise the write might go through
                // without meeting it.
                QThread::msleep(300);
                QElapsedTimer t;
                t.start();
                writeResult =
                    b.Call(QStringLiteral("ExecuteSQLScript"),
                           {QStringLiteral("UPDATE s_UserSettings SET C_DateTime = '20260101' WHERE Id = 'IVAN'")})
                        .value(Msg::Result)
                        .toInteger(-100);
                writeMs = t.elapsed();
            }
            done = true;
        });
        QString told;
        if (reads) {
            QElapsedTimer t;
            t.start();
            // The reads keep the transaction from looking idle, so that it ends because another
            // session wants the lock. The loop stops when B is done, or after 8 seconds.
            while (!done && t.elapsed() < 8000) {
                const QCborMap r =
                    a.RequestValue(-1, QStringLiteral("SELECT 7 AS n"), QStringLiteral("n"), Variant::Null());
                if (MessageKind(r) == Msg::KError) told = r.value(Msg::Message).toString();
                QThread::msleep(100);
            }
        } else {
            // The condition counts 300 million rows before the update can decide anything, which
            // keeps the statement running. It sets the column to its own value, so no data would
            // change even if it finished. This call blocks until the server answers, while B tries
            // to write on the other thread.
            a.Call(QStringLiteral("ExecuteSQLScript"),
                   {QStringLiteral("UPDATE s_UserSettings SET C_DateTime = C_DateTime WHERE Id = 'DEMO' AND (WITH "
                                   "RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 300000000) "
                                   "SELECT count(*) FROM c) > 0")});
        }
        // Has to come before the results are read and before the variables that the thread uses by
        // reference go out of scope.
        other.join();
        // B may finish between two reads of A, and the loop then ends before A has heard of its
        // rollback.
        if (reads && told.isEmpty())   // the next request is told
            told = a.RequestValue(-1, QStringLiteral("SELECT 7 AS n"), QStringLiteral("n"), Variant::Null())
                       .value(Msg::Message)
                       .toString();
        EXPECT_EQ(writeResult, 0) << c.hold;
        EXPECT_GE(writeMs, 0) << c.hold;
        // Less than the lock wait of 3 s: B got the lock because A was made to let go.
        EXPECT_LT(writeMs, 2000) << c.hold;
        if (reads) EXPECT_TRUE(told.contains(QLatin1String("held the write lock"))) << told.toStdString();
        EXPECT_TRUE(server.Log().contains(QLatin1String("held the write lock"))) << c.hold;
    }
}

// A value of a one-value SELECT on a raw connection (Null when it failed).
Variant valueOf(RawClient &c, const QString &select)
{
    // The statement has to name its column n, because that is the field asked for here.
    const QCborMap a = c.RequestValue(-1, select, QStringLiteral("n"), Variant::Null());
    if (a.value(Msg::Result).toInteger() != 1) return Variant::Null();
    return CborToVariant(a.value(Msg::Params).toArray().at(4));
}

qint64 script(RawClient &c, const QString &sql)
{
    // Gives the script's result code, where 0 is success, or -100 when the answer holds no number.
    return c.Call(QStringLiteral("ExecuteSQLScript"), {sql}).value(Msg::Result).toInteger(-100);
}

TEST(ServerBounds, EachKindOfWriteOfFreeSqlNeedsItsOwnRight)
{
    ServerProcess server({});
    ASSERT_NE(server.Port(), 0);
    RawClient admin(server.Port());
    ASSERT_EQ(admin.LogIn(QStringLiteral("SYSADMIN"), QStringLiteral("admin")), 0);
    // The S_QueryList row makes T_Kinds the table that screen 99950 saves, and the last row gives
    // the SALES role a rights entry for that screen. The cases then change this entry, and DEMO's
    // writes have to follow it.
    for (const char *sql :
         {"CREATE TABLE T_Kinds (Id INTEGER PRIMARY KEY, Comp_Id TEXT, V TEXT)",
          "INSERT INTO T_Kinds (Id, Comp_Id, V) VALUES (1, '1', 'a'), (2, '1', 'b'), (3, '1', 'c')",
          "INSERT INTO S_QueryList (Id, Form_Id, Ds_Index, SQLText, BaseTable, KeyFields) VALUES (99950, 99950, 0, "
          "'SELECT Id, V FROM T_Kinds', 'T_Kinds', 'Id')",
          "INSERT INTO N_UserRightsDetail (Comp_Id, Master_Id, Object_Id, ReadRight) VALUES ('1', 'SALES', 99950, 1)"})
        ASSERT_EQ(script(admin, QString::fromUtf8(sql)), 0) << sql;
    // Each right alone must open one kind of write and no other. REPLACE can delete a row and
    // insert one, so no single right is enough for it; it passes only in the last case, with all
    // three.
    const struct {
        const char *rights;   // EditRight, InsertRight, DeleteRight
        bool update, insert, remove, replace;
    } cases[] = {
        {"EditRight = 1, InsertRight = 0, DeleteRight = 0", true, false, false, false},
        {"EditRight = 0, InsertRight = 1, DeleteRight = 0", false, true, false, false},
        {"EditRight = 0, InsertRight = 0, DeleteRight = 1", false, false, true, false},
        {"EditRight = 1, InsertRight = 1, DeleteRight = 1", true, true, true, true},
    };
    int id = 100;
    for (const auto &c : cases) {
        // The rights are changed before DEMO logs in on a new connection, so each case runs in a
        // session that started with them.
        ASSERT_EQ(
            script(admin,
                   QStringLiteral("UPDATE N_UserRightsDetail SET %1 WHERE Master_Id = 'SALES' AND Object_Id = 99950")
                       .arg(QString::fromUtf8(c.rights))),
            0);
        RawClient demo(server.Port());
        ASSERT_EQ(demo.LogIn(QStringLiteral("DEMO"), QStringLiteral("demo")), 0);
        // A new key for each case, so that an insert can only fail for want of the right and not
        // because the row is already there.
        ++id;
        EXPECT_EQ(script(demo, QStringLiteral("UPDATE T_Kinds SET V = 'x' WHERE Id = 1")) == 0, c.update) << c.rights;
        EXPECT_EQ(script(demo, QStringLiteral("INSERT INTO T_Kinds (Id, Comp_Id, V) VALUES (%1, '1', 'n')").arg(id)) ==
                      0,
                  c.insert)
            << c.rights;
        // The third case removes row 2, so in the fourth the statement finds nothing to delete; it
        // still has to return 0, because being allowed is what counts.
        EXPECT_EQ(script(demo, QStringLiteral("DELETE FROM T_Kinds WHERE Id = 2")) == 0, c.remove) << c.rights;
        EXPECT_EQ(script(demo, QStringLiteral("REPLACE INTO T_Kinds (Id, Comp_Id, V) VALUES (3, '1', 'r')")) == 0,
                  c.replace)
            << c.rights;
    }
    EXPECT_TRUE(server.Log().contains(QLatin1String("it needs the insert right of a screen that saves it")));
    EXPECT_TRUE(server.Log().contains(QLatin1String("it needs the edit right of a screen that saves it")));
    EXPECT_TRUE(server.Log().contains(QLatin1String("it needs the delete right of a screen that saves it")));
}

TEST(ServerBounds, PostedInvoicesGuardTriggersAndCountersHoldAgainstEveryonesFreeSql)
{
    ServerProcess server({});
    ASSERT_NE(server.Port(), 0);
    RawClient admin(server.Port());
    ASSERT_EQ(admin.LogIn(QStringLiteral("SYSADMIN"), QStringLiteral("admin")), 0);
    // The script window's right for the SALES role: schema changes, but still not the guard's.
    ASSERT_EQ(script(admin,
                     QStringLiteral("REPLACE INTO S_ServerOptions (Name, Value) VALUES "
                                    "('SqlScriptRoles', 'SALES')")),
              0);
    // Joins the key, number, total and annulled mark of all invoices into one text, so a change to
    // any of them shows in a single comparison. The lines are covered by their sum and count.
    const QString invoices = QStringLiteral(
        "SELECT group_concat(Id || DocumentNo || TotalValue_LCY || Annulled, ';') AS n FROM D_SaleInvoiceHeader");
    const QString lines = QStringLiteral("SELECT sum(TotalValue_LCY) || count(*) AS n FROM D_SaleInvoiceLine");
    const QString before = valueOf(admin, invoices).ToString(), linesBefore = valueOf(admin, lines).ToString();
    // An empty text would equal another empty one below and prove nothing.
    ASSERT_FALSE(before.isEmpty());
    const QString counter =
        QStringLiteral("SELECT LastNo AS n FROM N_SeriesNo WHERE Serie_Id = 'INV' AND BusinessGroup_Id = '1'");
    const qint64 counterBefore = valueOf(admin, counter).ToInt64();
    RawClient demo(server.Port());
    ASSERT_EQ(demo.LogIn(QStringLiteral("DEMO"), QStringLiteral("demo")), 0);
    // The statements change posted headers and lines, add copies of invoices, drop the guard's
    // trigger with and without its schema name, reach the counter through a trigger of the user's
    // own, and set the counter to a fraction, to text or backwards.
    const char *refused[] = {
        "UPDATE D_SaleInvoiceHeader SET TotalValue_LCY = 0",
        "UPDATE D_SaleInvoiceHeader SET DocumentNo = 'X' || DocumentNo",
        "UPDATE D_SaleInvoiceHeader SET Annulled = 1",
        "DELETE FROM D_SaleInvoiceLine",
        "UPDATE D_SaleInvoiceLine SET TotalValue_LCY = TotalValue_LCY + 1",
        "INSERT INTO D_SaleInvoiceHeader (Id, Comp_Id, DocumentNo, DocumentDate, PostingDate) SELECT 'F' || Id, "
        "Comp_Id, "
        "'F' || DocumentNo, DocumentDate, PostingDate FROM D_SaleInvoiceHeader",
        "DROP TRIGGER temp.corvan_guard_N_SeriesNo_update",
        "DROP TRIGGER corvan_guard_N_SeriesNo_update",
        "CREATE TEMP TRIGGER t_free AFTER UPDATE ON N_Item BEGIN UPDATE N_SeriesNo SET LastNo = 0; END",
        "UPDATE N_SeriesNo SET LastNo = LastNo + 0.5 WHERE Serie_Id = 'INV' AND BusinessGroup_Id = '1'",
        "UPDATE N_SeriesNo SET LastNo = 'zzz' WHERE Serie_Id = 'INV' AND BusinessGroup_Id = '1'",
        "UPDATE N_SeriesNo SET LastNo = CAST(LastNo + 1 AS TEXT) || 'x' WHERE Serie_Id = 'INV' AND BusinessGroup_Id = "
        "'1'",
        "UPDATE N_SeriesNo SET LastNo = LastNo - 1 WHERE Serie_Id = 'INV' AND BusinessGroup_Id = '1'",
    };
    // Both users run each statement: neither the administrator's rights nor the script role given
    // to SALES may open these tables.
    for (RawClient *who : {&admin, &demo})
        for (const char *sql : refused)
            EXPECT_NE(script(*who, QString::fromUtf8(sql)), 0) << (who == &admin ? "SYSADMIN: " : "DEMO: ") << sql;
    // The result codes only say that the scripts failed; these comparisons show that no part of
    // them took effect either.
    EXPECT_EQ(valueOf(admin, invoices).ToString(), before);
    EXPECT_EQ(valueOf(admin, lines).ToString(), linesBefore);
    EXPECT_EQ(valueOf(admin, counter).ToInt64(), counterBefore);
    EXPECT_TRUE(server.Log().contains(QLatin1String("posted documents change only through posting and annulment")));
    EXPECT_TRUE(server.Log().contains(QLatin1String("the guard's triggers are the server's")));
    EXPECT_TRUE(server.Log().contains(QLatin1String("counters are whole numbers")));
    // A whole number forward is taken.
    EXPECT_EQ(script(admin,
                     QStringLiteral("UPDATE N_SeriesNo SET LastNo = LastNo + 1 WHERE Serie_Id = 'INV' AND "
                                    "BusinessGroup_Id = '1'")),
              0);
    EXPECT_EQ(valueOf(admin, counter).ToInt64(), counterBefore + 1);
}

TEST(ServerBounds, AProviderReadAgainAfterItsMemoryBoundNeitherSkipsNorDoublesARow)
{
    // About 3 MB of text, three times the provider's bound of 1 MiB, so most of the rows have to
    // be read a second time.
    const int kRows = 30000;
    // The bound holds roughly the first 10,000 rows. Rows 0, 3 and 5 lie in that part, which the
    // re-run has to pass over to find its place, so changing them has to be noticed. Row 29000
    // comes later and keeps its position, so its new text is simply read.
    const struct {
        const char *change;   // what another session does before the re-run
        bool changed;         // the provider tells the data changed
    } cases[] = {{"", false},
                 {"UPDATE T_Big SET Txt = 'later' WHERE Id = 29000", false},
                 {"DELETE FROM T_Big WHERE Id = 5", true},
                 {"INSERT INTO T_Big (Id, Comp_Id, Txt) VALUES (0, '1', 'first')", true},
                 {"UPDATE T_Big SET Txt = 'changed' WHERE Id = 3", true}};
    for (const auto &c : cases) {
        ServerProcess server({QStringLiteral("--provider-memory"), QStringLiteral("1")});
        ASSERT_NE(server.Port(), 0);
        TTestClient admin(server.Port());
        ASSERT_EQ(admin.LogIn(QStringLiteral("SYSADMIN"), QStringLiteral("admin")), 0);
        for (const QString &sql :
             {QStringLiteral("CREATE TABLE T_Big (Id INTEGER PRIMARY KEY, Comp_Id TEXT, Txt TEXT)"),
              QStringLiteral("INSERT INTO T_Big SELECT x, '1', printf('%0100d', x) FROM (WITH RECURSIVE c(x) AS "
                             "(SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < %1) SELECT x FROM c)")
                  .arg(kRows),
              QStringLiteral("INSERT INTO S_QueryList (Id, Form_Id, Ds_Index, SQLText, BaseTable, KeyFields) VALUES "
                             "(99901, 99901, 0, 'SELECT Id, Txt FROM T_Big WHERE Comp_Id = :Comp_Id ORDER BY Id', '', "
                             "'')")})
            ASSERT_EQ(admin.S().ExecuteSQLScript(sql), 0) << sql.toStdString();
        // The reader has a session of its own, apart from the administrator who makes the change.
        TTestClient user(server.Port());
        ASSERT_EQ(user.LogIn(QStringLiteral("DEMO"), QStringLiteral("demo")), 0);
        const QString prov = user.NewProvider();
        Variant descr;
        ASSERT_EQ(user.S().RequestData(99901, 0, prov, Variant::Null(), QString(), Variant::Null(), descr, 0), 0);
        TClientDataSet cds;
        cds.SetRemoteServer(&user.Broker);
        cds.SetProviderName(prov);
        cds.SetPacketRecords(10);
        cds.Open();
        ASSERT_EQ(cds.RecordCount(), 10);
        // The session writes: its statement ends after 1 MiB of rows, the rest is read again at the next fetch.
        Variant err;
        ASSERT_EQ(user.S().BeginTransaction(err), 0);
        ASSERT_EQ(user.S().RollbackTransaction(err), 0);
        // The change falls between the end of the user's statement and the next fetch, the only
        // time when the rows held and the rows still to be read can come from different states of
        // the table.
        if (qstrlen(c.change) > 0) ASSERT_EQ(admin.S().ExecuteSQLScript(QString::fromUtf8(c.change)), 0) << c.change;
        QString told;
        // A fetch that finds the data changed may throw; the message is kept so that both outcomes
        // can be judged below.
        try {
            while (!cds.AllFetched()) cds.GetNextPacket();
        } catch (const std::exception &e) {
            told = QString::fromUtf8(e.what());
        }
        // The notice may reach the client or stand only in the log, and either is accepted. The
        // rows are not checked then, because the set may have stopped part of the way.
        if (c.changed) {
            EXPECT_TRUE(told.contains(QLatin1String("The data changed")) ||
                        server.Log().contains(QLatin1String("The data changed")))
                << c.change << ": " << told.toStdString();
            continue;
        }
        EXPECT_TRUE(told.isEmpty()) << c.change << ": " << told.toStdString();
        // The count alone could hide one row skipped and another doubled, so the walk below checks
        // the Ids too.
        ASSERT_EQ(cds.RecordCount(), kRows) << c.change;
        cds.First();
        qint64 expected = 1;
        bool inOrder = true;
        while (!cds.Eof()) {
            // The Ids must run 1, 2, 3 up to 30,000. A skipped or doubled row breaks the match at
            // its place, and inOrder then stays false for the rest of the walk.
            inOrder = inOrder && cds.FieldByName(QStringLiteral("Id"))->AsInteger() == expected++;
            cds.Next();
        }
        EXPECT_TRUE(inOrder) << c.change;
    }
}

}   // namespace
}
