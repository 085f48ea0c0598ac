#!/usr/bin/env bash
# Runs check_creates.sh on the fixture tree (fixtures/creates: two names made twice, a CREATE in a comment, in a
# quoted text and in a test's fixture that do not count) and on a copy of the source tree's server folders, before
# and after a CREATE of a shared ledger is planted in a package's folder. Usage: creates_selftest.sh <checks-folder>
# <source-root>
set -uo pipefail
here=$1
src=$2
failed=0
expect() {   # <what> <output> <status> <expected status> <expected lines...>
  local what=$1 out=$2 status=$3 want=$4
  shift 4
  for e in "$@"; do
    if ! grep -qxF "create check: $e" <<< "$out"; then
      echo "$what: not reported: $e"
      failed=1
    fi
  done
  if [ "$status" -ne "$want" ]; then
    echo "$what: expected status $want, the check gave $status:"
    printf '%s\n' "$out"
    failed=1
  fi
}

out=$(bash "$here/check_creates.sh" "$here/fixtures/creates")
expect "fixture tree" "$out" $? 2 \
  "dv_Ledger is made twice: alpha/server/tables.sql:7 and beta/part/server/views.sql:2" \
  "t_ledger is made twice: alpha/server/tables.sql:2 and beta/server/tables.sql:2"

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
(cd "$src" && find . -path ./.git -prune -o -path './build*' -prune -o -type f -name '*.sql' -path '*/server/*' -print0 \
   | xargs -0 cp --parents -t "$tmp")
(cd "$src" && cp --parents appserver/sql/*.sql "$tmp")
out=$(bash "$here/check_creates.sh" "$tmp")
expect "the tree's server folders" "$out" $? 0
printf '\nCREATE TABLE IF NOT EXISTS G_LEntry (Id INTEGER PRIMARY KEY);\n' >> "$tmp/sales/posting/server/tables.sql"
line=$(grep -c '' "$tmp/sales/posting/server/tables.sql")
first=$(grep -n 'CREATE TABLE G_LEntry' "$tmp/base/server/ledgers.sql" | cut -d: -f1)
out=$(bash "$here/check_creates.sh" "$tmp")
expect "a planted CREATE" "$out" $? 1 \
  "G_LEntry is made twice: base/server/ledgers.sql:$first and sales/posting/server/tables.sql:$line"

[ $failed -eq 0 ] && echo "the create check reports every name made twice, and only those"
exit $failed
