#!/usr/bin/env bash
# Checks the layer rules of the tree and the symbols its shared libraries export.
#
# Usage: check_layers.sh <source-root> <target-map> <library-dir>
#   <target-map>   one line per CMake target: name|type|source folder (relative)|direct link libraries (;-separated)
#   <library-dir>  the folder holding the built shared libraries (lib*.so)
#
# Rules (project headers are included by their path from the top of the tree, "platform/ui/Forms.h"):
#   1. QtWidgets, QtGui and QtPrintSupport are included only by the Qt renderer (platform/qt, its tests), the
#      report engine (platform/report, which paints with QtGui but never includes QtWidgets), the
#      Qt test fixtures of the test kit (testkit/Qt*) and renderer tests of packages (tests/Qt*Test.cpp, with their
#      headers tests/Qt*.h).
#   2. The client libraries (platform/, base/, controls/, shell/, the packages) neither include a header of the
#      stand-in server (appserver/...) nor link one of its targets. A package's server folders
#      (<package>/server, <package>/<part>/server) are not client code: they are built into the stand-in server.
#   3. The platform (platform/, its tests included) neither includes a header of a package nor links a package
#      target or library.
#   4. No strong symbol (nm types T, D, B, R) is exported by two of the shared libraries.
#   5. The type information of the classes other libraries derive from, catch, cast to or query is exported
#      (the platform's bases and exceptions, the base package's screens and interfaces).
#   6. A package's server code (its server folders, their tests included) includes nothing of the client: only the
#      server's routine registry and what it needs (appserver/db, appserver/dialect, platform/rtl), headers of its
#      own folder and of its own package's server folders and, in its tests, the test kit and the headers of the
#      packages' server tests.
#   7. A source of a tests folder that defines tests is named <Subject>Test.cpp and keeps what follows its includes
#      in namespace <Subject>TestUnit (test files are compiled together in batches).
# Every violation is printed on a line of its own; the exit status is the number of violations (at most 100).
set -uo pipefail
src=$1
map=$2
libdir=$3
violations=0
fail() {
  echo "layer check: $*"
  violations=$((violations + 1))
}

cd "$src" || exit 100

# Folders: the platform, the stand-in server, and the packages (base, controls/<part>, shell, and any other
# top-level folder the build adds as a package, one with a CMakeLists.txt or C++ sources that is not one of the
# tree's own tools).
tool_dirs=" platform appserver testkit checks bench cmake docs scripts .ci .git "
package_dirs=()
for d in */; do
  d=${d%/}
  case "$d" in build*) continue ;; esac
  [[ "$tool_dirs" == *" $d "* ]] && continue
  if [ "$d" = controls ]; then
    for p in "$d"/*/; do [ -d "$p" ] && package_dirs+=("${p%/}"); done
  elif [ "$d" = base ]; then
    package_dirs+=("$d")
  elif [ -f "$d/CMakeLists.txt" ] || compgen -G "$d/*.cpp" >/dev/null || compgen -G "$d/*/*.cpp" >/dev/null; then
    package_dirs+=("$d")
  fi
done
# Headers are included by their path from the top of the tree ("platform/ui/Forms.h"): the top folders of the
# packages.
package_tops=()
for p in "${package_dirs[@]}"; do
  t=${p%%/*}
  [[ " ${package_tops[*]} " == *" $t "* ]] || package_tops+=("$t")
done

sources() { # every C++ source under the given folders
  [ $# -eq 0 ] && return
  find "$@" \( -name '*.cpp' -o -name '*.h' \) -type f 2>/dev/null | sort
}
is_server_code() { # a file of a package's server folder: <package>/server/... or <package>/<part>/server/...
  local f=$1 p
  for p in "${package_dirs[@]}"; do
    [[ "$f" == "$p"/server/* || "$f" == "$p"/*/server/* ]] && return 0
  done
  return 1
}
client_dirs=(platform "${package_dirs[@]}")

# 1. Qt Widgets and Qt Gui stay in the renderer.
while IFS= read -r f; do
  case "$f" in
    platform/qt/*) continue ;;
    platform/report/*)
      grep -qE '^\s*#\s*include\s*[<"](QtWidgets|QtPrintSupport)(/|>)' "$f" &&
        fail "$f: the report engine includes QtWidgets or QtPrintSupport (printers are the Qt renderer's)"
      continue
      ;;
    testkit/*Qt*) continue ;;
    */tests/Qt*Test.cpp | */tests/*/Qt*Test.cpp | */tests/Qt*.h) continue ;;
  esac
  while IFS= read -r hit; do
    fail "$f:${hit%%:*}: includes ${hit#*:} outside the Qt renderer"
  done < <(grep -nE '^\s*#\s*include\s*[<"](QtWidgets|QtGui|QtPrintSupport)(/|>)' "$f" | sed -E 's/^([0-9]+):.*[<"]([^>"]+)[>"].*/\1:\2/')
done < <(sources "${client_dirs[@]}" testkit appserver)

# 2. The client libraries include nothing of the stand-in server.
while IFS= read -r f; do
  case "$f" in */tests/*) continue ;; esac
  is_server_code "$f" && continue
  while IFS= read -r hit; do
    fail "$f:${hit%%:*}: a client library includes the stand-in server's ${hit#*:}"
  done < <(grep -nE '^\s*#\s*include\s*"appserver/' "$f" | sed -E 's/^([0-9]+):.*"([^"]+)".*/\1:\2/')
done < <(sources "${client_dirs[@]}")

# 6. A package's server code includes only the server's routine registry and what it needs: besides the registry,
# the base package's server routines that every package's postings stand on (base/server/PostingKit.h).
while IFS= read -r f; do
  is_server_code "$f" || continue
  while IFS= read -r hit; do
    h=${hit#*:}
    case "$h" in
      appserver/db/* | appserver/dialect/* | platform/rtl/* | base/server/*.h) continue ;;
      */*) ;;
      *) continue ;;   # a header of its own folder
    esac
    [[ "$f" == */server/tests/* && ( "$h" == testkit/* || "$h" == */server/tests/* ) ]] && continue
    # the server headers of its own package (one part's routines another part of the package calls)
    [[ "${h%%/*}" == "${f%%/*}" && "$h" == */server/*.h ]] && continue
    fail "$f:${hit%%:*}: a package's server code includes $h, which is not of the server's routine registry"
  done < <(grep -nE '^\s*#\s*include\s*"' "$f" | sed -E 's/^([0-9]+):.*"([^"]+)".*/\1:\2/')
done < <(sources "${package_dirs[@]}")

# 3. The platform includes nothing of a package.
if [ ${#package_tops[@]} -gt 0 ]; then
  pattern="^\s*#\s*include\s*\"($(IFS='|'; echo "${package_tops[*]}"))/"
  while IFS= read -r f; do
    while IFS= read -r hit; do
      fail "$f:${hit%%:*}: the platform includes the package header ${hit#*:}"
    done < <(grep -nE "$pattern" "$f" | sed -E 's/^([0-9]+):.*"([^"]+)".*/\1:\2/')
  done < <(sources platform)
fi

# 7. A source of a tests folder that defines tests is named <Subject>Test.cpp, its body in <Subject>TestUnit.
while IFS= read -r f; do
  case "$f" in checks/fixtures/*) continue ;; */tests/*.cpp) ;; *) continue ;; esac
  grep -qE '^\s*(TEST|TEST_F|TEST_P|TYPED_TEST)\(' "$f" || continue
  if [[ "$f" != *Test.cpp ]]; then
    fail "$f: defines tests but is not named <Subject>Test.cpp"
  else
    stem=$(basename "$f" .cpp)
    grep -qE "^namespace ${stem}Unit \{" "$f" || fail "$f: its tests are not in namespace ${stem}Unit"
  fi
done < <(sources "${client_dirs[@]}" appserver testkit checks)

# Link lines: every target with its folder and direct link libraries; the rules follow links transitively.
declare -A t_dir t_libs t_type
while IFS='|' read -r name type dir libs; do
  [ -z "$name" ] && continue
  t_type[$name]=$type
  t_dir[$name]=$dir
  t_libs[$name]=$libs
done < "$map"
in_dirs() { # folder, then candidate folders: is the folder one of them or inside one?
  local d=$1; shift
  for c in "$@"; do
    [ "$d" = "$c" ] || [[ "$d" == "$c"/* ]] && return 0
  done
  return 1
}
closure() { # every target a target links, directly or not
  local -A seen=()
  local stack=("$1") t l
  while [ ${#stack[@]} -gt 0 ]; do
    t=${stack[-1]}
    unset 'stack[-1]'
    IFS=';' read -ra ls <<< "${t_libs[$t]:-}"
    for l in "${ls[@]}"; do
      [ -n "${t_type[$l]:-}" ] || continue
      [ -n "${seen[$l]:-}" ] && continue
      seen[$l]=1
      stack+=("$l")
    done
  done
  printf '%s\n' "${!seen[@]}"
}
for t in "${!t_dir[@]}"; do
  dir=${t_dir[$t]}
  type=${t_type[$t]}
  if in_dirs "$dir" platform; then
    while IFS= read -r l; do
      [ -n "$l" ] || continue
      if in_dirs "${t_dir[$l]}" "${package_dirs[@]}"; then
        fail "target $t (platform) links the package target $l"
      fi
    done < <(closure "$t")
  fi
  # Client libraries (not their test programs) link nothing of the stand-in server.
  if in_dirs "$dir" "${client_dirs[@]}" && [ "$type" != EXECUTABLE ] && [[ "$t" != *_tests ]]; then
    while IFS= read -r l; do
      [ -n "$l" ] || continue
      if in_dirs "${t_dir[$l]}" appserver; then
        fail "target $t (client library) links the stand-in server's target $l"
      fi
    done < <(closure "$t")
  fi
done

# The built platform libraries need no package library.
package_libs=()
for t in "${!t_dir[@]}"; do
  if [ "${t_type[$t]}" = SHARED_LIBRARY ] || [ "${t_type[$t]}" = MODULE_LIBRARY ]; then
    in_dirs "${t_dir[$t]}" "${package_dirs[@]}" && package_libs+=("$t")
  fi
done
for so in "$libdir"/libcorvan_*.so; do
  [ -e "$so" ] || continue
  while IFS= read -r needed; do
    for p in "${package_libs[@]}"; do
      [ "$needed" = "lib$p.so" ] && fail "$(basename "$so") (platform) needs the package library $needed"
    done
  done < <(readelf -d "$so" | sed -nE 's/.*\(NEEDED\).*\[(.*)\]/\1/p')
done

# 4. No strong symbol is exported by two shared libraries.
libs=("$libdir"/lib*.so)
if [ -e "${libs[0]}" ]; then
  while IFS= read -r line; do
    fail "$line"
  done < <(for so in "${libs[@]}"; do
             nm -D --defined-only "$so" | awk -v lib="$(basename "$so")" '$2 ~ /^[TDBR]$/ { print $3, lib }'
           done | awk '{ libs[$1] = libs[$1] " " $2; n[$1]++ }
                       END { for (s in n) if (n[s] > 1) print "symbol " s " is exported by" libs[s] }' | c++filt | sort)
fi

# 5. Type information of the base classes is exported, so dynamic_cast and catch work across libraries.
need_typeinfo() { # library, then classes
  local so=$libdir/$1; shift
  [ -e "$so" ] || return 0
  local have
  have=$(nm -DC --defined-only "$so" | sed -nE 's/^[0-9a-f]+ [A-Za-z] typeinfo for ([A-Za-z_0-9]+)$/\1/p')
  for c in "$@"; do
    grep -qx "$c" <<< "$have" || fail "$(basename "$so") does not export the type information of $c"
  done
}
need_typeinfo libcorvan_rtl.so Exception EConvertError EAbort TObject TComponent TStrings TStringList
need_typeinfo libcorvan_data.so EDatabaseError TField TDataSet TClientDataSet TDataSource
need_typeinfo libcorvan_ui.so TControl TWinControl TCustomForm TApplication
need_typeinfo libcorvan_net.so ENetError EServerError
# The base screens the packages derive from, and the interfaces the shell and the packages cast to or query
# (Supports<I...>, dynamic_cast<I...>) across the library's border.
need_typeinfo libStemwerk.so TfBase TfBaseEdit TfBaseCommon TfBaseDialog TScreenDeclared IInterface IBaseIntf \
  IBaseCommonIntf IMainFormIntf ISplashIntf IUsingSelectorIntf ITableFilterIntf IFieldFilterIntf IProcessRecordIntf \
  IBarcodeIntf

[ "$violations" -gt 100 ] && violations=100
[ "$violations" -eq 0 ] && echo "layer check: layers, links and exported symbols are in order"
exit "$violations"
