// One store's stock over 20,000 items, on a database made with the demo data: 20,000 more items of company 1, each
// with an opening entry in the stores 2 and 3, two sales from store 2 and a transfer from store 3 to store 2 (120,000
// entries, added in one transaction before the runs, not timed). BM_StoreStockOf20kItems: the store's stock of every
// item, read from the stock view at SLevel 3 as a stock list asks for it (the client's dialect, through the server's
// translation); BM_OneItemInTheStore: one item's stock in the store as the client's free-stock text asks for it;
// BM_ItemFiguresOfALine: srv_GetItemParams of one line of the store (the side panels' figures, the store's stock
// among them). Counters: the time of one read (ms) and the rows read.
// Run: build with -DCORVAN_BENCH=ON, then bin/bench_store_stock.
#include "BenchSize.h"
#include "appserver/db/Database.h"
#include "appserver/db/PackageData.h"

#include <QtCore/QElapsedTimer>
#include <benchmark/benchmark.h>

namespace {

const int kItems = BenchSize(20000, 200);

Database &stockDatabase()
{
    static Database *db = [] {
        auto *d = new Database;
        SetPackageServerDirs({});
        d->OpenMemory(QStringLiteral(CORVAN_SOURCE_DIR "/appserver/sql"));
        d->ExecScript(
            QStringLiteral(
                "BEGIN; WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                "INSERT INTO N_Item (Id, Comp_Id, Description, Measure_Id, ProductClass_Id, VATProdPostGroup_Id) "
                "SELECT 'B-' || printf('%05d', i), '1', 'Артикул за склада ' || i, 'бр.', 'ОСН', 'ДДС20' FROM n; "
                "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1), "
                "m(k, doc, store, qty, kind) AS (VALUES (0, 'OPEN-B', '2', 50, 2), (1, 'OPEN-B', '3', 30, 2), "
                "(2, 'SALE-B1', '2', -4, 1), (3, 'SALE-B2', '2', -6, 1), (4, 'TRF-B', '3', -10, 4), "
                "(5, 'TRF-B', '2', 10, 4)) "
                "INSERT INTO G_LItemEntry (Comp_Id, Document_Id, DocumentNo, PostingDate, Item_Id, Quantity, "
                "BusinessGroup_Id, EntryType, Measure_Id) SELECT '1', m.doc || '-' || (n.i / 100), m.doc, "
                "'2024030' || (m.k + 1), 'B-' || printf('%05d', n.i), m.qty + n.i % 7, m.store, m.kind, 'бр.' "
                "FROM n CROSS JOIN m ORDER BY n.i, m.k; COMMIT;")
                .arg(kItems));
        return d;
    }();
    return *db;
}

void BM_StoreStockOf20kItems(benchmark::State &state)
{
    Database &db = stockDatabase();
    qint64 rows = 0;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        const SqlResult r = db.Execute(
            QStringLiteral("SELECT G_LItemEntry_0.fItem_Id, G_LItemEntry_0.sQuantity FROM G_LItemEntry_0 WHERE "
                           "G_LItemEntry_0.SLevel = 3 AND G_LItemEntry_0.fComp_Id = '1' AND "
                           "G_LItemEntry_0.fBusinessGroup_Id = '2' AND G_LItemEntry_0.fItem_Id LIKE 'B-%'"));
        state.SetIterationTime(t.nsecsElapsed() / 1e9);
        state.counters["ms"] = t.nsecsElapsed() / 1e6;
        rows = r.rows.size();
    }
    if (rows != kItems) state.SkipWithError("the store's list lacks items");
    state.counters["rows"] = double(rows);
}
BENCHMARK(BM_StoreStockOf20kItems)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(10));

void BM_OneItemInTheStore(benchmark::State &state)
{
    Database &db = stockDatabase();
    double quantity = 0;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        const SqlResult r = db.Execute(
            QStringLiteral("SELECT COUNT(fComp_Id), COALESCE(SUM(G_LItemEntry_0.sQuantity), 0) AvailQty FROM "
                           "G_LItemEntry_0\r\nWHERE SLevel = 3 AND [fComp_Id] = '1' AND [fItem_Id] = 'B-00100' AND "
                           "[fBusinessGroup_Id] = '2' AND [fPostingDate] = '1753-01-01 00:00:00.000'"));
        state.SetIterationTime(t.nsecsElapsed() / 1e9);
        state.counters["ms"] = t.nsecsElapsed() / 1e6;
        quantity = r.rows.value(0).value(1).ToDouble();
    }
    // 50 opened, 4 and 6 sold, 10 moved in, and 2 more on each of the four entries (100 % 7).
    if (quantity != 50 - 4 - 6 + 10 + 4 * 2)
        state.SkipWithError("the item's stock in the store is not its entries' sum");
}
BENCHMARK(BM_OneItemInTheStore)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(20));

void BM_ItemFiguresOfALine(benchmark::State &state)
{
    Database &db = stockDatabase();
    const Variant line =
        VarArrayOf({Variant(1), Variant(QStringLiteral("B-00100")), Variant(QStringLiteral("2")),
                    Variant(QStringLiteral("бр.")), Variant(QStringLiteral("BGN")), Variant::Null(), Variant(0),
                    Variant::Null(), Variant(1), Variant(QStringLiteral("20240401")), Variant(1),
                    Variant(QStringLiteral("ДДС20")), Variant(1), Variant(QString()), Variant(QStringLiteral("2"))});
    double store = 0;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        const SqlResult r =
            db.CallProcedure(QStringLiteral("srv_GetItemParams"),
                             {Variant(QStringLiteral("1")), Variant(QStringLiteral("2")),
                              Variant(QStringLiteral("SYSADMIN")), Variant(QStringLiteral("S-1")), line});
        state.SetIterationTime(t.nsecsElapsed() / 1e9);
        state.counters["ms"] = t.nsecsElapsed() / 1e6;
        store = r.rows.value(0).value(1).Elements().value(2).ToDouble();
    }
    if (store != 50 - 4 - 6 + 10 + 4 * 2) state.SkipWithError("figure 2 is not the store's stock");
}
BENCHMARK(BM_ItemFiguresOfALine)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(20));

}   // namespace

BENCHMARK_MAIN();
