// The resident memory of this process in MiB (/proc/self/statm), for the benchmarks' memory counters.
#pragma once

#include <cstdio>
#include <unistd.h>

inline double ResidentMiB()
{
    long pages = 0, resident = 0;
    if (FILE *f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
        std::fclose(f);
    }
    return double(resident) * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}
