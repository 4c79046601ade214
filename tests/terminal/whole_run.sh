# SPDX-License-Identifier: MIT
# A whole run through the real terminal: a spool file named on the command
# line, a wrong key and F1, the file name typed with Backspace, Home and End,
# a column recalled with Up, a manual fit, and its 500-line agreement listing
# scrolling within the 80 x 25 screen. The screens are compared with the
# expected ones, and the spool file with the one a scripted run writes.
source "$(dirname "$0")/lib.sh"
make_points
(cd "$WORK" && printf 'y\npts.dat\n2\nn\n1\n2\nm\n1\n2\n\nn\ny\nn\nn\n' | "$VELTO" ref.lst >/dev/null)
start_shell

T send-keys -t velto "stty -g > before; '$VELTO' run.lst" Enter
wait_for 'do you want to read the data from a file?(Y/N)'
T send-keys -t velto x
wait_for_bells 1
T send-keys -t velto F1
wait_for_bells 2
wait_for_line 'do you want to read the data from a file?(Y/N)'
T send-keys -t velto y
wait_for 'enter file name'
T send-keys -t velto s.dax BSpace t Home pt
wait_for 'enter file name pts.dat'
T send-keys -t velto End Enter
wait_for 'enter number of columns of data (2 to 9)'
expect_screen whole_run.start.screen
T send-keys -t velto 2 Enter
wait_for 'do you want to verify/edit the data?(Y/N)'
T send-keys -t velto n
wait_for 'enter the column of dependent variable'
T send-keys -t velto 1 Enter
wait_for 'enter the columns of independent variables'
T send-keys -t velto Up Up   # the column count typed before
wait_for 'enter the columns of independent variables 2'
T send-keys -t velto Enter
wait_for '(A/M)'
T send-keys -t velto m
wait_for 'enter function number for independent variable 2'
T send-keys -t velto 1 Enter 2 Enter Enter
wait_for 'do you want the curve-fit listed?(Y/N)'
expect_screen whole_run.fit.screen
T send-keys -t velto n
wait_for 'list agreement with curve-fit?(Y/N)'
T send-keys -t velto y
wait_for 'do you want the curve-fit evaluated?(Y/N)'
expect_screen whole_run.listing.screen
expect_nothing_outside
T send-keys -t velto n
wait_for 'another fit on the same data?(Y/N)'
T send-keys -t velto n
wait_for 'Stop - Program terminated.'
wait_for_line '$'
expect_screen whole_run.end.screen

cmp "$WORK/REF.LST" "$WORK/RUN.LST" || fail "the spool file differs from the scripted run's"
shell_runs "stty -g > after; cmp before after && echo 'mode kept'"
wait_for_line 'mode kept'
echo "PASS"
