#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Whole-process speed and peak memory of velto-fit, run on demand (not by
# the test command): the automatic selection by the interactive program's
# forward rules on 8 independent columns at 100,000 and 1,000,000 points,
# in both precisions, against the same forward selection written with
# numpy (forward_numpy.py) at 100,000 points.
#
# usage: bench/velto_fit_speed.sh [VELTO_FIT] [THREADS]
#   VELTO_FIT defaults to build/release/velto-fit; THREADS to the machine's
#   cores (velto-fit's default). Data files are made once in
#   ${TMPDIR:-/tmp}/velto-fit-speed by fit_data.py.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
fit=${1:-$here/../build/release/velto-fit}
threads=${2:-0}
python=/usr/bin/python3   # the system's, with numpy
dir=${TMPDIR:-/tmp}/velto-fit-speed
mkdir -p "$dir"
for n in 100000 1000000; do
  [ -s "$dir/d$n.txt" ] || "$python" "$here/fit_data.py" "$n" > "$dir/d$n.txt"
done
thread_opt=()
[ "$threads" != 0 ] && thread_opt=(--threads="$threads")

# Seconds and peak resident memory (MB) of one command.
measure() {
  /usr/bin/time -f "%e %M" -o "$dir/time" "$@" > /dev/null
  read -r secs kb < "$dir/time"
  echo "$secs $((kb / 1024))"
}

printf '%-44s %10s %10s\n' "run" "seconds" "peak MB"
read -r np_s np_mb < <(measure "$python" "$here/forward_numpy.py" "$dir/d100000.txt")
printf '%-44s %10s %10s\n' "numpy forward selection, 100,000 points" "$np_s" "$np_mb"
for n in 100000 1000000; do
  for p in single extended; do
    read -r s mb < <(measure "$fit" "${thread_opt[@]}" --precision=$p --select=velto "$dir/d$n.txt")
    label="velto-fit --select=velto --precision=$p, $n"
    if [ "$n" = 100000 ]; then
      ratio=$(awk -v a="$np_s" -v b="$s" 'BEGIN { printf "%.1f", a / b }')
      printf '%-44s %10s %10s   %sx faster than numpy\n' "$label" "$s" "$mb" "$ratio"
    else
      printf '%-44s %10s %10s\n' "$label" "$s" "$mb"
    fi
  done
done
