#!/usr/bin/env bash
# The screen self-test of the client, headless: a stand-in server on a free port over a fresh demo database, the
# client started offscreen with the administrator's command-line login and --selftest. It prints the screens
# opened, the catalogue rows with a menu node, the commands run and the time; the exit status is not 0 when a
# screen or a command of its menus and buttons logged a finding, a screen of the menu whose class is registered did
# not open, or no command was run (the command run is on unless CORVAN_SELFTEST_COMMANDS=0). The commands that
# write run against this fresh copy of the demo database.
# Usage: scripts/selftest.sh [build-dir]   (the build folder must hold CorvanClient and appserver)
# CORVAN_SELFTEST_PLATFORM names another Qt platform than offscreen (scripts/windowcheck.sh: xcb).
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD=$(cd "${1:-build}" && pwd)
WORK=$(mktemp -d "$BUILD/selftest.XXXXXX")
server_pid=
cleanup() {
  [ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null || true
  wait 2>/dev/null || true
  rm -rf "$WORK"
}
trap cleanup EXIT

"$BUILD/bin/appserver" --db "$WORK/demo.db" --port 0 --log "$WORK/appserver.log" --errors-only >"$WORK/server.out" 2>&1 &
server_pid=$!
port=
for _ in $(seq 300); do
  port=$(sed -n 's/^appserver listening on .*:\([0-9]*\)$/\1/p' "$WORK/server.out" | head -1)
  [ -n "$port" ] && break
  kill -0 "$server_pid" 2>/dev/null || break
  sleep 0.1
done
if [ -z "$port" ]; then
  echo "selftest: the stand-in server did not start:" >&2
  cat "$WORK/server.out" >&2
  exit 1
fi

mkdir -p "$WORK/home/Documents/Corvan"
printf '[Server]\nServerAddress=127.0.0.1\nServerPort=%s\n' "$port" >"$WORK/home/Documents/Corvan/CorvanClient.ini"
status=0
HOME="$WORK/home" XDG_CONFIG_HOME="$WORK/home/.config" QT_QPA_PLATFORM=${CORVAN_SELFTEST_PLATFORM:-offscreen} \
  timeout 600 "$BUILD/bin/CorvanClient" --selftest -u SYSADMIN -p admin -c 1 -b 1 -l BUL >"$WORK/client.out" 2>&1 ||
  status=$?
cat "$WORK/client.out"
if [ "$status" -eq 0 ] && [ "${CORVAN_SELFTEST_COMMANDS:-1}" != 0 ] && ! grep -q "^commands run: [1-9]" "$WORK/client.out"; then
  echo "selftest: no command of the screens was run" >&2
  status=1
fi
if [ "$status" -ne 0 ]; then
  echo "selftest: failed (exit status $status)" >&2
  [ -s "$WORK/appserver.log" ] && { echo "server errors:" >&2; cat "$WORK/appserver.log" >&2; }
fi
exit "$status"
