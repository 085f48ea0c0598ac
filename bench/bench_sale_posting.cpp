// The posting of a sale document on the stand-in server over loopback, as the user DEMO:
//   BM_PostDocumentOf1000Lines  PostSale of a saved document of 1,000 item lines (one prepared per iteration, not
//                               timed): the time of the call (the server's srv_PostSale writes the invoice, 1,000
//                               item and value entries, the ledger, VAT and contragent entries and removes the
//                               document, in one transaction) and its round trips (round_trips_per_post, from the
//                               server's request log).
// Run: build with -DCORVAN_BENCH=ON, then bin/bench_sale_posting. Figures are in bench/README.md ("Sale posting").
#include "appserver/db/Database.h"
#include "testkit/TestServer.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <QtCore/QStringList>
#include <QtCore/QThread>
#include <benchmark/benchmark.h>

namespace {
constexpr int kLines = 1000;
constexpr int kDocuments = 5;
TTestAppServer *g_server = nullptr;
TTestClient *g_client = nullptr;

QStringList requestLines()
{
    QStringList lines;
    for (const QString &l : g_server->LogText().split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        if (l.contains(QLatin1String("TrdmCorvan.")) && !l.contains(QLatin1String("prepare "))) lines << l;
    return lines;
}

// The number of request lines up to and with a marker call (the server's date) once its line shows; -1 when it
// never does. The server writes a call's line after answering it.
int settledRequestCount()
{
    const int before = int(requestLines().size());
    g_client->S().GetServereDate();
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 10000) {
        const QStringList lines = requestLines();
        for (int i = before; i < lines.size(); ++i)
            if (lines[i].contains(QLatin1String("TrdmCorvan.GetServereDate"))) return i + 1;
        QThread::msleep(5);
    }
    return -1;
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
BENCHMARK(BM_PostDocumentOf1000Lines)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(kDocuments);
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
        db.ExecScript(QStringLiteral("UPDATE C_PostingSetup SET AllowNegativeStock = 1 WHERE Comp_Id = '1'"));
        db.ExecScript(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                                     "INSERT INTO D_SaleHeader (Id, Comp_Id, BusinessGroup_Id, Series_Id, DocumentNo, "
                                     "DocumentDate, Contragent_Id, PayMethod_Id, TotalValue_LCY, TotalVAT_LCY) "
                                     "SELECT 'BP-' || i, '1', '1', 'SAL', 'БП' || substr('00000000' || i, -8), "
                                     "'20240701', '1', 'БАНКА', %2 * 9.6, %2 * 11.52 FROM n")
                          .arg(kDocuments)
                          .arg(kLines));
        db.ExecScript(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                                     "INSERT INTO D_SaleLine (Id, Comp_Id, Master_Id, Line_No, Code, Description, "
                                     "Quantity, UnitPrice_LCY, TotalValue_LCY, UnitCost_LCY) SELECT 'BPL-' || i, '1', "
                                     "'BP-' || (1 + i / %2), 1 + i % %2, 'A-1001', 'Цимент', 1, 9.6, 9.6, 7.35 FROM n")
                          .arg(kDocuments * kLines - 1)
                          .arg(kLines));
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
