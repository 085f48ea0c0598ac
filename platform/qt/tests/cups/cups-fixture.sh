#!/usr/bin/env bash
# The print queue of the printing tests: a CUPS scheduler of its own (configuration, spool and socket in a scratch
# folder, so the system's scheduler and queues are never touched) with the queue CorvanPDF on the cups-pdf backend.
#
# Usage: cups-fixture.sh start|stop <scratch-folder>
#   start: starts the scheduler unless the one started before in that folder still runs, adds the queue and
#          writes <folder>/server (the socket the clients reach it at, for CUPS_SERVER). A folder without
#          <folder>/server afterwards means that the scheduler could not be started (the tests then skip).
#   stop:  removes the queue and stops the scheduler this script started there (by its recorded process id).
set -u
cmd=${1:?start or stop}
dir=${2:?scratch folder}
sock=$dir/cups.sock
pidfile=$dir/cupsd.pid
ppd=/usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd

running() {
  [ -f "$pidfile" ] && kill -0 "$(cat "$pidfile")" 2>/dev/null
}

case "$cmd" in
start)
  mkdir -p "$dir"
  rm -f "$dir/server"
  if ! command -v cupsd >/dev/null || ! command -v lpadmin >/dev/null; then
    echo "cups-fixture: cupsd or lpadmin is not installed (scripts/install-deps.sh)" >&2
    exit 0
  fi
  if ! running; then
    rm -rf "$dir/etc" "$dir/spool" "$dir/state" "$dir/cache" "$dir/log" "$dir/tmp"
    mkdir -p "$dir/etc/ppd" "$dir/spool/tmp" "$dir/state/certs" "$dir/cache" "$dir/log"
    chmod 0755 "$dir" "$dir/etc" "$dir/etc/ppd" "$dir/state" "$dir/cache" "$dir/log"
    chmod 0710 "$dir/spool"
    chmod 1777 "$dir/spool/tmp"
    cat >"$dir/etc/cupsd.conf" <<CONF
LogLevel warn
Listen $sock
Browsing No
WebInterface No
DefaultAuthType None
<Location />
  Order allow,deny
  Allow all
</Location>
<Location /admin>
  Order allow,deny
  Allow all
</Location>
<Policy default>
  <Limit All>
    Order deny,allow
  </Limit>
</Policy>
CONF
    cat >"$dir/etc/cups-files.conf" <<CONF
ServerRoot $dir/etc
RequestRoot $dir/spool
TempDir $dir/spool/tmp
StateDir $dir/state
CacheDir $dir/cache
ErrorLog $dir/log/error_log
AccessLog $dir/log/access_log
PageLog $dir/log/page_log
ServerBin /usr/lib/cups
DataDir /usr/share/cups
FileDevice No
SystemGroup root
CONF
    cupsd -f -c "$dir/etc/cupsd.conf" -s "$dir/etc/cups-files.conf" >"$dir/log/cupsd.out" 2>&1 </dev/null &
    echo $! >"$pidfile"
    for _ in $(seq 1 100); do
      [ -S "$sock" ] && break
      running || break
      sleep 0.1
    done
    if [ ! -S "$sock" ]; then
      echo "cups-fixture: the scheduler did not start:" >&2
      cat "$dir/log/cupsd.out" "$dir/log/error_log" 2>/dev/null >&2
      running && kill "$(cat "$pidfile")"
      rm -f "$pidfile"
      exit 0
    fi
  fi
  # The PDF a job sends goes to PostScript for cups-pdf; pdftocairo keeps the characters of the fonts there, where
  # the default route (ghostscript's ps2write) draws every glyph as a picture and the text could not be read back.
  if ! CUPS_SERVER=$sock lpadmin -p CorvanPDF -E -v cups-pdf:/ -P "$ppd" -o pdftops-renderer-default=pdftocairo; then
    echo "cups-fixture: the queue CorvanPDF could not be added" >&2
    exit 0
  fi
  # A queue that refuses every job, as a queue an administrator has stopped taking jobs.
  if ! CUPS_SERVER=$sock lpadmin -p CorvanRefuse -v cups-pdf:/ -P "$ppd" ||
     ! CUPS_SERVER=$sock cupsreject -r "stopped for the tests" CorvanRefuse; then
    echo "cups-fixture: the queue CorvanRefuse could not be added" >&2
    exit 0
  fi
  echo "$sock" >"$dir/server"
  ;;
stop)
  if running; then
    CUPS_SERVER=$sock lpadmin -x CorvanPDF 2>/dev/null
    CUPS_SERVER=$sock lpadmin -x CorvanRefuse 2>/dev/null
    pid=$(cat "$pidfile")
    kill "$pid"
    for _ in $(seq 1 50); do
      kill -0 "$pid" 2>/dev/null || break
      sleep 0.1
    done
  fi
  rm -f "$pidfile" "$dir/server"
  ;;
*)
  echo "usage: $0 start|stop <scratch-folder>" >&2
  exit 2
  ;;
esac
exit 0
