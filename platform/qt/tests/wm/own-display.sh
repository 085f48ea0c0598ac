#!/usr/bin/env bash
# A virtual display of one test program's own: `own-display.sh <dir> <pid>` starts Xvfb with openbox in <dir>
# (xvfb-fixture.sh; the display is then in <dir>/display) and leaves a watcher behind that stops both and removes
# <dir> once the process <pid> has ended, however it ended. Each real-window test program has its own display, so
# the programs run side by side.
set -euo pipefail
dir=${1:?state folder}
pid=${2:?process to outlive}
here=$(dirname "$(readlink -f "$0")")
bash "$here/xvfb-fixture.sh" start "$dir" >/dev/null
# The watcher holds none of the test's output streams, so the test's runner does not wait for it.
setsid bash -c '
    while kill -0 "$1" 2>/dev/null; do sleep 0.5; done
    bash "$2/xvfb-fixture.sh" stop "$3"
    rm -rf "$3"
' watcher "$pid" "$here" "$dir" </dev/null >/dev/null 2>&1 &
