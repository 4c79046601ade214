# SPDX-License-Identifier: MIT
# Pasted data at "=": bracketed pastes (tmux paste-buffer -p, which sends
# each LF as a CR) of points with CR LF line ends (CR CR on arrival), of
# tab-separated points and of 400 points; and a CR LF burst without the
# paste marks. Every line is one point, nothing ends the entry but the
# user's Enter, tabs are blanks; a paste at a question answers nothing.
source "$(dirname "$0")/lib.sh"
start_shell
awk 'BEGIN { for (i = 1; i <= 10; i++) printf "%d %d\r\n", i, 2 * i + 3 }' > "$WORK/crlf.txt"
awk 'BEGIN { for (i = 11; i <= 20; i++) printf "%d %d\r\n", i, 2 * i + 3 }' > "$WORK/burst.txt"
awk 'BEGIN { for (i = 21; i <= 25; i++) printf "%d\t%d\n", i, 2 * i + 3 }' > "$WORK/tabs.txt"
awk 'BEGIN { for (i = 26; i <= 425; i++) printf "%d %d\n", i, 2 * i + 3 }' > "$WORK/p400.txt"
printf 'y\r\r\n' > "$WORK/answer.txt"
T send-keys -t velto "stty -g > before; clear; '$VELTO'" Enter
wait_for 'do you want a printed copy?(Y/N)'
T send-keys -t velto n n 2 Enter
wait_for_line '='
paste_file "$WORK/crlf.txt" -p
wait_for_line '=10 23'
paste_file "$WORK/burst.txt" -r
wait_for_line '=20 43'
paste_file "$WORK/tabs.txt" -p
wait_for_line '=25 53'
paste_file "$WORK/p400.txt" -p
WAIT_STEPS=1200 window_has -xF '=425 853' || fail "the 400 points were not taken"
wait_for_line '='
T send-keys -t velto Enter
wait_for 'data points entered 425'
wait_for 'do you want to verify/edit the data?(Y/N)'
paste_file "$WORK/answer.txt" -p
T send-keys -t velto n
wait_for_line 'do you want to verify/edit the data?(Y/N)N'
# Column 2 holds 2i+3 for every point: from 5 to 853.
wait_for ' 2    5.0000       853.00'
wait_for 'enter the column of dependent variable'
T send-keys -t velto Enter
wait_for 'Stop - Program terminated.'
shell_runs "stty -g > after; cmp before after && echo 'mode kept'"
wait_for_line 'mode kept'
echo "PASS"
