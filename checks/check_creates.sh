#!/usr/bin/env bash
# Checks that every table and view of the demo database is made in one place: a name (compared without regard to
# case, "dbo." and brackets dropped) with a CREATE TABLE or CREATE VIEW, with or without IF NOT EXISTS, in the *.sql
# of two server folders (a package's <package>/server or <package>/<part>/server, the server's own appserver/sql),
# or twice in one, is reported with both places. Files under a tests/ folder (the fixtures of tests, which may make
# a table still to come) are not read, nor the check's own fixtures, build folders and .git. Comments (-- and /* */)
# and quoted texts are skipped.
#
# Usage: check_creates.sh <source-root>
# Every name made twice is printed on a line of its own; the exit status is the number of such names (at most 100).
set -uo pipefail
root=$1
cd "$root" || exit 100

files=()
while IFS= read -r -d '' f; do
  case "/$f" in
    */tests/* | /checks/* | /build* | /.git/*) continue ;;
  esac
  case "$f" in
    appserver/sql/*.sql | */server/*.sql) files+=("$f") ;;
  esac
done < <(find . -path ./.git -prune -o -type f -name '*.sql' -print0 | sed -z 's|^\./||' | sort -z)

[ ${#files[@]} -eq 0 ] && exit 0

out=$(perl -e '
  my %first; my $count = 0;
  for my $f (@ARGV) {
    open(my $h, "<", $f) or next;
    local $/; my $t = <$h>; close $h;
    # Comments and quoted texts out, keeping the line breaks so that the lines stay countable.
    $t =~ s{(--[^\n]*)|(/\*.*?\*/)|(\x27(?:[^\x27]|\x27\x27)*\x27)}{ my $m = $&; $m =~ s/[^\n]//g; $m }gse;
    while ($t =~ /\bCREATE\s+(?:TEMP(?:ORARY)?\s+)?(TABLE|VIEW)\s+(?:IF\s+NOT\s+EXISTS\s+)?((?:\[?dbo\]?\.)?\[?[A-Za-z_][A-Za-z0-9_]*\]?)/gi) {
      my ($kind, $name) = (uc $1, $2);
      my $line = 1 + (() = substr($t, 0, $-[0]) =~ /\n/g);
      $name =~ s/^\[?dbo\]?\.//i; $name =~ s/[\[\]]//g;
      my $key = lc $name;
      if (exists $first{$key}) {
        print "create check: $name is made twice: $first{$key} and $f:$line\n";
        $count++;
      } else {
        $first{$key} = "$f:$line";
      }
    }
  }
' "${files[@]}")
[ -n "$out" ] && printf '%s\n' "$out"
n=$(grep -c . <<< "$out")
[ "$n" -gt 100 ] && n=100
exit "$n"
