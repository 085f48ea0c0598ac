// A vendor's documents met by the purchase orders, on an in-memory demo database, each run in a unit of work rolled
// back after it:
//   BM_5000RowConfirmationMatched     a vendor's confirmation of 5,000 rows matched to its order as the order card
//                                     matches it: each row's vendor number resolved (fn_FindItem for the order's
//                                     vendor), its order line found and its confirmed figures written, in one unit
//                                     of work. Counters: the time of one run (ms), the lines confirmed.
//   BM_1000LineVendorInvoiceMatched   a vendor's invoice of 1,000 lines matched against 5,000 open order lines of
//                                     the vendor as the buffer's download matches it: the open lines read once
//                                     (query 369), each invoice line's code resolved (usp_GetItemFromAPI, as the
//                                     download sends it) and its quantity spread over the open lines of its item.
//                                     Counters: the time (ms), the lines placed.
// The data is made before the clock starts. Run: build with -DCORVAN_BENCH=ON, then bin/bench_purch_vendor.
#include "BenchSize.h"
#include "appserver/db/Database.h"
#include "appserver/db/PackageData.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QHash>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>

namespace {

const int kConfirmationRows = BenchSize(5000, 20);
const int kInvoiceLines = BenchSize(1000, 10);
const int kOpenLines = BenchSize(5000, 50);

Database &vendorDatabase()
{
    static Database *db = [] {
        auto *d = new Database;
        SetPackageServerDirs({});
        d->OpenMemory(QStringLiteral(CORVAN_SOURCE_DIR "/appserver/sql"));
        return d;
    }();
    return *db;
}

// n open order lines of vendor 2 over the company's five demo items, ten lines an order, and each item known to the
// vendor by a number of its own (cross-references "V-<item>").
void openOrders(Database &db, int n)
{
    db.ExecScript(
        QStringLiteral(
            "WITH RECURSIVE k(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM k WHERE i + 1 < %1) "
            "INSERT INTO D_PurchHeader (Id, Comp_Id, DocumentType, BusinessGroup_Id, Series_Id, DocumentNo, "
            "DocumentDate, "
            "OrderDate, DocSubType_Id, Contragent_Id, PayMethod_Id, PriceIncludingVAT, Currency_Id, CurrencyFactor, "
            "VATBusPostGroup_Id, DocStatus, C_User_Id, C_Datetime, C_Businessgroup_Id) SELECT 'PO-BV-' || i, '1', 1, "
            "'1', "
            "'PORD', 'ПД-БВ-' || i, '20240710', '20240710', '520', '2', 'БАНКА', 0, 'BGN', 1, 'ВЪТР', 1, 'DEMO', "
            "'20240710 10:00:00', '1' FROM k;"
            "WITH RECURSIVE k(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM k WHERE i + 1 < %2), "
            "items(n, id) AS (SELECT row_number() OVER (ORDER BY Id) - 1, Id FROM (SELECT Id FROM N_Item WHERE Comp_Id "
            "= "
            "'1' ORDER BY Id LIMIT 5)) "
            "INSERT INTO D_PurchaseLine (Id, Comp_Id, Master_Id, Line_No, DocumentType, Type, ItemType, Code, "
            "Description, "
            "Quantity, DirectUnitCost_ACY, ReceivedQty, VATProdPostGroup_Id) SELECT 'POL-BV-' || i, '1', 'PO-BV-' || "
            "(i / "
            "10), i % 10 + 1, 1, 1, 0, items.id, 'bench', 3, 10, 0, 'ДДС20' FROM k JOIN items ON items.n = i % 5;"
            "INSERT OR IGNORE INTO N_ItemCrossRef (Comp_Id, Item_Id, Cross_Ref_Type, Cross_Ref_TypeNo, Cross_Ref_No) "
            "SELECT '1', Id, 2, (SELECT Code FROM N_Contragent WHERE Id = '2'), 'V-' || Id FROM (SELECT Id FROM N_Item "
            "WHERE Comp_Id = '1' ORDER BY Id LIMIT 5);")
            .arg((n + 9) / 10)
            .arg(n));
}

QList<QString> itemCodes(Database &db)
{
    QList<QString> out;
    for (const auto &r : db.Query(QStringLiteral("SELECT Id FROM N_Item WHERE Comp_Id = '1' ORDER BY Id "
                                                 "LIMIT 5"))
                             .rows)
        out << VarToStr(r[0]);
    return out;
}

void BM_5000RowConfirmationMatched(benchmark::State &state)
{
    Database &db = vendorDatabase();
    int confirmed = 0;
    for (auto _ : state) {
        auto work = std::make_unique<SqlUnitOfWork>(db);   // never committed
        openOrders(db, kConfirmationRows);
        const QList<QString> items = itemCodes(db);
        QElapsedTimer t;
        t.start();
        confirmed = 0;
        for (int i = 0; i < kConfirmationRows; ++i) {
            const QString number = QStringLiteral("V-") + items.value(i % items.size());
            const SqlResult found =
                db.Execute(QStringLiteral("SELECT Item_Id FROM fn_FindItem('1', '%1', '2')").arg(number));
            if (found.rows.isEmpty()) continue;
            confirmed += db.Query(QStringLiteral("UPDATE D_PurchaseLine SET ConfirmQuantity = ?1, ConfirmPrice = 9.9, "
                                                 "ConfirmDiscount = 0, QtyDiff = 0 WHERE Id = ?2 AND Code = ?3"),
                                  {Variant(3), Variant(QStringLiteral("POL-BV-%1").arg(i)), found.rows[0][0]})
                             .rowsAffected;
        }
        state.SetIterationTime(t.nsecsElapsed() / 1e9);
        state.counters["ms"] = t.nsecsElapsed() / 1e6;
        work.reset();
    }
    if (confirmed != kConfirmationRows)
        state.SkipWithError(QStringLiteral("not every row was confirmed: %1").arg(confirmed).toStdString().c_str());
    state.counters["confirmed"] = confirmed;
}
BENCHMARK(BM_5000RowConfirmationMatched)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(BenchIterations(3));

void BM_1000LineVendorInvoiceMatched(benchmark::State &state)
{
    Database &db = vendorDatabase();
    int placed = 0;
    for (auto _ : state) {
        auto work = std::make_unique<SqlUnitOfWork>(db);   // never committed
        openOrders(db, kOpenLines);
        const QList<QString> items = itemCodes(db);
        const QString vendorCode =
            VarToStr(db.Query(QStringLiteral("SELECT Code FROM N_Contragent WHERE Id = '2'")).rows.value(0).value(0));
        QString open =
            VarToStr(db.Query(QStringLiteral("SELECT SQLText FROM S_QueryList WHERE Id = 369")).rows.value(0).value(0));
        open.replace(QStringLiteral("@Comp_Id"), QStringLiteral("'1'"));
        open += QStringLiteral(" AND D_PurchHeader.Contragent_Id = '2' AND D_PurchHeader.BusinessGroup_Id = '1' "
                               "ORDER BY D_PurchHeader.DocumentDate, D_PurchHeader.DocumentNo, D_PurchaseLine.Line_No");
        QElapsedTimer t;
        t.start();
        struct TOpen {
            QString code;
            double open;
        };
        QList<TOpen> rows;
        for (const auto &r : db.Execute(open).rows)
            rows << TOpen{VarToStr(r[4]),
                          r[9].ToDouble() + r[10].ToDouble() - r[11].ToDouble() - r[12].ToDouble() - r[7].ToDouble()};
        QHash<QString, QString> resolved;
        placed = 0;
        for (int i = 0; i < kInvoiceLines; ++i) {
            const QString code = QStringLiteral("V-") + items.value(i % items.size());
            if (!resolved.contains(code)) {
                const SqlResult r =
                    db.Execute(QStringLiteral("usp_GetItemFromAPI '%1','1','bench','','','','','0','0','%2'")
                                   .arg(code, vendorCode));
                resolved.insert(code, VarToStr(r.rows.value(0).value(1)));
            }
            const QString item = resolved.value(code);
            double left = 7;
            for (TOpen &o : rows) {
                if (left <= 0) break;
                if (o.code != item || o.open <= 0) continue;
                const double take = std::min(o.open, left);
                o.open -= take;
                left -= take;
                ++placed;
            }
            if (left > 0) ++placed;
        }
        state.SetIterationTime(t.nsecsElapsed() / 1e9);
        state.counters["ms"] = t.nsecsElapsed() / 1e6;
        work.reset();
    }
    if (placed < kInvoiceLines)
        state.SkipWithError(QStringLiteral("lines were not placed: %1").arg(placed).toStdString().c_str());
    state.counters["placed"] = placed;
}
BENCHMARK(BM_1000LineVendorInvoiceMatched)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(BenchIterations(3));

}   // namespace

BENCHMARK_MAIN();
