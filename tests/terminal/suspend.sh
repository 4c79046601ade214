# SPDX-License-Identifier: MIT
# Ctrl-Z at a question and during line input: the terminal is back in its
# normal mode while the program is stopped; fg draws the screen as it was and
# the keys are raw again (the run goes on). With TERM=dumb fg writes the
# prompt and what is typed of the answer again.
source "$(dirname "$0")/lib.sh"
start_shell
make_points
T send-keys -t velto "stty -g > before; clear; '$VELTO'" Enter
wait_for 'do you want a printed copy?(Y/N)'
screen > "$WORK/at_question"

T send-keys -t velto C-z
wait_for 'Stopped'
shell_runs "stty -g > stopped; echo mode saved"
wait_for_line 'mode saved'
cmp -s "$WORK/before" "$WORK/stopped" || fail "the terminal stays raw while the program is stopped"
T send-keys -t velto fg Enter
wait_for_line 'do you want a printed copy?(Y/N)'
diff -u "$WORK/at_question" <(screen) || fail "fg did not draw the screen as it was"

T send-keys -t velto n y pts
wait_for 'enter file name pts'
screen > "$WORK/in_line"
T send-keys -t velto C-z
wait_for 'Stopped'
T send-keys -t velto fg Enter
wait_for_line 'enter file name pts'
diff -u "$WORK/in_line" <(screen) || fail "fg did not draw the line being typed"
T send-keys -t velto .dat Enter
wait_for 'enter number of columns of data (2 to 9)'
T send-keys -t velto C-d
wait_for 'Stop - Program terminated.'
wait_for_line '$'
expect_screen suspend.screen
shell_runs "stty -g > after; cmp before after && echo 'mode kept'"
wait_for_line 'mode kept'

T send-keys -t velto "clear; TERM=dumb '$VELTO'" Enter
wait_for 'do you want a printed copy?(Y/N)'
T send-keys -t velto n y pts
wait_for 'enter file name pts'
T send-keys -t velto C-z
wait_for 'Stopped'
T send-keys -t velto fg Enter
wait_for_line 'enter file name pts'
T send-keys -t velto .dat Enter
wait_for_line 'enter file name pts.dat'
wait_for 'enter number of columns of data (2 to 9)'
T send-keys -t velto C-d
wait_for 'Stop - Program terminated.'
wait_for_prompt
echo "PASS"
