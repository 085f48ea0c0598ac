// The reading of a warehouse check's allocation file (AllocationImport::Parse of the inventory package): 10,000
// tab-separated lines with a header, quoted columns and Cyrillic names, in UTF-8 (BM_Read10000LinesUtf8) and in
// Windows-1251 (BM_Read10000LinesCp1251, found not to be UTF-8 first). Counters: the lines read.
// Run: build with -DCORVAN_BENCH=ON, then bin/bench_allocation_import. Figures are in bench/README.md ("Transfers").
#include "BenchSize.h"
#include "inventory/warehousecheck/AllocationImport.h"

#include <benchmark/benchmark.h>

namespace {

const int kLines = BenchSize(10000, 50);

QString fileText()
{
    QString t = QStringLiteral("Артикул\tКоличество\tВид\tДокумент\tКонтрагент\tОбект\tКоментар\r\n");
    for (int i = 1; i <= kLines; ++i)
        t += QStringLiteral("G-%1\t%2.5\t%3\t\"ФП-%4\"\t\"Строймаркет \"\"Изток\"\" ООД\"\t1\tРафт А-%5\r\n")
                 .arg(i % 900 + 1, 5, 10, QLatin1Char('0'))
                 .arg(i % 40)
                 .arg(i % 6)
                 .arg(i)
                 .arg(i % 12);
    return t;
}

// Windows-1251 of a text of ASCII and the Cyrillic letters А..я.
QByteArray cp1251(const QString &t)
{
    QByteArray out;
    out.reserve(t.size());
    for (QChar c : t)
        out.append(c.unicode() >= 0x410 && c.unicode() <= 0x44F ? char(c.unicode() - 0x410 + 0xC0) : char(c.unicode()));
    return out;
}

void run(benchmark::State &state, const QByteArray &bytes)
{
    int read = 0;
    for (auto _ : state) {
        const AllocationImport::TResult r = AllocationImport::Parse(bytes);
        read = int(r.lines.size());
        if (r.failedLine >= 0) {
            state.SkipWithError(r.error.toStdString().c_str());
            break;
        }
    }
    if (read != kLines) state.SkipWithError("the file was not read whole");
    state.counters["lines"] = read;
}

void BM_Read10000LinesUtf8(benchmark::State &state)
{
    run(state, fileText().toUtf8());
}
BENCHMARK(BM_Read10000LinesUtf8)->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(10));

void BM_Read10000LinesCp1251(benchmark::State &state)
{
    run(state, cp1251(fileText()));
}
BENCHMARK(BM_Read10000LinesCp1251)->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(10));

}   // namespace

BENCHMARK_MAIN();
