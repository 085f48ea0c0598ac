#!/usr/bin/env bash
# A walk through the running client on a virtual display with a window manager (Xvfb and openbox): the stand-in
# server of scripts/run.sh, the client logged in by its command line and driven by clicks through the window
# system: two screens opened from the navigation tree, a list's card opened by a double click, switched by their
# tabs, a tool-bar command, closed by their close buttons; eight pictures of the steps go to <build-dir>/walk.
# Fails when the client reports a fault, does not end in time or leaves fewer pictures.
# Usage: scripts/walk.sh [build-dir]
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD=${1:-build}
OUT="$(pwd)/$BUILD/walk"
rm -rf "$OUT"
mkdir -p "$OUT"
run_home=$(mktemp -d)
trap 'rm -rf "$run_home"' EXIT
status=0
# scripts/run.sh builds, starts (or reuses) the server and starts the client; the client walks and ends.
HOME="$run_home" XDG_CONFIG_HOME="$run_home/.config" CORVAN_PORT=${CORVAN_PORT:-20391} CORVAN_WALK_DIR="$OUT" \
  timeout 300 xvfb-run -a -s "-screen 0 1600x1000x24" bash -c '
    openbox >/dev/null 2>&1 &
    wm=$!
    sleep 0.5
    status=0
    timeout 50 bash scripts/run.sh "$0" -u SYSADMIN -p admin -c 1 -b 1 -l BUL || status=$?
    kill "$wm" 2>/dev/null || true
    exit "$status"' "$BUILD" || status=$?
pid=$(sed -n 's/^pid=//p' "$BUILD/run/appserver.state" 2>/dev/null || true)
[ -n "$pid" ] && kill "$pid" 2>/dev/null || true
shots=$(find "$OUT" -name 'walk-*.png' | wc -l)
echo "walk: status $status, $shots picture(s) in $OUT"
[ "$status" -eq 0 ] && [ "$shots" -ge 8 ] || { echo "walk: the client's walk failed" >&2; exit 1; }
