# Keys at a question and at "=": F11 rings the bell and asks again; Esc with
# a key right after it is two keys (a bell, then the answer); Ctrl-D at "="
# ends the entry as an empty line does and the run goes on; Ctrl-D at a
# question is Enter, which ends the run.
source "$(dirname "$0")/lib.sh"
start_shell
T send-keys -t velto "stty -g > before; clear; '$VELTO'" Enter
wait_for 'do you want a printed copy?(Y/N)'
T send-keys -t velto F11
wait_for_bells 1
wait_for_line 'do you want a printed copy?(Y/N)'
T send-keys -t velto Escape n
wait_for_bells 2
wait_for_line 'do you want a printed copy?(Y/N)N'
wait_for 'do you want to read the data from a file?(Y/N)'
T send-keys -t velto n 2 Enter
wait_for_line '='
T send-keys -t velto '1 5' Enter '2 7' Enter '3 10' Enter
wait_for_line '=3 10'
T send-keys -t velto C-d
wait_for 'data points entered   3'
wait_for 'do you want to verify/edit the data?(Y/N)'
T send-keys -t velto C-d
wait_for 'Stop - Program terminated.'
wait_for_prompt
expect_screen keys.screen
shell_runs "stty -g > after; cmp before after && echo 'mode kept'"
wait_for_line 'mode kept'
echo "PASS"
