# SPDX-License-Identifier: MIT
# A window of 80 x 24, the usual size of a new terminal: the 80 x 25 screen
# is drawn, its lowest rows in use on view. A wrong key and F11 ring the bell
# and rub out the question's row (it stands once); Left edits the typed line
# in place; a 500-line listing scrolls within the window and leaves its last
# rows and the next question on view.
source "$(dirname "$0")/lib.sh"
start_shell 80 24
make_points
T send-keys -t velto "stty -g > before; '$VELTO'" Enter
wait_for 'do you want a printed copy?(Y/N)'
T send-keys -t velto x
wait_for_bells 1
T send-keys -t velto F11
wait_for_bells 2
wait_for_line 'do you want a printed copy?(Y/N)'
T send-keys -t velto n
wait_for 'do you want to read the data from a file?(Y/N)'
[ "$(T capture-pane -p -t velto | grep -cF 'printed copy?')" = 1 ] || fail "the question was asked on more than one row"
T send-keys -t velto y
wait_for 'enter file name'
T send-keys -t velto ptsdat Left Left Left .
wait_for_line 'enter file name pts.dat'
T send-keys -t velto End Enter
wait_for 'enter number of columns of data (2 to 9)'
expect_screen window_80x24.start.screen
T send-keys -t velto 2 Enter
wait_for 'do you want to verify/edit the data?(Y/N)'
T send-keys -t velto n
wait_for 'enter the column of dependent variable'
T send-keys -t velto 1 Enter
wait_for 'enter the columns of independent variables'
T send-keys -t velto 2 Enter
wait_for '(A/M)'
T send-keys -t velto m
wait_for 'enter function number for independent variable 2'
T send-keys -t velto 1 Enter 2 Enter Enter
wait_for 'do you want the curve-fit listed?(Y/N)'
T send-keys -t velto n
wait_for 'list agreement with curve-fit?(Y/N)'
T send-keys -t velto y
wait_for 'do you want the curve-fit evaluated?(Y/N)'
expect_screen window_80x24.listing.screen
T send-keys -t velto n
wait_for 'another fit on the same data?(Y/N)'
T send-keys -t velto n
wait_for 'Stop - Program terminated.'
wait_for_prompt
shell_runs "stty -g > after; cmp before after && echo 'mode kept'"
wait_for_line 'mode kept'
echo "PASS"
