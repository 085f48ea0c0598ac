// The posting of a payment journal on the stand-in server over loopback, as the cashier IVAN:
//   BM_PostPayJournalOf1000Lines  PostPayJournal of a batch of 1,000 cash receipts (one batch prepared per iteration,
//                                 not timed), each paying an open invoice entry of its own: the time of the call (the
//                                 server reads the lines the journal's provider holds and usp_PostPayJournal writes
//                                 1,000 posted lines with their numbers, 2,000 ledger entries, 1,000 contragent
//                                 entries applied to the invoices and removes the lines, in one transaction) and its
//                                 round trips (round_trips_per_post, from the server's request log).
// Run: build with -DCORVAN_BENCH=ON, then bin/bench_payments. Figures are in bench/README.md ("Payment journal").
#include "BenchSize.h"
#include "appserver/db/Database.h"
#include "testkit/TestServer.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <QtCore/QStringList>
#include <QtCore/QThread>
#include <benchmark/benchmark.h>

namespace {
constexpr int kLines = 1000;
constexpr int kBatches = 5;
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

void BM_PostPayJournalOf1000Lines(benchmark::State &state)
{
    int posts = 0, trips = 0, batch = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // The journal's provider holds the lines of the batch, as the screen opens it.
        QString provider;
        g_client->Proxy->CreateDynamicProvider(provider, true);
        const Variant filter = VarArrayOf(
            {VarArrayOf({Variant(QStringLiteral("G_LJournalLine.JournalBatch_Id")), Variant(QStringLiteral("=")),
                         Variant(QStringLiteral("BENCH-%1").arg(++batch)), Variant(QString())})});
        Variant descr;
        if (g_client->Proxy->RequestData(830, 0, provider, filter, QString(), Variant::Null(), descr, 1) != 0) {
            state.SkipWithError("the journal's lines were not read");
            break;
        }
        const int before = settledRequestCount();
        state.ResumeTiming();
        QElapsedTimer t;
        t.start();
        Variant created;
        const int result = g_client->S().PostPayJournal(provider, created);
        state.SetIterationTime(t.nsecsElapsed() / 1e9);
        state.PauseTiming();
        const int after = settledRequestCount();
        if (result != 1 || !created.IsArray() || created.Elements().size() != kLines + 1 || before < 0 || after < 0) {
            state.SkipWithError("the batch was not posted");
            break;
        }
        trips += after - before - 1;   // less the marker
        ++posts;
        state.ResumeTiming();
    }
    state.counters["round_trips_per_post"] = posts ? double(trips) / posts : 0;
}
BENCHMARK(BM_PostPayJournalOf1000Lines)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(BenchIterations(kBatches));

}   // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    TTestAppServer server({QStringLiteral("demo")});
    if (!server.IsValid()) return 1;
    {
        // The batches to post: kLines cash receipts of 10.00 each from contragent 3, each paying an open invoice
        // entry of 10.00 of its own.
        Database db;
        db.Open(server.DbPath(QStringLiteral("demo")));
        SqlUnitOfWork work(db);
        db.ExecScript(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                                     "INSERT INTO G_LJournalBatch (Id, Comp_Id, Batchname, JournalType, AccountType, "
                                     "Account_Id, Bal_AccountType, Post_Series_Id) SELECT 'BENCH-' || i, '1', "
                                     "'Проба ' || i, 1, 3, 'В БРОЙ', 1, 'ПКО' FROM n")
                          .arg(kBatches));
        db.ExecScript(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                                     "INSERT INTO G_ContragentEntry (Comp_Id, Businessgroup_Id, Contragent_Id, "
                                     "Document_Id, Gen_PostingType, PostingDate, DueDate, Amount, Opened) "
                                     "SELECT '1', '1', '3', 'BI-' || i, 1, '20240601', '20240701', 10, 1 FROM n")
                          .arg(kBatches * kLines - 1));
        db.ExecScript(
            QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                           "INSERT INTO G_LJournalLine (Id, Comp_Id, BusinessGroup_Id, JournalBatch_Id, "
                           "Line_No, AccountType, Account_Id, Bal_AccountType, Bal_Account_Id, Contragent_Id, "
                           "PostingDate, Amount, Amount_LCY, DirectPay, AppliesToDoc_Id, AppliesToDoc_Type) "
                           "SELECT 'BL-' || i, '1', '1', 'BENCH-' || (1 + i / %2), 1 + i % %2, 3, 'В БРОЙ', "
                           "1, '3', '3', '20240610', 10, 10, 1, 'BI-' || i, 2 FROM n")
                .arg(kBatches * kLines - 1)
                .arg(kLines));
        work.Commit();
    }
    server.Start();
    g_server = &server;
    TTestClient client(server.Port());
    if (client.LogIn(QStringLiteral("IVAN"), QStringLiteral("ivan2024")) != 0) return 1;
    g_client = &client;

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    g_client = nullptr;
    server.Stop();
    return 0;
}
