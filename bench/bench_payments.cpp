// The posting of a payment journal on the stand-in server over loopback, as the cashier IVAN:
//   BM_PostPayJournalOf1000Lines  PostPayJournal of a batch of 1,000 cash receipts (one batch prepared per iteration,
//                                 not timed), each paying an open invoice entry of its own: the time of the call (the
//                                 server reads the lines the journal's provider holds and usp_PostPayJournal writes
//                                 1,000 posted lines with their numbers, 2,000 ledger entries, 1,000 contragent
//                                 entries applied to the invoices and removes the lines, in one transaction) and its
//                                 round trips (round_trips_per_post, from the server's request log).
// Run: build with -DCORVAN_BENCH=ON, then bin/bench_payments. Figures are in bench/README.md ("Payment journal").
#include "BenchSize.h"
#include "JournalPosting.h"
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

void BM_PostPayJournalOf1000Lines(benchmark::State &state)
{
    PostJournalBatches(state, *g_server, *g_client, 830, kLines);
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
