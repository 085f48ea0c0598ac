// The sizes of a benchmark: the full ones of a measurement, or tiny ones for the smoke run CI makes of every
// benchmark (CORVAN_BENCH_SMOKE set, bench/smoke.sh): each benchmark once, on little data, to show that it still
// runs to its first figure.
#pragma once

#include <cstdlib>

inline bool BenchSmokeRun()
{
    static const bool smoke = std::getenv("CORVAN_BENCH_SMOKE") != nullptr;
    return smoke;
}

// A count of data (rows, documents, lines, bytes): full in a measurement, smoke in the smoke run.
inline int BenchSize(int full, int smoke)
{
    return BenchSmokeRun() ? smoke : full;
}

// A benchmark's fixed iteration count: one in the smoke run.
inline int BenchIterations(int full)
{
    return BenchSmokeRun() ? 1 : full;
}

// A benchmark's minimum time in seconds: next to none in the smoke run (one iteration; Google Benchmark wants
// more than zero).
inline double BenchMinTime(double full)
{
    return BenchSmokeRun() ? 1e-6 : full;
}
