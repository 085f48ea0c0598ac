// The sums of the chart of accounts on the server: sp_SetAccountSums of company 1 over 200,000 GL entries spread
// over its posting accounts (added in one transaction before the runs, not timed), as ExecuteStoredProcedure calls
// it, on a database made with the demo data. Counters: the time of one recalculation (ms) and the entries summed.
// Run: build with -DCORVAN_BENCH=ON, then bin/bench_accounting.
#include "BenchSize.h"
#include "appserver/db/Database.h"
#include "appserver/db/PackageData.h"

#include <QtCore/QElapsedTimer>
#include <benchmark/benchmark.h>

namespace {

const int kEntries = BenchSize(200000, 2000);

void BM_SetAccountSumsOver200kEntries(benchmark::State &state)
{
    Database db;
    SetPackageServerDirs({});
    db.OpenMemory(QStringLiteral(CORVAN_SOURCE_DIR "/appserver/sql"));
    db.ExecScript(
        QStringLiteral(
            "BEGIN; WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < %1), "
            "a(Id, k, c) AS (SELECT Id, row_number() OVER (ORDER BY Id) - 1, count(*) OVER () FROM G_LAccount "
            "WHERE Comp_Id = '1' AND AccountType = 0) "
            "INSERT INTO G_LEntry (Comp_Id, Document_Id, DocumentNo, PostingDate, GLAccount_Id, DebitAmount, "
            "CreditAmount) SELECT '1', 'B' || (i / 2), 'B' || (i / 2), '2024' || printf('%02d', 1 + i % 12) || '15', "
            "a.Id, CASE WHEN i % 2 = 0 THEN (i % 1000) / 10.0 ELSE 0 END, "
            "CASE WHEN i % 2 = 1 THEN ((i - 1) % 1000) / 10.0 ELSE 0 END FROM n JOIN a ON a.k = n.i % a.c; COMMIT;")
            .arg(kEntries - 1));
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        benchmark::DoNotOptimize(db.CallProcedure(QStringLiteral("sp_SetAccountSums"), {Variant(QStringLiteral("1"))}));
        state.SetIterationTime(t.nsecsElapsed() / 1e9);
        state.counters["ms"] = t.nsecsElapsed() / 1e6;
    }
    state.counters["entries"] = kEntries;
}
BENCHMARK(BM_SetAccountSumsOver200kEntries)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(BenchIterations(10));

}   // namespace

BENCHMARK_MAIN();
