// The posting of a sale document on the stand-in server over loopback, as the user DEMO:
//   BM_PostDocumentOf1000Lines  PostSale of a saved document of 1,000 item lines (one prepared per iteration, not
//                               timed): the time of the call (the server's srv_PostSale writes the invoice, 1,000
//                               item and value entries, the ledger, VAT and contragent entries and removes the
//                               document, in one transaction) and its round trips (round_trips_per_post, from the
//                               server's request log).
//   BM_PostingInProcess         the floor of the posting: srv_PostSale of a document of 1,000 lines on a connection
//                               of this process (rolled back after each run), its time beside the time SQLite spent
//                               in its statements (sqlite_ms, SQLite's own profile of each statement).
//   BM_MixedLoad                1, 8 and 32 users (a thread, a connection and a session of DEMO each), each doing a
//                               user's cycle per iteration: the sale document list opened and fetched (RequestData
//                               of 10110 and every packet), four item look-ups (RequestValue on N_Item), and every
//                               fifth cycle the posting of a saved document of 10 lines (PostSale). Counters: the
//                               cycles of all users per second (items_per_second), per user the median and 99th
//                               percentile of a cycle and of a posting (ms), and the server's resident memory.
// Run: build with -DCORVAN_BENCH=ON, then bin/bench_sale_posting. Figures are in bench/README.md ("Sale posting").
#include "BenchSize.h"
#include "ServerRequestLog.h"
#include "appserver/db/Database.h"
#include "testkit/TestServer.h"

#include "Resident.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <QtCore/QStringList>
#include <QtCore/QThread>
#include <benchmark/benchmark.h>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <random>
#include <unistd.h>
#include <vector>

namespace {
constexpr int kLines = 1000;
constexpr int kDocuments = 5;
// The mixed load: cycles per user and run, a posting every kPostEvery cycles, kMixLines lines per posted document.
const int kMixCycles = BenchSize(40, 5);
constexpr int kPostEvery = 5;
constexpr int kMixLines = 10;
constexpr int kMixUsers[] = {1, 8, 32};
TTestAppServer *g_server = nullptr;
TTestClient *g_client = nullptr;

// The request lines up to and with a marker call once its line shows; -1 when it never does.
int settledRequestCount()
{
    return SettledServerRequestCount(*g_server, *g_client);
}

void BM_PostDocumentOf1000Lines(benchmark::State &state)
{
    int posts = 0, trips = 0, doc = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const QString id = QStringLiteral("BP-%1").arg(++doc);
        const int before = settledRequestCount();
        state.ResumeTiming();
        QElapsedTimer t;
        t.start();
        Variant created;
        const int result = g_client->S().PostSale(id, created, Variant::Null());
        state.SetIterationTime(t.nsecsElapsed() / 1e9);
        state.PauseTiming();
        const int after = settledRequestCount();
        if (result != 1 || !created.IsArray() || before < 0 || after < 0) {
            state.SkipWithError("the document was not posted");
            break;
        }
        trips += after - before - 1;   // less the marker
        ++posts;
        state.ResumeTiming();
    }
    state.counters["round_trips_per_post"] = posts ? double(trips) / posts : 0;
}
BENCHMARK(BM_PostDocumentOf1000Lines)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(BenchIterations(kDocuments));

// The posting of the same document of 1,000 lines in this process (srv_PostSale on a connection of its own, rolled
// back after each run, the rollback not timed), with the time SQLite spent running its statements (the sum of
// SQLite's own profile of every statement, triggers included): the floor the posting's code is measured against.
void BM_PostingInProcess(benchmark::State &state)
{
    Database db;
    db.Open(g_server->DbPath(QStringLiteral("demo")));
    struct Profile {
        qint64 ns = 0, statements = 0;
    } profile;
    sqlite3_trace_v2(
        db.Handle(), SQLITE_TRACE_PROFILE,
        [](unsigned, void *out, void *, void *ns) {
            auto *p = static_cast<Profile *>(out);
            p->ns += *static_cast<const sqlite3_int64 *>(ns);
            ++p->statements;
            return 0;
        },
        &profile);
    const QList<Variant> args = {Variant(QStringLiteral("1")),    Variant(QStringLiteral("1")),
                                 Variant(QStringLiteral("DEMO")), Variant(QStringLiteral("bench")),
                                 Variant(QStringLiteral("BP-F")), Variant::Null()};
    qint64 sqliteNs = 0, statements = 0;
    for (auto _ : state) {
        auto work = std::make_unique<SqlUnitOfWork>(db);   // never committed
        profile = {};
        db.CallProcedure(QStringLiteral("srv_PostSale"), args);
        state.PauseTiming();
        sqliteNs += profile.ns;
        statements = profile.statements;
        work.reset();
        state.ResumeTiming();
    }
    sqlite3_trace_v2(db.Handle(), 0, nullptr, nullptr);
    state.counters["sqlite_ms"] = state.iterations() ? double(sqliteNs) / 1e6 / double(state.iterations()) : 0;
    state.counters["statements"] = double(statements);
}
BENCHMARK(BM_PostingInProcess)->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(kDocuments));

// The documents of the mixed load: "BM-<users>-<user>-<k>", one per posting a run makes.
QString mixDocument(int users, int user, int k)
{
    return QStringLiteral("BM-%1-%2-%3").arg(users).arg(user).arg(k);
}

double percentile(std::vector<double> ms, int p)
{
    if (ms.empty()) return 0;
    std::sort(ms.begin(), ms.end());
    return ms[std::min(ms.size() - 1, ms.size() * size_t(p) / 100)];
}

void BM_MixedLoad(benchmark::State &state)
{
    const int users = state.threads();
    const int user = state.thread_index();
    TTestClient c(g_server->Port());
    if (c.LogIn(QStringLiteral("DEMO"), QStringLiteral("demo")) != 0) {
        state.SkipWithError("login failed");
        return;
    }
    QString list;
    c.Proxy->CreateDynamicProvider(list, true);
    auto provider = c.Broker.GetDataProvider(list);
    const Variant params = VarArrayOf({VarArrayOf({Variant(QStringLiteral("Comp_Id")), Variant(QStringLiteral("1"))})});
    static const char *const items[] = {"A-1001", "A-1002", "A-2001", "A-3001"};
    std::mt19937 rng(unsigned(user) + 1);
    std::vector<double> cycles, posts;
    int cycle = 0, posted = 0;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        Variant descr;
        if (c.Proxy->RequestData(10110, 0, list, Variant::Null(), QString(), params, descr, 1) != 0) {
            state.SkipWithError("RequestData of the document list failed");
            break;
        }
        TDataPacket p = provider->Open(100, {}, {});
        while (!p.AllFetched) p = provider->GetNextPacket(100);
        for (int i = 0; i < 4; ++i) {
            const Variant filter =
                VarArrayOf({VarArrayOf({Variant(QStringLiteral("Comp_Id")), Variant(QStringLiteral("=")),
                                        Variant(QStringLiteral("1")), Variant(QStringLiteral("AND"))}),
                            VarArrayOf({Variant(QStringLiteral("Id")), Variant(QStringLiteral("=")),
                                        Variant(QString::fromLatin1(items[rng() % 4])), Variant(QString())})});
            Variant v;
            c.Proxy->RequestValue(0, QStringLiteral("N_Item"), QStringLiteral("Description,UnitPrice"), filter, v,
                                  false);
        }
        if (++cycle % kPostEvery == 0) {
            QElapsedTimer pt;
            pt.start();
            Variant created;
            if (c.S().PostSale(mixDocument(users, user, ++posted), created, Variant::Null()) < 0) {
                state.SkipWithError("PostSale failed");
                break;
            }
            posts.push_back(double(pt.nsecsElapsed()) / 1e6);
        }
        cycles.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    state.SetItemsProcessed(int64_t(cycles.size()));
    state.counters["cycle_p50_ms"] = benchmark::Counter(percentile(cycles, 50), benchmark::Counter::kAvgThreads);
    state.counters["cycle_p99_ms"] = benchmark::Counter(percentile(cycles, 99), benchmark::Counter::kAvgThreads);
    state.counters["post_p50_ms"] = benchmark::Counter(percentile(posts, 50), benchmark::Counter::kAvgThreads);
    state.counters["post_p99_ms"] = benchmark::Counter(percentile(posts, 99), benchmark::Counter::kAvgThreads);
    if (user == 0) state.counters["rss_MiB"] = ResidentMiB();
}
BENCHMARK(BM_MixedLoad)->Threads(1)->Threads(8)->Threads(32)->Iterations(BenchIterations(kMixCycles))->UseRealTime();
}   // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    TTestAppServer server({QStringLiteral("demo")});
    if (!server.IsValid()) return 1;
    {
        // The documents to post: 1,000 lines each over the demo items of company 1, with totals that match them
        // (1,000 x 9.60 = 9,600.00 at 20 %), and stock enough for all of them.
        Database db;
        db.Open(server.DbPath(QStringLiteral("demo")));
        SqlUnitOfWork work(db);
        db.ExecScript(QStringLiteral("UPDATE C_CompanySetup SET AllowNegativeQTY = 1 WHERE Id = '1'"));
        // The mixed load's users are one login each of DEMO.
        db.ExecScript(QStringLiteral("UPDATE N_Users SET SessionCount = 40 WHERE Id = 'DEMO'"));
        db.ExecScript(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                                     "INSERT INTO D_SaleHeader (Id, Comp_Id, BusinessGroup_Id, Series_Id, DocumentNo, "
                                     "DocumentDate, Contragent_Id, PayMethod_Id, TotalValue_LCY, TotalVAT_LCY) "
                                     "SELECT 'BP-' || i, '1', '1', 'SAL', 'БП' || substr('00000000' || i, -8), "
                                     "'20240701', '1', 'БАНКА', %2 * 9.6, %2 * 11.52 FROM n")
                          .arg(kDocuments)
                          .arg(kLines));
        // The document posted in this process for the floor (and rolled back).
        db.ExecScript(QStringLiteral("INSERT INTO D_SaleHeader (Id, Comp_Id, BusinessGroup_Id, Series_Id, DocumentNo, "
                                     "DocumentDate, Contragent_Id, PayMethod_Id, TotalValue_LCY, TotalVAT_LCY) "
                                     "SELECT 'BP-F', '1', '1', 'SAL', 'БПF', '20240701', '1', 'БАНКА', %1 * 9.6, "
                                     "%1 * 11.52; "
                                     "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < %2) "
                                     "INSERT INTO D_SaleLine (Id, Comp_Id, Master_Id, Line_No, Code, Description, "
                                     "Quantity, UnitPrice_LCY, TotalValue_LCY, UnitCost_LCY) SELECT 'BPF-' || i, '1', "
                                     "'BP-F', 1 + i, 'A-1001', 'Цимент', 1, 9.6, 9.6, 7.35 FROM n")
                          .arg(kLines)
                          .arg(kLines - 1));
        db.ExecScript(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                                     "INSERT INTO D_SaleLine (Id, Comp_Id, Master_Id, Line_No, Code, Description, "
                                     "Quantity, UnitPrice_LCY, TotalValue_LCY, UnitCost_LCY) SELECT 'BPL-' || i, '1', "
                                     "'BP-' || (1 + i / %2), 1 + i % %2, 'A-1001', 'Цимент', 1, 9.6, 9.6, 7.35 FROM n")
                          .arg(kDocuments * kLines - 1)
                          .arg(kLines));
        // The mixed load's documents: one per posting of every user of every run.
        for (const int users : kMixUsers)
            for (int user = 0; user < users; ++user)
                for (int k = 1; k <= kMixCycles / kPostEvery; ++k) {
                    const QString id = mixDocument(users, user, k);
                    db.Execute(QStringLiteral("INSERT INTO D_SaleHeader (Id, Comp_Id, BusinessGroup_Id, Series_Id, "
                                              "DocumentNo, DocumentDate, Contragent_Id, PayMethod_Id, TotalValue_LCY, "
                                              "TotalVAT_LCY) VALUES (?, '1', '1', 'SAL', ?, '20240701', '1', 'БАНКА', "
                                              "?, ?)"),
                               {Variant(id), Variant(QStringLiteral("М%1-%2-%3").arg(users).arg(user).arg(k)),
                                Variant(kMixLines * 9.6), Variant(kMixLines * 11.52)});
                    for (int line = 1; line <= kMixLines; ++line)
                        db.Execute(QStringLiteral("INSERT INTO D_SaleLine (Id, Comp_Id, Master_Id, Line_No, Code, "
                                                  "Description, Quantity, UnitPrice_LCY, TotalValue_LCY, UnitCost_LCY) "
                                                  "VALUES (?, '1', ?, ?, 'A-1001', 'Цимент', 1, 9.6, 9.6, 7.35)"),
                                   {Variant(id + QStringLiteral("-L%1").arg(line)), Variant(id), Variant(line)});
                }
        work.Commit();
    }
    server.Start();
    g_server = &server;
    TTestClient client(server.Port());
    if (client.LogIn(QStringLiteral("DEMO"), QStringLiteral("demo")) != 0) return 1;
    g_client = &client;

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    g_client = nullptr;
    server.Stop();
    return 0;
}
