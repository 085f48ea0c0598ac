#!/usr/bin/env bash
# Builds and starts the client against the stand-in server and its demo database, on this machine:
#   1. installs the Debian packages that are missing (scripts/install-deps.sh);
#   2. builds the client, its packages and the server (target corvan_client) in <build-dir> (default: build);
#   3. uses the server already listening on port 2030 when this script started it from the current build and the
#      current demo data; otherwise stops the one it started before and starts a new one on a fresh demo
#      database (<build-dir>/run/corvan-demo.db; its log is <build-dir>/run/appserver.log);
#   4. writes the client's ini file pointing at that server when the user has none, and starts the client,
#      which shows the login dialog (demo login: company "Демо Трейд ООД", object "Централен офис София", user DEMO,
#      password demo).
# Usage: scripts/run.sh [build-dir] [client arguments...]
# Without a display it says so: run it under a virtual display with  xvfb-run -a bash scripts/run.sh
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$(pwd)
BUILD=${1:-build}
shift || true
PORT=${CORVAN_PORT:-2030}

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ "${QT_QPA_PLATFORM:-}" != "offscreen" ]; then
  echo "There is no display to show the client on (neither DISPLAY nor WAYLAND_DISPLAY is set)." >&2
  echo "Run it under a virtual display:  xvfb-run -a bash scripts/run.sh" >&2
  exit 1
fi

bash scripts/install-deps.sh
export CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$BUILD" --target corvan_client --parallel "$(nproc)"

RUN="$BUILD/run"
mkdir -p "$RUN"
SERVER="$ROOT/$BUILD/bin/appserver"
STATE="$RUN/appserver.state"
# What the running server must match: its program and the demo data it was created from.
server_hash=$(sha256sum "$SERVER" | cut -d' ' -f1)
data_hash=$(cat appserver/sql/*.sql $(find . -path ./build\* -prune -o -path '*/server/*' -type f -print | sort) \
  2>/dev/null | sha256sum | cut -d' ' -f1)

port_open() { (exec 3<>"/dev/tcp/127.0.0.1/$PORT") 2>/dev/null; }
pid_alive() { [ -n "$1" ] && kill -0 "$1" 2>/dev/null; }
# The pid of the server this script started, when it still runs that program.
our_pid() {
  [ -f "$STATE" ] || return 0
  local pid exe
  pid=$(sed -n 's/^pid=//p' "$STATE")
  pid_alive "$pid" || return 0
  exe=$(readlink "/proc/$pid/exe" 2>/dev/null || true)
  [ "${exe% (deleted)}" = "$SERVER" ] && echo "$pid"
  return 0
}

pid=$(our_pid)
reuse=no
if [ -n "$pid" ] && port_open && grep -qx "server=$server_hash" "$STATE" && grep -qx "data=$data_hash" "$STATE"; then
  reuse=yes
  echo "Using the stand-in server already running (pid $pid, port $PORT)."
fi
if [ "$reuse" = no ]; then
  if [ -n "$pid" ]; then
    echo "The running stand-in server (pid $pid) is of an older build or demo data: restarting it."
    kill "$pid" 2>/dev/null || true
    for _ in $(seq 50); do pid_alive "$pid" || break; sleep 0.1; done
  fi
  if port_open; then
    echo "Port $PORT is taken by a program this script did not start; stop it or set CORVAN_PORT." >&2
    exit 1
  fi
  rm -f "$RUN/corvan-demo.db" "$RUN/corvan-demo.db-wal" "$RUN/corvan-demo.db-shm"
  setsid "$SERVER" --db "$RUN/corvan-demo.db" --port "$PORT" --log "$RUN/appserver.log" --errors-only \
    </dev/null >"$RUN/appserver.out" 2>&1 &
  pid=$!
  printf 'pid=%s\nserver=%s\ndata=%s\n' "$pid" "$server_hash" "$data_hash" >"$STATE"
  for _ in $(seq 300); do port_open && break; pid_alive "$pid" || break; sleep 0.1; done
  if ! port_open; then
    echo "The stand-in server did not start; its output:" >&2
    cat "$RUN/appserver.out" >&2
    exit 1
  fi
  echo "Started the stand-in server (pid $pid, port $PORT) on a fresh demo database."
fi

# The vendors' own service the demo's partner row of K-0002 names (127.0.0.1:8078): the stand-in of the tests, its
# invoices of the month and their lines, started once when python3 has what it needs; it stays like the server.
VENDOR_PORT=8078
if ! (exec 3<>"/dev/tcp/127.0.0.1/$VENDOR_PORT") 2>/dev/null; then
  if /usr/bin/python3 -c 'import spyne, lxml' 2>/dev/null; then
    setsid /usr/bin/python3 base/exchange/tests/b2b_standin.py corvan "$VENDOR_PORT" \
      < <(tail -f /dev/null) >"$RUN/vendor.out" 2>&1 &
    echo "Started the vendors' service stand-in on port $VENDOR_PORT."
  else
    echo "Note: python3 lacks spyne or lxml: the vendors' documents of the demo have no service to ask." >&2
  fi
fi

# The client's ini file: the one in the user's documents folder, made when missing.
# The documents folder as the client finds it: XDG_DOCUMENTS_DIR of user-dirs.dirs, else ~/Documents.
DOCS=
DIRS="${XDG_CONFIG_HOME:-$HOME/.config}/user-dirs.dirs"
if [ -f "$DIRS" ]; then
  DOCS=$(sed -n 's/^XDG_DOCUMENTS_DIR="\(.*\)"$/\1/p' "$DIRS" | head -1)
  DOCS=${DOCS//\$HOME/$HOME}
fi
[ -n "$DOCS" ] && [ "$DOCS" != "$HOME" ] && [ "$DOCS" != "$HOME/" ] || DOCS="$HOME/Documents"
INI="$DOCS/Corvan/CorvanClient.ini"
if [ ! -f "$INI" ]; then
  mkdir -p "$(dirname "$INI")"
  printf '[Server]\nServerAddress=127.0.0.1\nServerPort=%s\n' "$PORT" >"$INI"
  chmod 600 "$INI"
  echo "Wrote $INI for the server on port $PORT."
elif ! grep -q "^ServerPort=$PORT" "$INI"; then
  echo "Note: $INI names another server; the client connects there." >&2
fi

# The texts shown before the login in another language (the build puts them there too).
install -m 644 base/connection/CorvanLang.res "$BUILD/bin/CorvanLang.res"
echo "Demo login: company \"Демо Трейд ООД\", object \"Централен офис София\", user DEMO, password demo."
exec "$BUILD/bin/CorvanClient" "$@"
