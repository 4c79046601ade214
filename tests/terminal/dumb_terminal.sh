# SPDX-License-Identifier: MIT
# TERM=dumb, and no TERM at all: the stream with plain line input and not
# one control sequence from the program. A wrong key asks again on a fresh
# line; a typed line is echoed, Backspace taken back with BS blank BS; Ctrl-D
# at "=" ends the entry and the run goes on; a blank ends it.
source "$(dirname "$0")/lib.sh"
command -v perl >/dev/null || { echo "perl is not installed: terminal test skipped"; exit 77; }
start_shell
for term in 'TERM=dumb' '-u TERM'; do
  T send-keys -t velto "clear; printf 'velto-begin\\n'; env $term '$VELTO'; printf 'velto-end\\n'" Enter
  wait_for 'do you want a printed copy?(Y/N)'
  T send-keys -t velto x
  wait_for_line 'do you want a printed copy?(Y/N)X'
  T send-keys -t velto n n 2 Enter
  wait_for_line '='
  T send-keys -t velto '1 5' Enter '2 7' Enter '3 10x' BSpace Enter
  wait_for_line '=3 10'
  T send-keys -t velto C-d
  wait_for 'data points entered   3'
  wait_for 'do you want to verify/edit the data?(Y/N)'
  T send-keys -t velto Space
  wait_for_line 'velto-end'
  wait_for_prompt
  expect_screen dumb_terminal.screen
  # What the program wrote: no escape byte in it.
  perl -0777 -ne 'print $1 if /velto-begin\r?\n(.*)velto-end\r?\n/s' "$WORK/raw" > "$WORK/written"
  grep -q 'Stop - Program terminated.' "$WORK/written" || fail "$term: the program's output was not found"
  if grep -q $'\x1b' "$WORK/written"; then fail "$term: a control sequence was sent"; fi
  : > "$WORK/raw"
done
echo "PASS"
