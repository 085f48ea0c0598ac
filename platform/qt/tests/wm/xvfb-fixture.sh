#!/usr/bin/env bash
# The virtual display of the window-manager tests: `start <dir>` starts Xvfb on a display number the server picks
# itself (-displayfd, so it never takes one in use) and openbox on it, and writes the display (<dir>/display) and
# both processes' ids; `stop <dir>` ends exactly those two processes.
set -euo pipefail
action=${1:?start or stop}
dir=${2:?state folder}
mkdir -p "$dir"

stop_pid() {
    local file=$1
    [[ -s $file ]] || return 0
    local pid
    pid=$(<"$file")
    if kill -0 "$pid" 2>/dev/null; then
        kill "$pid" 2>/dev/null || true
        for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
        kill -9 "$pid" 2>/dev/null || true
    fi
    rm -f "$file"
}

case $action in
start)
    stop_pid "$dir/openbox.pid"
    stop_pid "$dir/xvfb.pid"
    rm -f "$dir/display"
    # Three tries: a display number freed a moment ago (its server just stopped) can be given out while the old
    # server's socket is still going away, and then the window manager cannot connect.
    for attempt in 1 2 3; do
        rm -f "$dir/displayfd"
        exec 3> >(cat >"$dir/displayfd")
        Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp >"$dir/xvfb.log" 2>&1 &
        echo $! >"$dir/xvfb.pid"
        exec 3>&-
        for _ in $(seq 100); do
            [[ -s $dir/displayfd ]] && break
            sleep 0.1
        done
        number=$(head -n1 "$dir/displayfd" 2>/dev/null | tr -dc 0-9)
        if [[ -z $number ]]; then
            echo "Xvfb did not start (try $attempt):" >&2
            cat "$dir/xvfb.log" >&2 || true
            stop_pid "$dir/xvfb.pid"
            continue
        fi
        export DISPLAY=":$number"
        openbox --sm-disable >"$dir/openbox.log" 2>&1 &
        echo $! >"$dir/openbox.pid"
        # Openbox is the window manager once it has named itself on the root window.
        for _ in $(seq 100); do
            if xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; then
                echo "$DISPLAY" >"$dir/display"
                echo "virtual display $DISPLAY with openbox"
                exit 0
            fi
            kill -0 "$(<"$dir/openbox.pid")" 2>/dev/null || break
            sleep 0.1
        done
        echo "openbox did not start on $DISPLAY (try $attempt):" >&2
        cat "$dir/openbox.log" >&2 || true
        stop_pid "$dir/openbox.pid"
        stop_pid "$dir/xvfb.pid"
    done
    exit 1
    ;;
stop)
    stop_pid "$dir/openbox.pid"
    stop_pid "$dir/xvfb.pid"
    rm -f "$dir/display" "$dir/displayfd"
    ;;
*)
    echo "usage: $0 start|stop <dir>" >&2
    exit 2
    ;;
esac
