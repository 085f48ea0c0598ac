// The price and discount look-up of a 1,000-line sale document on the server: the routines srv_GetSaleLinePrice
// and srv_GetSaleLineDiscount (nomenclatures/prices/server) called for each line of a document of company 1's
// demo items, as the server's methods call them, on a database made with the demo data. Counter: the time of the
// 2,000 calls of one document (ms_per_document, server time only: no network, no client).
// Run: build with -DCORVAN_BENCH=ON, then bin/bench_items. Figures are in bench/README.md ("Items").
#include "BenchSize.h"
#include "appserver/db/Database.h"
#include "appserver/db/PackageData.h"

#include <QtCore/QElapsedTimer>
#include <benchmark/benchmark.h>

namespace {

QList<Variant> args(const Variant &request)
{
    return {Variant(QStringLiteral("1")), Variant(QStringLiteral("1")), Variant(QStringLiteral("DEMO")),
            Variant(QStringLiteral("B1")), request};
}

void BM_PriceAndDiscountOf1000Lines(benchmark::State &state)
{
    Database db;
    SetPackageServerDirs({});
    db.OpenMemory(QStringLiteral(CORVAN_SOURCE_DIR "/appserver/sql"));
    // The lines: the generated items in turn, for a customer with a price group and a discount group, in March.
    QList<Variant> prices, discounts;
    for (int i = 0; i < 1000; ++i) {
        const QString item = QStringLiteral("G-%1").arg(i % 900 + 1, 5, 10, QLatin1Char('0'));
        prices.append(Variant(TVariantArray{
            Variant(QStringLiteral("2")), Variant(item), Variant(QString::fromUtf8("бр.")), Variant(1 + i % 50),
            Variant(QStringLiteral("20240315")), Variant(0.0), Variant(QString::fromUtf8("ВЪТР")), Variant(QString()),
            Variant(0), Variant(1.0), Variant(1), Variant(QString()), Variant(QStringLiteral("1"))}));
        discounts.append(Variant(
            TVariantArray{Variant(QStringLiteral("2")), Variant(item), Variant(QString::fromUtf8("бр.")),
                          Variant(1 + i % 50), Variant(QString()), Variant(QStringLiteral("20240315")), Variant(0.0),
                          Variant(0), Variant(QString::fromUtf8("ВЪТР")), Variant(1), Variant(QStringLiteral("1"))}));
    }
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        for (int i = 0; i < 1000; ++i) {
            benchmark::DoNotOptimize(db.CallProcedure(QStringLiteral("srv_GetSaleLinePrice"), args(prices[i])));
            benchmark::DoNotOptimize(db.CallProcedure(QStringLiteral("srv_GetSaleLineDiscount"), args(discounts[i])));
        }
        state.SetIterationTime(t.nsecsElapsed() / 1e9);
        state.counters["ms_per_document"] = t.nsecsElapsed() / 1e6;
    }
}
BENCHMARK(BM_PriceAndDiscountOf1000Lines)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(BenchIterations(5));

}   // namespace

BENCHMARK_MAIN();
