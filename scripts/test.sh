#!/usr/bin/env bash
# Installs what is missing, configures, builds and runs every test. Usage: scripts/test.sh [build-dir]
# The tests labelled "asan" (run-time library, datasets, remote calls, screen model, date-time picker, the base
# package's parts) run a second time under AddressSanitizer/UBSan in <build-dir>-asan (platform/ui/tests/asan.sh),
# and the screen self-test there over the screens of the packages that tree builds.
# The decoder fuzzer runs a few seconds (label "fuzz"; CORVAN_FUZZ_SECONDS=600 for a long run). The benchmarks are
# built too and each runs once on tiny data (label "bench", bench/smoke.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
BUILD=${1:-build}
export CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
export CCACHE_MAXSIZE=${CCACHE_MAXSIZE:-5G}
# Paths relative to the checkout, so clones in other folders share the cache.
export CCACHE_BASEDIR=$PWD CCACHE_NOHASHDIR=1
JOBS=$(nproc)
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCORVAN_BENCH=ON >/dev/null
cmake --build "$BUILD" --parallel "$JOBS"
mkdir -p "$BUILD/testtmp"

# Both runs go to the end, so one failing run does not hide the other's results. They run one after the other:
# side by side, twice as many programs as cores, each with its server, starve one another's servers.
asan_status=0
ASAN_BUILD=$(realpath -m "$BUILD-asan")
CORVAN_JOBS=$JOBS bash platform/ui/tests/asan.sh "$ASAN_BUILD" || asan_status=$?

cd "$BUILD"
status=0
QT_QPA_PLATFORM=offscreen ctest -LE xvfb --output-on-failure --parallel "$JOBS" --timeout 300 || status=$?
# The real-window runs (label "xvfb") go last, on their own: a window manager on a machine busy with many other
# test programs settles slower than the user's desktop the cases describe, which tells nothing of the client. Each
# program has a display and window manager of its own, so a third of the cores run them side by side; a program of
# many cases has 600 s (each case is stopped after 120 s by the kit's watchdog).
XVFB_JOBS=$(( JOBS / 3 > 2 ? JOBS / 3 : 2 ))
QT_QPA_PLATFORM=offscreen ctest -L xvfb --output-on-failure --parallel "$XVFB_JOBS" --timeout 300 || status=$?
if [ "$asan_status" -ne 0 ]; then
  echo "The AddressSanitizer run in $BUILD-asan failed (its output is above). Its failed tests:" >&2
  cat "$ASAN_BUILD/Testing/Temporary/LastTestsFailed.log" >&2 2>/dev/null || true
  status=1
fi
exit "$status"
