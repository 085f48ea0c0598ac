#!/usr/bin/env bash
# The smoke run of one benchmark program (CTest, label "bench"): every benchmark of it once on tiny data
# (CORVAN_BENCH_SMOKE, bench/BenchSize.h). Fails when the program ends with an error, when a benchmark stops with
# an error, or when no benchmark prints its figure. Usage: smoke.sh <benchmark program>
set -uo pipefail
out=$(CORVAN_BENCH_SMOKE=1 "$1" --benchmark_min_time=0 2>&1)
status=$?
printf '%s\n' "$out"
if [ "$status" -ne 0 ]; then
  echo "smoke run: $(basename "$1") ended with status $status"
  exit 1
fi
if grep -q "ERROR OCCURRED" <<<"$out"; then
  echo "smoke run: a benchmark of $(basename "$1") stopped before its figure"
  exit 1
fi
if ! grep -Eq '^BM_[^ ]* +[0-9.]+ (ns|us|ms|s) ' <<<"$out"; then
  echo "smoke run: $(basename "$1") printed no figure"
  exit 1
fi
