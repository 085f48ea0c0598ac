#!/usr/bin/env bash
# Builds the screen-model, date-time picker, dataset and remote-call tests with AddressSanitizer and UBSan in a
# build folder of their own and runs them.
# Usage: platform/ui/tests/asan.sh [build-dir]   (default: build-ui-asan beside the source tree's build folders)
set -euo pipefail
SRC="$(cd "$(dirname "$0")/../../.." && pwd)"
BUILD=${1:-"$SRC/build-ui-asan"}
export CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
cmake -S "$SRC" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCORVAN_ASAN=ON >/dev/null
cmake --build "$BUILD" --target corvan_ui_tests Datumpick_tests corvan_data_tests corvan_net_tests --parallel "${CORVAN_JOBS:-4}"
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
QT_QPA_PLATFORM=offscreen "$BUILD/bin/corvan_ui_tests"
QT_QPA_PLATFORM=offscreen "$BUILD/bin/Datumpick_tests"
QT_QPA_PLATFORM=offscreen "$BUILD/bin/corvan_data_tests"
QT_QPA_PLATFORM=offscreen "$BUILD/bin/corvan_net_tests"
