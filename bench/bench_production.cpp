// The production protocol on the server, on an in-memory demo database, each run in a unit of work rolled back after
// it (the protocol's insert not timed): BM_PostProtocolOf100x10 posts a protocol of 100 produced lines of 10
// components each (srv_PostProduction: 1,000 components out at cost, 100 products in at their value);
// BM_TransferOfAPlanLine100Components moves 100 components of a plan line from another store into the session's
// (usp_CreateTransferFromPlan, each line's free quantity checked again). Counters: the time of one run (ms) and the
// entries or lines written.
// Run: build with -DCORVAN_BENCH=ON, then bin/bench_production.
#include "BenchSize.h"
#include "appserver/db/Database.h"
#include "appserver/db/PackageData.h"

#include <QtCore/QElapsedTimer>
#include <benchmark/benchmark.h>

#include <memory>

namespace {

// These sizes drive both the inserts and the final check, so a changed size needs no other edit:
// 100 lines of 10 components must give 100 * (10 + 1) = 1,100 entries.
const int kProduced = BenchSize(100, 3);
const int kComponents = BenchSize(10, 2);
const int kTransferLines = BenchSize(100, 5);

// Builds the database on first use and keeps it for the life of the process, so both benchmarks
// share one copy and its setup is never timed. Sharing works because each run undoes its own
// writes; a run that committed would leave its rows to the next.
Database &productionDatabase()
{
    static Database *db = [] {
        auto *d = new Database;
        SetPackageServerDirs({});
        d->OpenMemory(QStringLiteral(CORVAN_SOURCE_DIR "/appserver/sql"));
        // The stores may go below 0: the runs take more than the demo's stock.
        d->ExecScript(QStringLiteral("UPDATE C_CompanySetup SET AllowNegativeQTY = 1 WHERE Id = '1';"));
        // The pointer is never deleted, so the returned reference stays valid until the process
        // ends.
        return d;
    }();
    return *db;
}

// Puts the four session arguments in front of the procedure's own ones. It fits
// srv_PostProduction; usp_CreateTransferFromPlan takes its arguments in another order and gets
// them written out at its call.
QList<Variant> session(const QList<Variant> &rest)
{
    QList<Variant> a{Variant(QStringLiteral("1")), Variant(QStringLiteral("1")), Variant(QStringLiteral("SYSADMIN")),
                     Variant(QStringLiteral("bench"))};
    a.append(rest);
    return a;
}

// Each round writes the protocol, times only the procedure call, counts the entries while they
// still exist and then rolls everything back. The time is reported by hand, since the library's
// own clock would include the inserts.
void BM_PostProtocolOf100x10(benchmark::State &state)
{
    Database &db = productionDatabase();
    qint64 entries = 0;
    for (auto _ : state) {
        // Opened before the first insert so that the rollback covers the protocol too: the fixed
        // Id 'PB' is written again in the next round.
        auto work = std::make_unique<SqlUnitOfWork>(db);   // never committed
        db.Query(QStringLiteral(
            "INSERT INTO D_ProductionProtHeader (Id, Comp_Id, Series_Id, DocumentNo, DocumentDate, PostingDate, "
            "Businessgroup_Id, User_Id, C_User_Id) VALUES ('PB', '1', 'PRD', 'ПБ1', '20240620', '20240620', '1', "
            "'SYSADMIN', 'SYSADMIN')"));
        // The recursive query counts from 1 to kProduced, giving the Ids 'PBL1', 'PBL2' and so on.
        // The components below build the same Ids to find their line.
        db.Query(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                                "INSERT INTO D_ProductionProtLine (Id, Comp_Id, Master_Id, Line_No, Item_Id, "
                                "Measure_Id, Quantity, QtyPerUnitOfMeasure, Quantity_Base, BusinessGroup_Id, "
                                "UnitCost) SELECT 'PBL' || i, '1', 'PB', i, 'P-1001', 'бр.', 2, 1, 2, '1', 0 FROM n")
                     .arg(kProduced));
        // The join of n and c without a condition pairs every line with every component: 100 * 10
        // = 1,000 rows. Odd j take A-1003 and even j A-1001. The space in "j % 2" matters: written
        // as "%2" it would be a place marker and arg() would put kComponents there.
        db.Query(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1), "
                                "c(j) AS (SELECT 1 UNION ALL SELECT j + 1 FROM c WHERE j < %2) "
                                "INSERT INTO D_ProductionProtLineDetail (Id, Comp_Id, Master_Id, MasterLine_Id, "
                                "Line_No, BusinessGroup_Id, Item_Id, Measure_Id, Quantity, QtyPerUnitOfMeasure, "
                                "Quantity_Base, BaseQuantity) SELECT 'PBC' || i || '-' || j, '1', 'PB', 'PBL' || i, "
                                "j, '1', CASE WHEN j % 2 = 0 THEN 'A-1001' ELSE 'A-1003' END, 'бр.', 0.5, 1, 0.5, "
                                "0.25 FROM n, c")
                     .arg(kProduced)
                     .arg(kComponents));
        QElapsedTimer t;
        t.start();
        const SqlResult r =
            db.CallProcedure(QStringLiteral("srv_PostProduction"), session({Variant(QStringLiteral("PB"))}));
        // SetIterationTime takes seconds, hence the division by 1e9; the counter beside it is in
        // milliseconds and is overwritten each round, so it shows the last run.
        state.SetIterationTime(t.nsecsElapsed() / 1e9);
        state.counters["ms"] = t.nsecsElapsed() / 1e6;
        // The entries carry the Id of the posted document, not of the protocol, so they are found
        // through the posted header's Protocol_Id. This has to run before the rollback.
        entries = db.Query(QStringLiteral("SELECT count(*) FROM G_LItemEntry WHERE Comp_Id = '1' AND Document_Id IN "
                                          "(SELECT Id FROM D_PostProductionProtHeader WHERE Protocol_Id = 'PB')"))
                      .rows[0][0]
                      .ToInt64();
        if (r.rows.isEmpty() || r.rows[0].value(0).ToInt() != 1) state.SkipWithError("the protocol was not posted");
        work.reset();
    }
    // Checks the count of the last round only, as each round overwrites it.
    if (entries != qint64(kProduced) * (kComponents + 1)) state.SkipWithError("not every line made its entry");
    state.counters["entries"] = double(entries);
}
BENCHMARK(BM_PostProtocolOf100x10)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(3));

void BM_TransferOfAPlanLine100Components(benchmark::State &state)
{
    Database &db = productionDatabase();
    qint64 lines = 0;
    for (auto _ : state) {
        auto work = std::make_unique<SqlUnitOfWork>(db);   // never committed
        // kTransferLines items of the Plovdiv store, each with its stock there and a line asking for part of it.
        db.Query(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                                "INSERT INTO N_Item (Id, Comp_Id, Description, Measure_Id, UnitCost) SELECT 'BT-' || "
                                "i, '1', 'Суровина ' || i, 'бр.', 2 FROM n")
                     .arg(kTransferLines));
        // Each item gets 10 in store 2 and its plan line asks for 3, so the stock covers the whole
        // request.
        db.Query(QStringLiteral("INSERT INTO G_LItemEntry (Comp_Id, Document_Id, DocumentNo, PostingDate, Item_Id, "
                                "Quantity, BusinessGroup_Id, EntryType) SELECT '1', 'OPENING-B', 'НС', '20240101', Id, "
                                "10, '2', 2 FROM N_Item WHERE Comp_Id = '1' AND Id LIKE 'BT-%'"));
        // 'GEN-B' ties the plan lines together and is the value the procedure is called with. The
        // LIKE picks the items inserted above, one plan line for each.
        db.Query(QStringLiteral("INSERT INTO D_ProductionPlanTransfer (Id, Comp_id, Gen_id, BusinessGroup_id, Item_id, "
                                "Quantity, C_BusinessGroup_id, C_User_id, C_Datetime) SELECT 'PT-' || Id, '1', "
                                "'GEN-B', '2', Id, 3, '1', 'SYSADMIN', '20240620' FROM N_Item WHERE Comp_Id = '1' AND "
                                "Id LIKE 'BT-%'"));
        QElapsedTimer t;
        t.start();
        const SqlResult r = db.CallProcedure(QStringLiteral("usp_CreateTransferFromPlan"),
                                             {Variant(QStringLiteral("1")), Variant(QStringLiteral("GEN-B")),
                                              Variant(QStringLiteral("SYSADMIN")), Variant(QStringLiteral("1"))});
        state.SetIterationTime(t.nsecsElapsed() / 1e9);
        state.counters["ms"] = t.nsecsElapsed() / 1e6;
        // Counts by item code, so the new transfer's Id need not be known. The count stays right
        // from round to round because the rollback removes the earlier transfer lines.
        lines = db.Query(QStringLiteral("SELECT count(*) FROM D_TransferLine WHERE Comp_Id = '1' AND Item_Id LIKE "
                                        "'BT-%'"))
                    .rows[0][0]
                    .ToInt64();
        if (r.rows.isEmpty() || r.rows[0].value(0).ToInt() != 1) state.SkipWithError("no transfer was made");
        work.reset();
    }
    if (lines != kTransferLines) state.SkipWithError("not every line was transferred");
    state.counters["lines"] = double(lines);
}
BENCHMARK(BM_TransferOfAPlanLine100Components)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(BenchIterations(3));

}   // namespace

BENCHMARK_MAIN();
