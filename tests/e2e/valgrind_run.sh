#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# One whole run of the built program under valgrind's memcheck: no invalid
# access, no use of an undefined value, no leak. The run reads an example's
# data file, fits, lists, evaluates and writes a spool file.
set -euo pipefail
velto=$1
src=$2
command -v valgrind >/dev/null || { echo "valgrind is not installed"; exit 1; }
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
cp -r "$src/examples" "$tmp/"
cd "$tmp"
valgrind --quiet --error-exitcode=99 --leak-check=full \
  --show-leak-kinds=definite,indirect,possible \
  --errors-for-leak-kinds=definite,indirect,possible \
  "$velto" REPORT.LST < examples/fuel.answers > screen.txt 2> valgrind.txt || {
    status=$?; cat valgrind.txt; echo "exit status $status"; exit 1; }
grep -q 'Stop - Program terminated.' screen.txt
test -s REPORT.LST
echo "memcheck clean"
