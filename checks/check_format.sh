#!/usr/bin/env bash
# Checks that every tracked C++ source of the tree is formatted as .clang-format says (clang-format 14 of Debian).
# Prints the places that differ; the exit status is non-zero when any file differs.
# Usage: check_format.sh <source-root>
set -uo pipefail
cd "$1" || exit 2
command -v clang-format >/dev/null || { echo "format check: clang-format is not installed"; exit 2; }
# The tracked files of a checkout; outside one, every source file of the tree but the build folders.
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  mapfile -t files < <(git ls-files -- '*.cpp' '*.h')
else
  mapfile -t files < <(find . \( -name 'build*' -prune \) -o \( -name '*.cpp' -o -name '*.h' \) -type f -print | sort)
fi
[ ${#files[@]} -gt 0 ] || { echo "format check: no sources found"; exit 2; }
if ! printf '%s\0' "${files[@]}" | xargs -0 -P "$(nproc)" -n 40 clang-format --dry-run --Werror; then
  echo "format check: the files above differ from .clang-format; run clang-format -i on them (or git clang-format)"
  exit 1
fi
echo "format check: ${#files[@]} files are formatted"
