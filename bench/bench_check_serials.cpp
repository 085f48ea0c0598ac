// The serial numbers of a warehouse check (usp_AddItemSerialAndShelf of the inventory package) on an in-memory demo
// database: a check of a purchase (kind 3, goods coming in) of 1,000 lines over the demo items, 2,000 serial numbers
// recorded into it one call each, as the serial dialog's OK stores its rows; each run in a unit of work rolled back
// after it. Counters: the time of the 2,000 calls (ms) and the serial numbers recorded.
// Run: build with -DCORVAN_BENCH=ON, then bin/bench_check_serials. Figures are in bench/README.md ("Transfers").
#include "BenchSize.h"
#include "appserver/db/Database.h"
#include "appserver/db/PackageData.h"

#include <QtCore/QElapsedTimer>
#include <benchmark/benchmark.h>

#include <memory>

namespace {

const int kLines = BenchSize(1000, 10);
const int kSerials = 2 * kLines;

Database &checkDatabase()
{
    static Database *db = [] {
        auto *d = new Database;
        SetPackageServerDirs({});
        d->OpenMemory(QStringLiteral(CORVAN_SOURCE_DIR "/appserver/sql"));
        return d;
    }();
    return *db;
}

void makeCheck(Database &db)
{
    db.Query(QStringLiteral("INSERT INTO D_DocumentForCheck (Id, Comp_Id, DocumentType, Document_Id, DocumentNo, "
                            "DocumentDate, Sender_Id, CheckType, isClosed, C_User_Id) VALUES ('DFC-BENCH', '1', 3, "
                            "'PD-BENCH', 'PD-BENCH', '20240621', '1', 0, 0, 'SYSADMIN')"));
    db.Query(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1), "
                            "items AS (SELECT Id, row_number() OVER (ORDER BY Id) - 1 AS k, count(*) OVER () AS c "
                            "FROM N_Item WHERE Comp_Id = '1') "
                            "INSERT INTO D_DocumentForCheckLine (Id, Comp_id, Master_Id, Line_No, Item_Id, "
                            "DocumentQuantity, Quantity, C_User_Id) SELECT 'DFCL-BENCH-' || i, '1', 'DFC-BENCH', i, "
                            "it.Id, 2, 0, 'SYSADMIN' FROM n JOIN items it ON it.k = (i - 1) % it.c")
                 .arg(kLines));
}

void BM_CheckOf1000LinesWith2000Serials(benchmark::State &state)
{
    Database &db = checkDatabase();
    qint64 recorded = 0;
    for (auto _ : state) {
        auto work = std::make_unique<SqlUnitOfWork>(db);   // never committed
        makeCheck(db);
        const SqlResult lines = db.Query(QStringLiteral(
            "SELECT Id, Item_Id FROM D_DocumentForCheckLine WHERE Master_Id = 'DFC-BENCH' ORDER BY Line_No"));
        const qint64 before = db.Query(QStringLiteral("SELECT count(*) FROM N_ItemSerialsNo")).rows[0][0].ToInt();
        QElapsedTimer t;
        t.start();
        for (int s = 0; s < kSerials; ++s) {
            const QList<Variant> &l = lines.rows[s / 2];
            db.CallProcedure(QStringLiteral("usp_AddItemSerialAndShelf"),
                             {Variant(QStringLiteral("1")), Variant(QStringLiteral("DFC-BENCH")), Variant(0), l[0],
                              l[1], Variant(QStringLiteral("SN-BENCH-%1").arg(s)), Variant(QString()),
                              Variant(QStringLiteral("1")), Variant(QStringLiteral("1")),
                              Variant(QStringLiteral("SYSADMIN"))});
        }
        state.SetIterationTime(t.nsecsElapsed() / 1e9);
        state.counters["ms"] = t.nsecsElapsed() / 1e6;
        recorded = db.Query(QStringLiteral("SELECT count(*) FROM N_ItemSerialsNo")).rows[0][0].ToInt() - before;
        work.reset();
    }
    if (recorded != kSerials)
        state.SkipWithError(QStringLiteral("%1 serial numbers recorded").arg(recorded).toStdString().c_str());
    state.counters["serials"] = double(recorded);
}
BENCHMARK(BM_CheckOf1000LinesWith2000Serials)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(BenchIterations(3));

}   // namespace

BENCHMARK_MAIN();
