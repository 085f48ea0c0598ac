// The posting of job lines (srv_PostJobJournal of the job package) on an in-memory demo database, each run in a unit
// of work that is rolled back after it (not timed, with the lines' insert): BM_JobBatchOf5000Lines posts a journal
// batch of 5,000 lines (half time of a resource, half an item out of store 1) in one call; BM_1000ShipmentLinesOneCall
// posts 1,000 item shipment lines one call each, as the shipment grid does. Counters: the time of one run (ms) and
// the entries posted.
// Run: build with -DCORVAN_BENCH=ON, then bin/bench_job_posting.
#include "BenchSize.h"
#include "appserver/db/Database.h"
#include "appserver/db/PackageData.h"

#include <QtCore/QElapsedTimer>
#include <benchmark/benchmark.h>

#include <memory>

namespace {

const int kBatchLines = BenchSize(5000, 20);
const int kShipLines = BenchSize(1000, 10);

Database &jobDatabase()
{
    static Database *db = [] {
        auto *d = new Database;
        SetPackageServerDirs({});
        d->OpenMemory(QStringLiteral(CORVAN_SOURCE_DIR "/appserver/sql"));
        // The items may go below 0 in the store: the runs take more than the demo's stock.
        d->ExecScript(QStringLiteral("UPDATE C_CompanySetup SET AllowNegativeQTY = 1 WHERE Id = '1';"
                                     "INSERT INTO G_LJobJournalBatch (Id, Comp_Id, Batchname, JournalType) VALUES "
                                     "('BENCH', '1', 'Бенчмарк', 0);"));
        return d;
    }();
    return *db;
}

// n lines of job ПР000001 (every other one an item line of A-1001 from store 1), in the batch or in none.
void insertLines(Database &db, int n, const QString &batch, const QString &prefix)
{
    db.Query(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                            "INSERT INTO G_LJobJournalLine (Id, Comp_Id, Batch_Id, Line_No, Job_Id, Type, Code, "
                            "Description, Quantity, QtyPerUnit, Quantity_Base, UnitCost, TotalCost, UnitPrice, "
                            "TotalPrice, VATPercent, TotalValue, VATValue, TotalVAT, Chargeable, BusinessGroup_Id, "
                            "GenBusPostGroup_Id, PostingDate) "
                            "SELECT '%3' || i, '1', %2, i, 'ПР000001', CASE WHEN %4 = 1 OR i % 2 = 0 THEN 1 ELSE 0 "
                            "END, CASE WHEN %4 = 1 OR i % 2 = 0 THEN 'A-1001' ELSE '1' END, 'Ред ' || i, 2, 1, 2, "
                            "12, 24, 30, 60, 20, 60, 12, 72, 1, '1', 'ВЪТР', '20240610' FROM n")
                 .arg(n)
                 .arg(batch.isEmpty() ? QStringLiteral("NULL") : QLatin1Char('\'') + batch + QLatin1Char('\''))
                 .arg(prefix)
                 .arg(batch.isEmpty() ? 1 : 0));
}

QList<Variant> args(const QString &doc)
{
    return {Variant(QStringLiteral("1")), Variant(QStringLiteral("1")), Variant(QStringLiteral("SYSADMIN")),
            Variant(QStringLiteral("bench")), Variant(doc)};
}

void BM_JobBatchOf5000Lines(benchmark::State &state)
{
    Database &db = jobDatabase();
    int posted = 0;
    for (auto _ : state) {
        auto work = std::make_unique<SqlUnitOfWork>(db);   // never committed
        insertLines(db, kBatchLines, QStringLiteral("BENCH"), QStringLiteral("JB-"));
        QElapsedTimer t;
        t.start();
        posted = db.CallProcedure(QStringLiteral("srv_PostJobJournal"), args(QStringLiteral("BENCH")))
                     .rows.value(0)
                     .value(0)
                     .ToInt();
        state.SetIterationTime(t.nsecsElapsed() / 1e9);
        state.counters["ms"] = t.nsecsElapsed() / 1e6;
        work.reset();
    }
    if (posted != kBatchLines) state.SkipWithError("the batch was not posted whole");
    state.counters["entries"] = posted;
}
BENCHMARK(BM_JobBatchOf5000Lines)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(3));

void BM_1000ShipmentLinesOneCall(benchmark::State &state)
{
    Database &db = jobDatabase();
    int posted = 0;
    for (auto _ : state) {
        auto work = std::make_unique<SqlUnitOfWork>(db);   // never committed
        insertLines(db, kShipLines, QString(), QStringLiteral("JS-"));
        posted = 0;
        QElapsedTimer t;
        t.start();
        for (int i = 1; i <= kShipLines; ++i)
            posted += db.CallProcedure(QStringLiteral("srv_PostJobJournal"), args(QStringLiteral("JS-%1").arg(i)))
                          .rows.value(0)
                          .value(0)
                          .ToInt();
        state.SetIterationTime(t.nsecsElapsed() / 1e9);
        state.counters["ms"] = t.nsecsElapsed() / 1e6;
        work.reset();
    }
    if (posted != kShipLines) state.SkipWithError("a shipment line was not posted");
    state.counters["entries"] = posted;
}
BENCHMARK(BM_1000ShipmentLinesOneCall)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(3));

}   // namespace

BENCHMARK_MAIN();
