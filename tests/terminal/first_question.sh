# SPDX-License-Identifier: MIT
# The real program in a terminal: the banner, the spool hint, the printed-copy
# question with a wrong key and F1 (each rings the bell, clears the row and
# asks again), N, then a blank at the file question ends the run; afterwards
# the terminal is as it was and the shell echoes what is typed.
source "$(dirname "$0")/lib.sh"
start_shell

T send-keys -t velto "stty -g > before; '$VELTO'" Enter
wait_for 'do you want a printed copy?(Y/N)'
T send-keys -t velto x
wait_for_bells 1
T send-keys -t velto F1
wait_for_bells 2
# F1 was echoed as the glyph of character 187 before its row was cleared.
grep -qF '╗' "$WORK/raw" || fail "F1 was not echoed as ╗"
wait_for_line 'do you want a printed copy?(Y/N)'
T send-keys -t velto n
wait_for 'do you want to read the data from a file?(Y/N)'
T send-keys -t velto Space
wait_for 'Stop - Program terminated.'
wait_for_line '$'
expect_screen first_question.screen

T send-keys -t velto "stty -g > after; cmp before after && echo 'mode kept'"
wait_for "$ stty -g > after; cmp before after && echo 'mode kept'"
T send-keys -t velto Enter
wait_for_line 'mode kept'
echo "PASS"
