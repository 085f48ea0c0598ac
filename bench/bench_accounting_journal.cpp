// The posting of an accounting journal on the stand-in server over loopback, as SYSADMIN:
//   BM_PostAccountingJournalOf5000Lines  PostPayJournal of a batch of 5,000 lines between two GL accounts (602
//                                 against 501; one batch prepared per iteration, not timed), read through the
//                                 accounting journal's provider (2040): the time of the call (usp_PostPayJournal
//                                 writes 5,000 posted lines with their numbers and 10,000 ledger entries and removes
//                                 the lines, in one transaction) and its round trips (round_trips_per_post).
// Run: build with -DCORVAN_BENCH=ON, then bin/bench_accounting_journal.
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
const int kLines = BenchSize(5000, 100);
constexpr int kBatches = 3;
TTestAppServer *g_server = nullptr;
TTestClient *g_client = nullptr;

void BM_PostAccountingJournalOf5000Lines(benchmark::State &state)
{
    PostJournalBatches(state, *g_server, *g_client, 2040, kLines);
}
BENCHMARK(BM_PostAccountingJournalOf5000Lines)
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
        // The batches to post: kLines lines of 10.00 each, 602 debited and 501 credited.
        Database db;
        db.Open(server.DbPath(QStringLiteral("demo")));
        SqlUnitOfWork work(db);
        db.ExecScript(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                                     "INSERT INTO G_LJournalBatch (Id, Comp_Id, Batchname, JournalType, AccountType, "
                                     "Bal_AccountType, Post_Series_Id) SELECT 'BENCH-' || i, '1', "
                                     "'Проба ' || i, 4, 2, 2, 'РКО' FROM n")
                          .arg(kBatches));
        db.ExecScript(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                                     "INSERT INTO G_LJournalLine (Id, Comp_Id, BusinessGroup_Id, JournalBatch_Id, "
                                     "Line_No, AccountType, Account_Id, Bal_AccountType, Bal_Account_Id, PostingDate, "
                                     "CurrencyFactor, Amount, Amount_LCY, DebitAmount, CreditAmount, Description) "
                                     "SELECT 'BL-' || i, '1', '1', 'BENCH-' || (1 + i / %2), 1 + i % %2, 2, '602', "
                                     "2, '501', '20241215', 1, 10, 10, 10, 0, 'Проба' FROM n")
                          .arg(kBatches * kLines - 1)
                          .arg(kLines));
        work.Commit();
    }
    server.Start();
    g_server = &server;
    TTestClient client(server.Port());
    if (client.LogIn(QStringLiteral("SYSADMIN"), QStringLiteral("admin")) != 0) return 1;
    g_client = &client;

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    g_client = nullptr;
    server.Stop();
    return 0;
}
