// The sales history's counts on the stand-in server over loopback, as the user DEMO:
//   BM_SalesHistoryCounts/<kind>  GetCountOfDocsSalesHystory of a contragent with 10,000 documents (8,000 being
//                                 written, which the sale headers keep without a document kind, and 2,000 posted sales), the
//                                 call the history screen and the sale screens' history item make once per
//                                 contragent: the time of the call (one round trip; the server counts the sixteen
//                                 kinds). Argument 0: that contragent; 1: a contragent without documents, for the
//                                 cost of the call itself.
// Run: build with -DCORVAN_BENCH=ON, then bin/bench_sales_history. Figures are in bench/README.md ("Sales history").
#include "BenchSize.h"
#include "appserver/db/Database.h"
#include "testkit/TestServer.h"

#include <QtCore/QCoreApplication>
#include <benchmark/benchmark.h>

namespace {
const int kWritten = BenchSize(8000, 100);
const int kPosted = BenchSize(2000, 100);
TTestClient *g_client = nullptr;

void BM_SalesHistoryCounts(benchmark::State &state)
{
    const QString contragent = state.range(0) == 0 ? QStringLiteral("1") : QStringLiteral("4");
    int documents = 0;
    for (auto _ : state) {
        Variant counts;
        if (g_client->S().GetCountOfDocsSalesHystory(contragent, 0, 0, counts) != 0) {
            state.SkipWithError("the counts were refused");
            return;
        }
        documents = 0;
        for (const Variant &v : counts.Elements()) documents += v.ToInt();
        benchmark::DoNotOptimize(documents);
    }
    state.counters["documents"] = documents;
}
BENCHMARK(BM_SalesHistoryCounts)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
}   // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    TTestAppServer server({QStringLiteral("demo")});
    if (!server.IsValid()) return 1;
    {
        Database db;
        db.Open(server.DbPath(QStringLiteral("demo")));
        SqlUnitOfWork work(db);
        db.ExecScript(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                                     "INSERT INTO D_SaleHeader (Id, Comp_Id, BusinessGroup_Id, Series_Id, DocumentNo, "
                                     "DocumentDate, Contragent_Id) SELECT 'BH-' || i, '1', '1', 'SAL', "
                                     "'БХ' || substr('00000000' || i, -8), '20240701', '1' FROM n")
                          .arg(kWritten));
        db.ExecScript(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                                     "INSERT INTO D_SaleInvoiceHeader (Id, Comp_Id, BusinessGroup_Id, DocumentNo, "
                                     "DocumentDate, PostingDate, Contragent_Id) SELECT 'BI-' || i, '1', '1', "
                                     "'БИ' || substr('00000000' || i, -8), '20240701', '20240701', '1' FROM n")
                          .arg(kPosted));
        work.Commit();
    }
    server.Start();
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
