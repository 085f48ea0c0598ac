#!/usr/bin/env bash
# Runs check_layers.sh on the fixture tree, which breaks every rule a known number of times, and checks that it
# reports each violation and nothing else. Usage: selftest.sh <checks-source-folder> <fixture-library-folder>
set -uo pipefail
here=$1
libs=$2
out=$(bash "$here/check_layers.sh" "$here/fixtures/tree" "$here/fixtures/targets.txt" "$libs")
status=$?
expected=(
  "platform/ui/Bad.cpp:5: includes QtWidgets/QWidget outside the Qt renderer"
  "platform/ui/Bad.cpp:2: the platform includes the package header controls/picker/Picker.h"
  "controls/picker/Picker.cpp:3: a client library includes the stand-in server's appserver/server/Session.h"
  "controls/picker/server/Routines.cpp:3: a package's server code includes controls/picker/Picker.h, which is not of the server's routine registry"
  "base/utils/tests/test_utils.cpp: defines tests but is not named <Subject>Test.cpp"
  "base/utils/tests/UtilsTest.cpp: its tests are not in namespace UtilsTestUnit"
  "target corvan_qt_glue (platform) links the package target Picker"
  "target corvan_ui_tests (platform) links the package target Picker"
  "target picker_core (client library) links the stand-in server's target appserver_core"
  "target stemwerk_glue (client library) links the stand-in server's target appserver_core"
  "libcorvan_fixture_a.so (platform) needs the package library libPicker.so"
  "symbol corvan_duplicate_symbol is exported by"
  "symbol corvan_duplicate_table is exported by"
  "symbol corvan_duplicate_counter is exported by"
)
failed=0
for e in "${expected[@]}"; do
  if ! grep -qF "layer check: $e" <<< "$out"; then
    echo "not reported: $e"
    failed=1
  fi
done
if [ "$status" -ne ${#expected[@]} ]; then
  echo "expected ${#expected[@]} violations, the check counted $status:"
  printf '%s\n' "$out"
  failed=1
fi
[ $failed -eq 0 ] && echo "the layer check reports each of the ${#expected[@]} violations of the fixture tree"
exit $failed
