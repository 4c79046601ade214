# SPDX-License-Identifier: MIT
# Keys at a question and in a line: F11 rings the bell and asks again; Esc
# with y right after it is two keys (a bell, then the answer Y); Ctrl-D on an
# empty line answers as Enter does: at "=" it ends the entry and the run
# goes on, at the column to verify and at the dependent column it gives an
# empty line, which ends the review and then the run.
source "$(dirname "$0")/lib.sh"
start_shell
T send-keys -t velto "stty -g > before; clear; '$VELTO'" Enter
wait_for 'do you want a printed copy?(Y/N)'
T send-keys -t velto F11
wait_for_bells 1
wait_for_line 'do you want a printed copy?(Y/N)'
T send-keys -t velto n
wait_for 'do you want to read the data from a file?(Y/N)'
T send-keys -t velto n 2 Enter
wait_for_line '='
T send-keys -t velto '1 5' Enter '2 7' Enter '3 10' Enter
wait_for_line '=3 10'
T send-keys -t velto C-d
wait_for 'data points entered   3'
wait_for 'do you want to verify/edit the data?(Y/N)'
T send-keys -t velto Escape y
wait_for_bells 2
wait_for 'verify data... enter desired column'
T send-keys -t velto C-d
wait_for 'enter the column of dependent variable'
T send-keys -t velto C-d
wait_for 'Stop - Program terminated.'
wait_for_prompt
expect_screen keys.screen
shell_runs "stty -g > after; cmp before after && echo 'mode kept'"
wait_for_line 'mode kept'
echo "PASS"
