#!/usr/bin/env bash
# Builds the test executables labelled "asan" (the target corvan_asan_tests) with AddressSanitizer and UBSan in a
# build folder of their own and runs their tests (ctest -L asan). A test executable joins the run with
# TEST_LABELS asan in its corvan_library() line. Then the screen self-test (scripts/selftest.sh) runs the client and
# the server program of this tree over the screens of the packages built here (the base package and those its tests
# need): every screen of the menu they register opened and its commands run, under the sanitizers.
# Usage: platform/ui/tests/asan.sh [build-dir]   (default: build-asan beside the source tree's build folders)
set -euo pipefail
SRC="$(cd "$(dirname "$0")/../../.." && pwd)"
BUILD=${1:-"$SRC/build-asan"}
JOBS=${CORVAN_JOBS:-4}
export CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
cmake -S "$SRC" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCORVAN_ASAN=ON >/dev/null
cmake --build "$BUILD" --target corvan_asan_tests CorvanClient appserver --parallel "$JOBS"
mkdir -p "$BUILD/testtmp"
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$SRC/platform/ui/tests/lsan.supp}
cd "$BUILD"
status=0
QT_QPA_PLATFORM=offscreen ctest -L asan --output-on-failure --parallel "$JOBS" --timeout 300 || status=$?
CORVAN_SELFTEST_LOADED=1 bash "$SRC/scripts/selftest.sh" "$BUILD" >selftest.log 2>&1 || { status=1; echo "The self-test under the sanitizers failed:" >&2; tail -n 80 selftest.log >&2; }
grep -E "^(screens opened|commands run):" selftest.log || true
exit "$status"
