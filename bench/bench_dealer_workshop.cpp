// The dealer workshop's server routines on an in-memory demo database, each run in a unit of work that is rolled
// back after it (not timed, with the rows' insert): BM_1000LineOfferConverted turns an offer of 1,000 lines into a
// work order of a new reception (usp_CopySrvOrderOfferToSrvOderVostrel); BM_1000LineTransferChecked reads the parts
// a work order awaits over a needed-parts transfer of 1,000 lines and the quantity of one item to give back
// (fn_CheckSrvOrderTransferVostrel, usp_CorrectTransfer_ZUV). Counters: the time of one run (ms) and the lines.
// Run: build with -DCORVAN_BENCH=ON, then bin/bench_dealer_workshop.
#include "BenchSize.h"
#include "appserver/db/Database.h"
#include "appserver/db/PackageData.h"

#include <QtCore/QElapsedTimer>
#include <benchmark/benchmark.h>

#include <memory>

namespace {

const int kLines = BenchSize(1000, 10);

Database &workshopDatabase()
{
    static Database *db = [] {
        auto *d = new Database;
        SetPackageServerDirs({});
        d->OpenMemory(QStringLiteral(CORVAN_SOURCE_DIR "/appserver/sql"));
        return d;
    }();
    return *db;
}

void BM_1000LineOfferConverted(benchmark::State &state)
{
    Database &db = workshopDatabase();
    int lines = 0;
    for (auto _ : state) {
        auto work = std::make_unique<SqlUnitOfWork>(db);   // never committed
        db.Query(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 2 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                                "INSERT INTO D_ServiceOrderOfferLine (Id, Comp_Id, Master_Id, Line_No, Type, Code, "
                                "Description, Measure_Id, Quantity, Quantity_Base, UnitPrice, TotalPrice, TotalValue, "
                                "VATBaseAmount, VATValue, TotalVAT, TotalValue_LCY, VatValue_LCY, TotalVAT_LCY) "
                                "SELECT 'BOL-' || i, '2', 'SQ-2-1', i, 1, 'C-00010', 'Ред ' || i, 'бр.', 1, 1, 10, 10, "
                                "10, 10, 2, 12, 10, 2, 12 FROM n")
                     .arg(kLines));
        QElapsedTimer t;
        t.start();
        db.Execute(QStringLiteral("exec usp_CopySrvOrderOfferToSrvOderVostrel '2', 'SQ-2-1', '', 'WO-BENCH', '', '0', "
                                  "'DEMO', '2'"));
        state.SetIterationTime(t.nsecsElapsed() / 1e9);
        state.counters["ms"] = t.nsecsElapsed() / 1e6;
        lines = db.Query(QStringLiteral("SELECT count(*) FROM D_ServiceOrderLine WHERE Master_Id = 'WO-BENCH'"))
                    .rows.value(0)
                    .value(0)
                    .ToInt();
        work.reset();
    }
    if (lines < kLines) state.SkipWithError("the offer was not copied whole");
    state.counters["lines"] = lines;
}
BENCHMARK(BM_1000LineOfferConverted)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(3));

void BM_1000LineTransferChecked(benchmark::State &state)
{
    Database &db = workshopDatabase();
    int awaited = 0;
    for (auto _ : state) {
        auto work = std::make_unique<SqlUnitOfWork>(db);   // never committed
        db.Query(
            QStringLiteral("INSERT INTO D_TransferHeader (Id, Comp_Id, DocumentNo, DocumentDate, Businessgroup_Id, "
                           "RecvBGroup_Id, ServiceOrder_Id) VALUES ('TRF-BENCH', '2', 'ТРBENCH', '20240315', '1', "
                           "'2', 'SO-2-1')"));
        db.Query(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                                "INSERT INTO D_TransferLine (Id, Comp_Id, Master_Id, Line_No, Item_Id, Quantity, "
                                "QtyPerUnit, Quantity_Base, QtyShipped, QtyReceived) SELECT 'TRL-B-' || i, '2', "
                                "'TRF-BENCH', i, 'C-00010', 2, 1, 2, 2, i % 2 * 2 FROM n")
                     .arg(kLines));
        QElapsedTimer t;
        t.start();
        awaited = db.Execute(QStringLiteral("SELECT count(*) FROM fn_CheckSrvOrderTransferVostrel('2', 'SO-2-1', 1) "
                                            "WHERE WaitForStore = 1"))
                      .rows.value(0)
                      .value(0)
                      .ToInt();
        db.Execute(QStringLiteral("exec usp_CorrectTransfer_ZUV '2', '2', '1', 'C-00010', 'SO-2-1'"));
        state.SetIterationTime(t.nsecsElapsed() / 1e9);
        state.counters["ms"] = t.nsecsElapsed() / 1e6;
        work.reset();
    }
    if (awaited != kLines / 2) state.SkipWithError("the awaited lines were not all found");
    state.counters["lines"] = kLines;
}
BENCHMARK(BM_1000LineTransferChecked)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(3));

}   // namespace

BENCHMARK_MAIN();
