// A stock transfer of 1,000 lines on an in-memory demo database (srv_PostTransfer of the inventory package), each run
// in a unit of work rolled back after it: BM_TransferOf1000LinesSavedShippedReceived writes the transfer's header and
// lines as the card saves them, ships it from the sender's group (1, into transit 2) and receives it in the
// receiver's (3). Counters: the save, the shipment and the receipt (ms) and the item entries the two postings wrote.
// Run: build with -DCORVAN_BENCH=ON, then bin/bench_transfer. Figures are in bench/README.md ("Transfers").
#include "BenchSize.h"
#include "appserver/db/Database.h"
#include "appserver/db/PackageData.h"

#include <QtCore/QElapsedTimer>
#include <benchmark/benchmark.h>

#include <memory>

namespace {

const int kLines = BenchSize(1000, 10);

Database &transferDatabase()
{
    static Database *db = [] {
        auto *d = new Database;
        SetPackageServerDirs({});
        d->OpenMemory(QStringLiteral(CORVAN_SOURCE_DIR "/appserver/sql"));
        // The lines take more of the item than the demo's store holds.
        d->ExecScript(QStringLiteral("UPDATE C_CompanySetup SET AllowNegativeQTY = 1 WHERE Id = '1';"));
        return d;
    }();
    return *db;
}

// The transfer BENCH-TRF: header and n lines, as the card saves them (the items of company 1 in turn).
void saveTransfer(Database &db, int n)
{
    db.Query(QStringLiteral(
        "INSERT INTO D_TransferHeader (Id, Comp_Id, Series_Id, DocumentNo, DocumentDate, PostingDate, "
        "Businessgroup_Id, InTransitBGroup_Id, RecvBGroup_Id, Comment, User_Id, C_Businessgroup_Id, C_User_Id, "
        "C_Datetime) VALUES ('BENCH-TRF', '1', 'TRF', 'ТР-BENCH', '20240617', '20240617', '1', '2', '3', 'Бенчмарк', "
        "'SYSADMIN', '1', 'SYSADMIN', '20240617 09:00:00')"));
    db.Query(QStringLiteral(
                 "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1), "
                 "items AS (SELECT Id, Description, Measure_Id, UnitPrice, UnitCost, row_number() OVER (ORDER BY Id) "
                 "- 1 AS k, count(*) OVER () AS c FROM N_Item WHERE Comp_Id = '1') "
                 "INSERT INTO D_TransferLine (Id, Comp_Id, Master_Id, Line_No, Item_Id, Description, Measure_Id, "
                 "Quantity, QtyPerUnit, Quantity_Base, UnitPrice, UnitCost, TotalValue, TotalCost, ShipFromBg, "
                 "ShipToBg, C_User_Id, C_Datetime) "
                 "SELECT 'BENCH-TRL-' || i, '1', 'BENCH-TRF', i, it.Id, it.Description, it.Measure_Id, 2, 1, 2, "
                 "it.UnitPrice, it.UnitCost, round(2 * it.UnitPrice, 2), round(2 * it.UnitCost, 2), '1', '3', "
                 "'SYSADMIN', '20240617 09:00:00' FROM n JOIN items it ON it.k = (i - 1) % it.c")
                 .arg(n));
}

int post(Database &db, const char *group, int mode)
{
    return db
        .CallProcedure(QStringLiteral("srv_PostTransfer"),
                       {Variant(QStringLiteral("1")), Variant(QString::fromLatin1(group)),
                        Variant(QStringLiteral("SYSADMIN")), Variant(QStringLiteral("bench")),
                        Variant(QStringLiteral("BENCH-TRF")), Variant(mode)})
        .rows.value(0)
        .value(0)
        .ToInt();
}

void BM_TransferOf1000LinesSavedShippedReceived(benchmark::State &state)
{
    Database &db = transferDatabase();
    qint64 entries = 0;
    bool posted = true;
    for (auto _ : state) {
        auto work = std::make_unique<SqlUnitOfWork>(db);   // never committed
        const qint64 before = db.Query(QStringLiteral("SELECT count(*) FROM G_LItemEntry")).rows[0][0].ToInt();
        QElapsedTimer t;
        t.start();
        saveTransfer(db, kLines);
        const qint64 saved = t.nsecsElapsed();
        posted = posted && post(db, "1", 0) == 0;
        const qint64 shipped = t.nsecsElapsed();
        posted = posted && post(db, "3", 1) == 0;
        const qint64 received = t.nsecsElapsed();
        state.SetIterationTime(received / 1e9);
        state.counters["save_ms"] = saved / 1e6;
        state.counters["ship_ms"] = (shipped - saved) / 1e6;
        state.counters["receive_ms"] = (received - shipped) / 1e6;
        entries = db.Query(QStringLiteral("SELECT count(*) FROM G_LItemEntry")).rows[0][0].ToInt() - before;
        work.reset();
    }
    // Each posting moves every line out of one store and into another.
    if (!posted || entries != 4 * kLines) state.SkipWithError("the transfer was not shipped and received whole");
    state.counters["entries"] = double(entries);
}
BENCHMARK(BM_TransferOf1000LinesSavedShippedReceived)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(BenchIterations(3));

}   // namespace

BENCHMARK_MAIN();
