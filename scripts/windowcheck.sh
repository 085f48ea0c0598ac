#!/usr/bin/env bash
# The window check: the screen self-test (scripts/selftest.sh) on a virtual display with a window manager (Xvfb
# and openbox), with CORVAN_WINDOW_CHECK=1. Every screen of the menu and its card, and the windows they show
# themselves, are looked at as a user sees them: a caption, tab, page, column header or label that is a
# component's name, a class name or a raw column name; a window or pop-up outside the work area of the screen; a
# column header wider than its column; a control overlapping another or cut off by its container's edge; a check
# box or a button (push or tool button) whose caption is cut off. The screens the command rows of those
# screens open are opened and looked at once each. Each finding is a line "window: FormID <id> <class> <control>:
# <what>" of the run's log (<build>/windowcheck-<size>.log), and fails the run.
# Usage: scripts/windowcheck.sh [build-dir]   (CORVAN_CHECK_SCREEN: the virtual screen, 1280x800 by default)
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD=${1:-build}
SIZE=${CORVAN_CHECK_SCREEN:-1280x800}
status=0
CORVAN_WINDOW_CHECK=1 CORVAN_SELFTEST_PLATFORM=xcb \
  timeout 900 xvfb-run -a -s "-screen 0 ${SIZE}x24 -nolisten tcp" bash -c '
    set -o pipefail
    openbox --sm-disable >/dev/null 2>&1 &
    wm=$!
    for _ in $(seq 100); do
      xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" && break
      sleep 0.1
    done
    status=0
    bash scripts/selftest.sh "$0" | tee "$0/windowcheck-$1.log" || status=$?
    kill "$wm" 2>/dev/null || true
    exit "$status"' "$BUILD" "$SIZE" || status=$?
# The screens the menu screens' commands open are looked at too: a run that reached none of them checked less
# than it says.
if [ "$status" -eq 0 ] && ! grep -q "^screens their commands open, looked at: [1-9]" "$BUILD/windowcheck-$SIZE.log"; then
  echo "windowcheck: no screen opened through a command row" >&2
  status=1
fi
[ "$status" -eq 0 ] || echo "windowcheck: findings or faults on a ${SIZE} screen (the lines above)" >&2
exit "$status"
