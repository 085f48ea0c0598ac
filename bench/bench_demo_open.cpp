// Opening the in-memory demo database twice in one process, as the tests do in each fixture: the first open runs
// the scripts (schema.sql, demo.sql, every package's server folder), the second copies the image the first kept
// (Database.cpp, the demo images).
//   BM_OpenDemoTwice: both opens, on a script folder new to the process (a copy of the server's scripts, made
//     outside the timing), so the first open builds.
//   BM_OpenDemoAgain/<copied>: one more open of a build the process has made; copied 1 the open as it is (a copy),
//     0 the same open with work limits set, which the images leave out (the build as it was before them).
// Run: build with -DCORVAN_BENCH=ON, then bin/bench_demo_open.
#include "BenchSize.h"

#include "appserver/db/Database.h"

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <benchmark/benchmark.h>

#include <memory>

namespace {

std::unique_ptr<QTemporaryDir> scriptFolder()
{
    auto dir = std::make_unique<QTemporaryDir>();
    for (const char *f : {"schema.sql", "demo.sql"})
        QFile::copy(Database::DefaultSqlDir() + QLatin1Char('/') + QLatin1String(f), dir->filePath(QLatin1String(f)));
    return dir;
}

void BM_OpenDemoTwice(benchmark::State &state)
{
    for (auto _ : state) {
        state.PauseTiming();
        const auto dir = scriptFolder();
        state.ResumeTiming();
        Database first, second;
        first.OpenMemory(dir->path());
        second.OpenMemory(dir->path());
        benchmark::DoNotOptimize(second.Handle());
    }
}
BENCHMARK(BM_OpenDemoTwice)->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(3));

void BM_OpenDemoAgain(benchmark::State &state)
{
    const auto dir = scriptFolder();
    {
        Database first;
        first.OpenMemory(dir->path());
    }
    SqlWorkLimits limits;
    if (state.range(0) == 0) limits.statementSeconds = 3600;
    for (auto _ : state) {
        Database again;
        again.SetWorkLimits(limits);
        again.OpenMemory(dir->path());
        benchmark::DoNotOptimize(again.Handle());
    }
}
BENCHMARK(BM_OpenDemoAgain)
    ->ArgName("copied")
    ->Arg(1)
    ->Arg(0)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(BenchIterations(5));

}   // namespace

BENCHMARK_MAIN();
