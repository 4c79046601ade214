#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# velto-fit against its peers on the same data, run on demand (never by the
# test command): one table of ratios, at one thread and at all, for every
# speed and memory target of the batch program.
#
#   reading     a CSV of 11 numeric columns: velto-fit's reading alone
#               (bench/read_speed, 9 columns kept, single and extended
#               precision) against data.table::fread with the same threads
#               and numpy.loadtxt (one thread)
#   fit         a fixed 10-term fit, the file's reading included, against
#               numpy.loadtxt + lstsq (fit_numpy.py)
#   forward     --select=velto in extended precision against the same
#               forward selection with numpy (forward_numpy.py)
#   cliff       the CPU time per point of that selection at the larger size
#               against the smaller
#   best        the default best-subset search against
#               leaps::regsubsets(method = "forward") on the same candidates
#               (candidates.py, leaps_forward.R): CPU time on one thread;
#               wall time with all cores against the targets of 5 s at
#               100,000 points and 30 s at 1,000,000
#   memory      peak resident memory of --terms and --auto reading a pipe,
#               and of the extended forward selection of a file
#
# usage: bench/compare.sh [--quick] [VELTO_FIT]
#   --quick: small sizes, about a minute in all. VELTO_FIT defaults to
#   build/release/velto-fit; READ_SPEED (the reading alone) to
#   build/bench/bench/read_speed (the bench preset). Every size may be set in the environment
#   (numbers such as 1e6 are fine); the defaults are the targets' sizes:
#     READ_N=1e7  FIT_NS="1e6 1e7"  FWD_NS="1e5 1e6"  CLIFF_NS="1e5 3e6"
#     BEST_CPU_NS="1e4 1e5"  BEST_WALL_NS="1e5 1e6"
#     PIPE_N=1e8 (--terms)  AUTO_N=1e8 (--auto)  SEL_N=1e7 (forward selection)
#   A size of 0 leaves that row out. REPEAT=k runs every command k times and
#   keeps the fastest (default 1). MEM_LIMIT_MB (default 3/4 of the memory)
#   bounds the address space of the memory rows, so that a run that would
#   not fit fails instead of pushing the machine into swap.
# Data are made once by fit_data.py in ${TMPDIR:-/tmp}/velto-bench (about a
# minute for each 10,000,000 rows; 3 GB for all the default sizes).
#
# Columns: the seconds of wall time and of CPU time (user + system) and the
# peak memory of each side. The ratio is velto-fit's time over the peer's,
# so below 1 is faster: at one thread of CPU time (which the machine's other
# load disturbs least), at all threads of wall time. The memory rows give
# wall seconds and peak MB against their targets.
# Peers: python3-numpy with libopenblas0-pthread (one BLAS thread:
# OPENBLAS_NUM_THREADS=1), r-base-core, r-cran-data.table, r-cran-leaps.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
quick=0
if [ "${1:-}" = --quick ]; then
  quick=1
  shift
fi
fit=${1:-$here/../build/release/velto-fit}
read_speed=${READ_SPEED:-$here/../build/bench/bench/read_speed}
python=/usr/bin/python3   # the system's, with numpy
dir=${TMPDIR:-/tmp}/velto-bench
mkdir -p "$dir"
# Each run's own scratch files (the times and outputs of its commands), so
# that two runs at once share only the data.
scratch=$(mktemp -d "$dir/run.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
cores=$(nproc)

if [ "$quick" = 1 ]; then
  : "${READ_N:=2e5}" "${FIT_NS:=1e5 2e5}" "${FWD_NS:=2e4 5e4}" "${CLIFF_NS:=2e4 1e5}"
  : "${BEST_CPU_NS:=2e3 5e3}" "${BEST_WALL_NS:=1e4 2e4}" "${PIPE_N:=1e6}" "${AUTO_N:=2e4}"
  : "${SEL_N:=2e5}" "${REPEAT:=1}"
fi
: "${READ_N:=1e7}" "${FIT_NS:=1e6 1e7}" "${FWD_NS:=1e5 1e6}" "${CLIFF_NS:=1e5 3e6}"
: "${BEST_CPU_NS:=1e4 1e5}" "${BEST_WALL_NS:=1e5 1e6}" "${PIPE_N:=1e8}" "${AUTO_N:=1e8}"
: "${SEL_N:=1e7}" "${REPEAT:=1}"
: "${MEM_LIMIT_MB:=$(awk '/MemTotal/ { print int($2 / 1024 * 3 / 4) }' /proc/meminfo)}"

int() { awk -v v="$1" 'BEGIN { printf "%d", v }'; }

# The data: a CSV of 11 columns (csv N) or a free-format table of 9 (txt N).
csv() {
  local n; n=$(int "$1")
  [ -s "$dir/c$n.csv" ] || { "$python" "$here/fit_data.py" "$n" --csv --extra=2 > "$dir/c$n.tmp" &&
    mv "$dir/c$n.tmp" "$dir/c$n.csv"; }
  echo "$dir/c$n.csv"
}
txt() {
  local n; n=$(int "$1")
  [ -s "$dir/d$n.txt" ] || { "$python" "$here/fit_data.py" "$n" > "$dir/d$n.tmp" &&
    mv "$dir/d$n.tmp" "$dir/d$n.txt"; }
  echo "$dir/d$n.txt"
}
# The candidates of the best-subset search for leaps (cand N, a prefix).
cand() {
  local n f; n=$(int "$1"); f=$(txt "$1")
  [ -s "$dir/cand$n.bin" ] || "$python" "$here/candidates.py" "$f" "$dir/cand$n"
  echo "$dir/cand$n"
}

# "wall cpu peakMB" of one command, the fastest of REPEAT runs; "- - -" when
# it fails. The command's standard output goes to $scratch/out.
measure() {
  local best="" r line
  for ((r = 0; r < REPEAT; r++)); do
    if /usr/bin/time -f "%e %U %S %M" -o "$scratch/time" "$@" > "$scratch/out" 2> "$scratch/err"; then
      line=$(awk '{ printf "%.2f %.2f %d", $1, $2 + $3, $4 / 1024 }' "$scratch/time")
      if [ -z "$best" ] || awk -v a="${line%% *}" -v b="${best%% *}" 'BEGIN { exit !(a < b) }'; then
        best=$line
      fi
    else
      echo "  (failed: $* : $(tail -n 1 "$scratch/err"))" >&2
    fi
  done
  echo "${best:-- - -}"
}

# The row of the table: what, size, threads, velto-fit's and the peer's
# wall, CPU and MB, the ratio and the target.
printf '%-34s %6s %4s | %8s %8s %7s | %8s %8s %7s | %6s %s\n' \
  comparison size thr "wall s" "cpu s" "MB" "peer s" "cpu s" "MB" ratio target
row() {
  local what=$1 n=$2 thr=$3 v=$4 p=$5 target=$6 ratio
  read -r vw vc vm <<< "$v"
  read -r pw pc pm <<< "$p"
  if [ "$thr" = 1 ]; then
    ratio=$(awk -v a="$vc" -v b="$pc" 'BEGIN { if (a == "-" || b == "-" || b == 0) print "-"; else printf "%.2f", a / b }')
  else
    ratio=$(awk -v a="$vw" -v b="$pw" 'BEGIN { if (a == "-" || b == "-" || b == 0) print "-"; else printf "%.2f", a / b }')
  fi
  printf '%-34s %6s %4s | %8s %8s %7s | %8s %8s %7s | %6s %s\n' \
    "$what" "$n" "$thr" "$vw" "$vc" "$vm" "$pw" "$pc" "$pm" "$ratio" "$target"
}
none="- - -"
# velto-fit at one thread or at the machine's (its default).
vf() {
  local thr=$1; shift
  if [ "$thr" = 1 ]; then measure "$fit" --threads=1 "$@"; else measure "$fit" "$@"; fi
}
xs=(-y 1 -x 2,3,4,5,6,7,8,9)
terms10="1,2:20,3:11,4:3,6:2,7:32,4:2,5:2,8:2,9:2"

# Reading: the reader alone, keeping the 9 columns a fit of them keeps.
if [ "$(int "$READ_N")" -gt 0 ] && [ ! -x "$read_speed" ]; then
  echo "  (reading left out: no $read_speed; build the bench preset)" >&2
elif [ "$(int "$READ_N")" -gt 0 ]; then
  f=$(csv "$READ_N")
  np=$(OPENBLAS_NUM_THREADS=1 measure "$python" -c \
    "import numpy, sys; numpy.loadtxt(sys.argv[1], delimiter=',', skiprows=1)" "$f")
  for thr in 1 "$cores"; do
    fr=$(measure Rscript -e "suppressMessages(library(data.table)); invisible(fread('$f', nThread=$thr))")
    single=$(measure "$read_speed" "$f" single "$thr" 9)
    ext=$(measure "$read_speed" "$f" extended "$thr" 9)
    row "read single vs fread" "$READ_N" "$thr" "$single" "$fr" "<= 1"
    row "read extended vs fread" "$READ_N" "$thr" "$ext" "$fr" "<= 1"
    [ "$thr" = 1 ] && row "read extended vs numpy loadtxt" "$READ_N" 1 "$ext" "$np" "<= 0.33"
    row "read extended vs single" "$READ_N" "$thr" "$ext" "$single" "<= 1.3"
  done
fi

# The fixed 10-term fit, reading included.
for n in $FIT_NS; do
  [ "$(int "$n")" -gt 0 ] || continue
  f=$(csv "$n")
  for thr in 1 "$cores"; do
    if [ "$thr" = 1 ]; then
      np=$(OPENBLAS_NUM_THREADS=1 measure "$python" "$here/fit_numpy.py" "$f" "$terms10")
    else
      np=$(measure "$python" "$here/fit_numpy.py" "$f" "$terms10")
    fi
    v=$(vf "$thr" "${xs[@]}" --terms "$terms10" "$f")
    row "10-term fit vs numpy lstsq" "$n" "$thr" "$v" "$np" "<= 1"
  done
done

# The forward rules in extended precision.
for n in $FWD_NS; do
  [ "$(int "$n")" -gt 0 ] || continue
  f=$(txt "$n")
  for thr in 1 "$cores"; do
    if [ "$thr" = 1 ]; then
      np=$(OPENBLAS_NUM_THREADS=1 measure "$python" "$here/forward_numpy.py" "$f")
      target="<= 0.33"
    else
      np=$(measure "$python" "$here/forward_numpy.py" "$f")
      target="<= 0.1"
    fi
    v=$(vf "$thr" --select=velto --precision=extended "$f")
    row "forward extended vs numpy" "$n" "$thr" "$v" "$np" "$target"
  done
done

# The cost cliff: CPU time per point of the extended forward rules, on
# every point at both sizes (no sample, which would choose the terms on
# fewer points at the larger one).
read -r small large <<< "$CLIFF_NS"
if [ "$(int "$small")" -gt 0 ] && [ "$(int "$large")" -gt 0 ]; then
  for thr in 1 "$cores"; do
    a=$(vf "$thr" --select=velto --precision=extended --sample=all "$(txt "$small")")
    b=$(vf "$thr" --select=velto --precision=extended --sample=all "$(txt "$large")")
    per=$(awk -v a="${a#* }" -v b="${b#* }" -v m="$(int "$small")" -v n="$(int "$large")" \
      'BEGIN { split(a, x, " "); split(b, y, " ");
               if (x[1] == "-" || y[1] == "-") print "-"; else printf "%.2f", (y[1] / n) / (x[1] / m) }')
    printf '%-34s %6s %4s | %8s %8s %7s | %8s %8s %7s | %6s %s\n' \
      "cliff: cpu/point $large vs $small" "$large" "$thr" $b $a "$per" "<= 1.2"
  done
fi

# Best subset against leaps' forward selection: CPU on one thread.
for n in $BEST_CPU_NS; do
  [ "$(int "$n")" -gt 0 ] || continue
  f=$(txt "$n")
  c=$(cand "$n")
  lp="- - -"
  got=$(OPENBLAS_NUM_THREADS=1 measure Rscript "$here/leaps_forward.R" "$c")
  if [ "$got" != "$none" ]; then
    lp=$(awk '/^regsubsets/ { printf "%.2f %.2f -", $5, $3 }' "$scratch/out")
    echo "  leaps forward, $n points, lowest BIC: $(sed -n "s/^regsubsets .* terms //p" "$scratch/out")" >&2
  fi
  v=$(vf 1 "$f")
  row "best vs leaps forward (cpu)" "$n" 1 "$v" "$lp" "<= 1"
done
# ... and wall time with all cores, against the targets.
for n in $BEST_WALL_NS; do
  [ "$(int "$n")" -gt 0 ] || continue
  case $(int "$n") in
    100000) goal=5 ;;
    1000000) goal=30 ;;
    *) goal=- ;;
  esac
  v=$(vf "$cores" "$(txt "$n")")
  row "best, all cores (peer: target s)" "$n" "$cores" "$v" "$goal - -" "<= 1"
done

# Memory: --terms and --auto reading a pipe of N rows (a file of at most
# 1,000,000 rows written over and over; each such run once, whatever
# REPEAT), and the forward selection of a file, each bounded to MEM_LIMIT_MB
# of address space. The ratio is of the peak memory to its target; the
# target column gives the wall time's too.
# The rows of a pipe: one block of at most 1,000,000 rows made once (free
# format, so there is no header to repeat) and written again and again by
# cat, so that making the data is never the bottleneck. --auto beyond
# --sample's 2,000,000 points keeps the pipe's bytes in a temporary file in
# $TMPDIR for its second reading (about 100 bytes a row).
pipe() {
  local n=$1; shift
  local rows base k f
  rows=$(int "$n")
  base=$(( rows < 1000000 ? rows : 1000000 ))
  k=$(( rows / base ))
  f=$(txt "$base")
  ulimit -v $(( MEM_LIMIT_MB * 1024 ))
  for ((i = 0; i < k; i++)); do cat "$f"; done | REPEAT=1 measure "$fit" "$@" -
}
rowmem() {
  local what=$1 n=$2 v=$3 secs=$4 mb=$5 vw vc vm
  read -r vw vc vm <<< "$v"
  printf '%-34s %6s %4s | %8s %8s %7s | %8s %8s %7s | %6s %s\n' "$what" "$n" "$cores" \
    "$vw" "$vc" "$vm" "$secs" - "$mb" \
    "$(awk -v a="$vm" -v b="$mb" 'BEGIN { if (a == "-" || b == "-") print "-"; else printf "%.2f", a / b }')" \
    "<= 1 (time $(awk -v a="$vw" -v b="$secs" 'BEGIN { if (a == "-" || b == "-") print "-"; else printf "%.2f", a / b }') of target)"
}
if [ "$(int "$PIPE_N")" -gt 0 ]; then
  rowmem "memory: --terms over a pipe" "$PIPE_N" "$( (pipe "$PIPE_N" "${xs[@]}" --terms "$terms10") )" 120 500
fi
if [ "$(int "$AUTO_N")" -gt 0 ]; then
  rowmem "memory: --auto over a pipe" "$AUTO_N" "$( (pipe "$AUTO_N" "${xs[@]}") )" 300 4000
fi
if [ "$(int "$SEL_N")" -gt 0 ]; then
  f=$(txt "$SEL_N")
  rowmem "memory: forward extended, a file" "$SEL_N" \
    "$( (ulimit -v $(( MEM_LIMIT_MB * 1024 )); vf "$cores" --select=velto --precision=extended "$f") )" - 2000
fi
