#!/usr/bin/env bash
# Builds the RTF reader and writer fuzzer with clang and runs it for a bounded time.
# Usage: run_fuzz.sh <build-dir> [seconds]
# The environment variable CORVAN_FUZZ_SECONDS overrides the time: the test run gives a few seconds (CTest label
# "fuzz"), a long run is `CORVAN_FUZZ_SECONDS=600 ctest -L fuzz` in a build folder.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
build="$1"
seconds="${CORVAN_FUZZ_SECONDS:-${2:-20}}"
if ! command -v clang++ >/dev/null; then
  echo "clang++ not found: fuzzer skipped"
  exit 0
fi
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=Debug "${launcher[@]}" >/dev/null
if ! out=$(cmake --build "$build" --parallel 2 2>&1); then
  printf '%s\n' "$out" | grep -v '^\[' >&2
  echo "fuzzer build failed" >&2
  exit 1
fi
# The sample texts of the tests and the inputs of earlier findings (corpus/) start the corpus.
mkdir -p "$build/corpus"
cp "$here"/../tests/rtf/*.rtf "$here"/corpus/*.rtf "$build/corpus/"
ASAN_OPTIONS=detect_leaks=0 QT_QPA_PLATFORM=offscreen "$build/rtf_fuzz" -max_total_time="$seconds" -max_len=8192 \
  -rss_limit_mb=2048 -timeout=10 -print_final_stats=1 "$build/corpus"
