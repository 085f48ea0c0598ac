// The stand-in application server under concurrent clients on loopback: RequestValue, RequestData with the
// fetch of every packet, the fetch of 100,000 rows (packets of 64 and one packet), and UpdateClientData, with
// 1, 8 and 32 clients (one thread and one connection each).
// Counters: calls/s over all clients (items_per_second), and per client the median and 99th percentile of one
// call's latency in ms (averaged over the clients). Run: build with -DCORVAN_BENCH=ON, then bin/bench_appserver.
// BM_NeverReadingFlood: clients that send pings as fast as they can and never read the pongs; the process's resident
// memory while they do (the server reads no further request while an answer waits, so it stays flat).
// BM_BindInValues: a filter row with an IN list of n values built, composed and run on its own connection (the cost
// per value stays flat from 1,000 to 100,000 values: binding looks each parameter up once).
// Figures are in bench/README.md ("Application server").
#include "BenchSize.h"
#include "appserver/db/Database.h"
#include "appserver/db/SqlFilter.h"
#include "testkit/TestServer.h"

#include "Resident.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "platform/net/Frame.h"
#include "platform/net/Protocol.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <mutex>
#include <random>

namespace {

// Business groups of company 1 besides the demo ones; each of 32 clients changes 50 of its own (in the smoke run too).
constexpr int kExtraGroups = 2000;
const int kFetchRows = BenchSize(100000, 1000);   // rows of the table B_FetchRows
constexpr int kFetchForm = 990001;                // the screen whose query reads them
TAppServer *g_server = nullptr;

// A client of the real client layer, logged in as the administrator.
struct Client : TTestClient {
    explicit Client(quint16 port) : TTestClient(port)
    {
        if (LogIn(QStringLiteral("SYSADMIN"), QStringLiteral("admin")) != 0) throw std::runtime_error("login failed");
    }
    QString provider(int formId)
    {
        const QString name = NewProvider();
        Variant descr;
        const Variant params =
            VarArrayOf({VarArrayOf({Variant(QStringLiteral("Comp_Id")), Variant(QStringLiteral("1"))})});
        if (Proxy->RequestData(formId, 0, name, Variant::Null(), QString(), params, descr, 0) != 0)
            throw std::runtime_error("RequestData failed");
        return name;
    }
};

// Latencies of one client; reported as the median and the 99th percentile.
struct Latencies {
    std::vector<double> ms;
    void report(benchmark::State &state)
    {
        if (ms.empty()) return;
        std::sort(ms.begin(), ms.end());
        state.counters["p50_ms"] = benchmark::Counter(ms[ms.size() / 2], benchmark::Counter::kAvgThreads);
        state.counters["p99_ms"] =
            benchmark::Counter(ms[std::min(ms.size() - 1, ms.size() * 99 / 100)], benchmark::Counter::kAvgThreads);
        state.SetItemsProcessed(int64_t(ms.size()));
    }
};

void BM_RequestValue(benchmark::State &state)
{
    Client c(g_server->Port());
    std::mt19937 rng(unsigned(state.thread_index()) + 1);
    Latencies lat;
    for (auto _ : state) {
        const int id = 100 + int(rng() % kExtraGroups);
        const Variant filter = VarArrayOf({VarArrayOf({Variant(QStringLiteral("Comp_Id")), Variant(QStringLiteral("=")),
                                                       Variant(QStringLiteral("1")), Variant(QStringLiteral("AND"))}),
                                           VarArrayOf({Variant(QStringLiteral("Id")), Variant(QStringLiteral("=")),
                                                       Variant(QString::number(id)), Variant(QString())})});
        Variant v;
        QElapsedTimer t;
        t.start();
        if (c.Proxy->RequestValue(0, QStringLiteral("N_BusinessGroup"), QStringLiteral("Name,City"), filter, v,
                                  false) != 1)
            state.SkipWithError("RequestValue found nothing");
        lat.ms.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    lat.report(state);
    if (state.thread_index() == 0) state.counters["rss_MiB"] = ResidentMiB();
}

// One RequestData and the fetch of all 2,003 rows in packets of 100 (21 provider round trips).
void BM_RequestDataAndFetch(benchmark::State &state)
{
    Client c(g_server->Port());
    QString name;
    c.Proxy->CreateDynamicProvider(name, true);
    const Variant params = VarArrayOf({VarArrayOf({Variant(QStringLiteral("Comp_Id")), Variant(QStringLiteral("1"))})});
    auto provider = c.Broker.GetDataProvider(name);
    Latencies lat;
    int64_t rows = 0;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        Variant descr;
        if (c.Proxy->RequestData(110, 0, name, Variant::Null(), QString(), params, descr, 1) != 0)
            state.SkipWithError("RequestData failed");
        TDataPacket p = provider->Open(100, {}, {});
        rows += p.Rows.size();
        while (!p.AllFetched) {
            p = provider->GetNextPacket(100);
            rows += p.Rows.size();
        }
        lat.ms.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    lat.report(state);
    state.counters["rows/s"] = benchmark::Counter(double(rows), benchmark::Counter::kIsRate);
    if (state.thread_index() == 0) state.counters["rss_MiB"] = ResidentMiB();
}

// RequestData of a screen reading 100,000 rows of ten fields (an integer key, two texts, two floats, a date-time,
// an integer, a Boolean, a short text repeated on every row, a Null), then open and every packet of
// state.range(0) rows (-1: all rows in one packet). rows/s over all clients.
void BM_Fetch100000(benchmark::State &state)
{
    Client c(g_server->Port());
    QString name;
    c.Proxy->CreateDynamicProvider(name, true);
    auto provider = c.Broker.GetDataProvider(name);
    const int packet = int(state.range(0));
    Latencies lat;
    int64_t rows = 0;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        Variant descr;
        if (c.Proxy->RequestData(kFetchForm, 0, name, Variant::Null(), QString(), Variant::Null(), descr, 0) != 0)
            state.SkipWithError("RequestData failed");
        TDataPacket p = provider->Open(packet, {}, {});
        int64_t got = p.Rows.size();
        while (!p.AllFetched) {
            p = provider->GetNextPacket(packet);
            got += p.Rows.size();
        }
        if (got != kFetchRows) state.SkipWithError("the fetch did not give every row");
        rows += got;
        lat.ms.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    lat.report(state);
    state.counters["rows/s"] = benchmark::Counter(double(rows), benchmark::Counter::kIsRate);
}

// One UpdateClientData changing the name of one business group (each client its own rows).
void BM_UpdateClientData(benchmark::State &state)
{
    Client c(g_server->Port());
    const QString name = c.provider(110);
    TChangePacket delta;
    auto field = [](const char *n, uint8_t flags) {
        TPacketField f;
        f.Name = QString::fromLatin1(n);
        f.DataType = TFieldType::ftWideString;
        f.Size = 100;
        f.ProviderFlags = flags;
        return f;
    };
    delta.Fields = {field("Id", pfInUpdate | pfInWhere | pfInKey), field("Comp_Id", pfInUpdate | pfInWhere | pfInKey),
                    field("Name", pfInUpdate | pfInWhere)};
    Latencies lat;
    int n = 0;
    // A save names the value it changes as it was read (the server refuses a save from stale data), so the names
    // the rows have now are kept over the runs; each client changes rows of its own.
    static std::mutex namesLock;
    static std::map<int, QString> names;
    for (auto _ : state) {
        const int id = 100 + (state.thread_index() * 50 + (n % 50)) % kExtraGroups;
        const QString next = QStringLiteral("Обект %1, редакция %2").arg(id).arg(++n);
        QString old;
        {
            std::lock_guard<std::mutex> lock(namesLock);
            auto it = names.find(id);
            old = it == names.end() ? QStringLiteral("Обект %1").arg(id) : it->second;
            names[id] = next;
        }
        TChangeRecord r;
        r.Change = TChangeRecord::Modified;
        r.OldValues = {Variant(QString::number(id)), Variant(QStringLiteral("1")), Variant(old)};
        r.NewValues = {Variant(), Variant(), Variant(next)};
        delta.Records = {r};
        const Variant list = VarArrayOf({VarArrayOf({Variant(name), ChangePacketToVariant(delta)})});
        QElapsedTimer t;
        t.start();
        if (c.Proxy->UpdateClientData(list, Variant::Null()) != 0) state.SkipWithError("UpdateClientData failed");
        lat.ms.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    lat.report(state);
}

// state.range(0) plain sockets flood the server with pings for a second and never read; counters: the resident
// memory before and at its highest during the flood, the bytes the clients got sent, the most answer bytes one
// connection of the server held at once.
void BM_NeverReadingFlood(benchmark::State &state)
{
    const int sockets = int(state.range(0));
    QByteArray pings;
    for (int i = 0; i < 8192; ++i) pings += EncodeFrame(MakePing());
    double before = 0, highest = 0;
    int64_t sent = 0;
    for (auto _ : state) {
        std::vector<int> fds;
        for (int i = 0; i < sockets; ++i) {
            const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
            int small = 4096;
            ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
            sockaddr_in addr{};
            addr.sin_family = AF_INET;
            addr.sin_port = htons(g_server->Port());
            addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            if (::connect(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr) != 0) {
                ::close(fd);
                state.SkipWithError("cannot connect");
                break;
            }
            ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
            fds.push_back(fd);
        }
        before = ResidentMiB();
        highest = before;
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < 1000) {
            bool wrote = false;
            for (int fd : fds) {
                const ssize_t n = ::send(fd, pings.constData(), size_t(pings.size()), MSG_NOSIGNAL);
                if (n > 0) {
                    sent += n;
                    wrote = true;
                }
            }
            if (!wrote) ::usleep(5000);
            highest = std::max(highest, ResidentMiB());
        }
        for (int fd : fds) ::close(fd);
    }
    state.counters["rss_before_MiB"] = before;
    state.counters["rss_flood_MiB"] = highest;
    state.counters["sent_MiB"] = double(sent) / (1024.0 * 1024.0) / double(std::max<int64_t>(state.iterations(), 1));
    state.counters["peak_queued_bytes"] = double(g_server->PeakQueuedBytes());
}

void BM_BindInValues(benchmark::State &state)
{
    static Database db;
    if (!db.IsOpen()) {
        db.OpenMemory();
        db.ExecScript(
            QStringLiteral("CREATE TABLE T (Id INTEGER PRIMARY KEY); WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL "
                           "SELECT x + 1 FROM c WHERE x < 200000) INSERT INTO T SELECT x FROM c;"));
    }
    const int n = int(state.range(0));
    TVariantArray values;
    for (int i = 0; i < n; ++i) values.append(Variant(2 * i + 1));
    const Variant rows = VarArrayOf({VarArrayOf(
        {Variant(QStringLiteral("Id")), Variant(QStringLiteral("IN")), Variant(values), Variant(QString())})});
    double ns = 0;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        const SqlFilter f = SqlBuildFilter(rows, QStringLiteral("flt"), 0);
        const SqlResult r =
            db.Execute(SqlComposeSelect(QStringLiteral("SELECT count(*) FROM T"), f.condition), f.params);
        ns += double(t.nsecsElapsed());
        if (r.rows.first().first().ToInt() != n) state.SkipWithError("wrong count");
    }
    state.counters["ns_per_value"] =
        ns / (double(n) * double(std::max<benchmark::IterationCount>(state.iterations(), 1)));
}

// The demo database made as the server makes a missing one (in memory): the core's scripts, every package's scripts
// and closing scripts, then the packages' demo postings through their routines. Counter: the postings the demo's
// calls logged (S_PostingLog).
void BM_CreateDemoDatabase(benchmark::State &state)
{
    qint64 postings = 0;
    for (auto _ : state) {
        Database db;
        db.OpenMemory(Database::DefaultSqlDir());
        postings = db.Query(QStringLiteral("SELECT count(*) FROM S_PostingLog")).rows[0][0].ToInt64();
    }
    state.counters["postings"] = double(postings);
}

BENCHMARK(BM_BindInValues)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CreateDemoDatabase)->Iterations(BenchIterations(5))->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RequestValue)->Threads(1)->Threads(8)->Threads(32)->UseRealTime()->MinTime(BenchMinTime(2.0));
BENCHMARK(BM_RequestDataAndFetch)->Threads(1)->Threads(8)->Threads(32)->UseRealTime()->MinTime(BenchMinTime(2.0));
BENCHMARK(BM_Fetch100000)
    ->ArgName("packet")
    ->Arg(64)
    ->Arg(-1)
    ->Threads(1)
    ->Threads(8)
    ->Threads(32)
    ->UseRealTime()
    ->MinTime(BenchMinTime(2.0));
BENCHMARK(BM_UpdateClientData)->Threads(1)->Threads(8)->Threads(32)->UseRealTime()->MinTime(BenchMinTime(2.0));
BENCHMARK(BM_NeverReadingFlood)->ArgName("clients")->Arg(1)->Arg(32)->Iterations(BenchIterations(3))->UseRealTime();

}   // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    TTestAppServer server({QStringLiteral("bench")});
    if (!server.IsValid()) return 1;
    const QString path = server.DbPath(QStringLiteral("bench"));
    {
        Database db;
        db.Open(path);
        SqlUnitOfWork work(db);
        for (int i = 0; i < kExtraGroups; ++i)
            db.Query(QStringLiteral("INSERT INTO N_BusinessGroup (Id, Comp_Id, Name, City, Address, IsStore) VALUES "
                                    "(?1, '1', ?2, ?3, ?4, ?5)"),
                     {Variant(QString::number(100 + i)), Variant(QStringLiteral("Обект %1").arg(100 + i)),
                      Variant(i % 2 ? QStringLiteral("Пловдив") : QStringLiteral("Варна")),
                      Variant(QStringLiteral("ул. „Тестова“ %1").arg(i)), Variant(i % 3 == 0 ? 1 : 0)});
        db.Query(QStringLiteral("UPDATE N_Users SET SessionCount = 1000"));
        db.ExecScript(QStringLiteral(
            "CREATE TABLE B_FetchRows (Id INTEGER PRIMARY KEY, Code NVARCHAR(20), Name NVARCHAR(100), "
            "Price FLOAT, Qty FLOAT, Made DATETIME, Kind INT, Active BIT, Unit NVARCHAR(10), Note NVARCHAR(100))"));
        for (int r = 0; r < kFetchRows; ++r)
            db.Query(QStringLiteral("INSERT INTO B_FetchRows VALUES (?1, ?2, ?3, ?4, 19.99, ?5, ?6, ?7, 'бр.', NULL)"),
                     {Variant(r), Variant(QStringLiteral("A%1").arg(r, 6, 10, QLatin1Char('0'))),
                      Variant(QStringLiteral("Артикул номер %1").arg(r)), Variant(r * 1.25),
                      Variant(TDateTime(45000 + r % 365 + (r % 1440) / 1440.0)), Variant(r % 7), Variant(r % 2 == 0)});
        db.Query(
            QStringLiteral(
                "INSERT INTO S_QueryList (Id, Form_Id, Ds_Index, Description, BaseTable, KeyFields, SQLText) "
                "VALUES (?1, ?1, 0, 'Fetch benchmark', 'B_FetchRows', 'Id', "
                "'SELECT Id, Code, Name, Price, Qty, Made, Kind, Active, Unit, Note FROM B_FetchRows ORDER BY Id')"),
            {Variant(kFetchForm)});
        work.Commit();
    }
    server.Options().LogPath = QStringLiteral("-");
    server.Start();
    g_server = &server.Server();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    server.Stop();
    return 0;
}
