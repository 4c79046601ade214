# SPDX-License-Identifier: MIT
# Standard input a terminal and standard output a pipe (velto | tee log):
# the keys are read one at a time and every answer shows once on the
# screen, as the log holds it, a typed line edited with Backspace; no
# control sequence goes into the log; the terminal's mode comes back.
source "$(dirname "$0")/lib.sh"
start_shell
T send-keys -t velto "stty -g > before; clear; '$VELTO' | tee log" Enter
wait_for 'do you want a printed copy?(Y/N)'
T send-keys -t velto n
wait_for_line 'do you want a printed copy?(Y/N)N'
T send-keys -t velto n 2 Enter
wait_for_line '='
T send-keys -t velto '1 5' Enter '2 7' Enter '3 10x' BSpace Enter
wait_for_line '=3 10'
T send-keys -t velto Enter
wait_for 'data points entered   3'
T send-keys -t velto Space
wait_for 'Stop - Program terminated.'
wait_for_prompt
for line in 'do you want a printed copy?(Y/N)N' 'do you want to read the data from a file?(Y/N)N' \
            'enter number of columns of data (2 to 9)2' '=1 5' '=2 7' '=3 10' '=' \
            'do you want to verify/edit the data?(Y/N)'; do
  [ "$(window | grep -cxF -- "$line")" = 1 ] || fail "the screen does not show once: $line"
done
window | grep -qxF 'n' && fail "an answer was echoed by the terminal as well"
window | grep -qxF '2' && fail "an answer was echoed by the terminal as well"
tr -d '\r' < "$WORK/log" | grep -qxF 'enter number of columns of data (2 to 9)2' ||
  fail "the log lacks the answer"
if grep -q $'\x1b' "$WORK/log"; then fail "a control sequence went into the log"; fi
shell_runs "stty -g > after; cmp before after && echo 'mode kept'"
wait_for_line 'mode kept'
echo "PASS"
