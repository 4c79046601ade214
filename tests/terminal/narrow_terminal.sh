# SPDX-License-Identifier: MIT
# A window narrower than 80 columns (70 x 20) gets the stream with the keys
# read one at a time: a wrong key, F1 and F11 each ring the bell and rub out
# their row, so the question stands once; F1 is echoed as the glyph of
# character 187 before (a '?' outside UTF-8); a typed line is edited in
# place with Left, and a line longer than its room scrolls sideways within
# the row; Ctrl-D at the column count is an empty line, which ends the data
# input and with it the run. In a window of 52 columns the statistics rows
# (51 characters and the 4 blanks of their last field) take one row each:
# the blanks that end a row are not sent, so none wraps into an empty row.
source "$(dirname "$0")/lib.sh"
start_shell 70 20
make_points
T send-keys -t velto "stty -g > before; clear; '$VELTO'" Enter
wait_for 'do you want a printed copy?(Y/N)'
T send-keys -t velto x
wait_for_bells 1
T send-keys -t velto F1
wait_for_bells 2
grep -qF '╗' "$WORK/raw" || fail "F1 was not echoed as ╗"
T send-keys -t velto F11
wait_for_bells 3
T send-keys -t velto n
wait_for 'do you want to read the data from a file?(Y/N)'
[ "$(T capture-pane -p -t velto | grep -cF 'printed copy?')" = 1 ] || fail "the question was asked on more than one row"
T send-keys -t velto y
wait_for 'enter file name'
T send-keys -t velto "$(printf 'x%.0s' $(seq 80))"
# The row shows the line's last characters, within the window.
wait_for_line "enter file name $(printf 'x%.0s' $(seq 52))"
T send-keys -t velto C-u pts.at Left Left d
wait_for_line 'enter file name pts.dat'
T send-keys -t velto Enter
wait_for 'enter number of columns of data (2 to 9)'
T send-keys -t velto C-d
wait_for 'Stop - Program terminated.'
wait_for_line '$'
if ! diff -u "$HERE/narrow_terminal.screen" <(T capture-pane -p -t velto) >"$WORK/screen.diff"; then
  cat "$WORK/screen.diff"
  fail "the screen differs from narrow_terminal.screen"
fi

shell_runs "clear; LANG=C '$VELTO'"
wait_for 'do you want a printed copy?(Y/N)'
T send-keys -t velto F1
wait_for_bells 4
grep -qF '(Y/N)?' "$WORK/raw" || fail "F1 was not echoed as ? outside UTF-8"
T send-keys -t velto Space
wait_for 'Stop - Program terminated.'

resize_to 52 20
shell_runs "clear; '$VELTO'"
wait_for 'do you want a printed copy?(Y/N)'
T send-keys -t velto n y pts.dat Enter 2 Enter n
wait_for 'enter the column of dependent variable'
T capture-pane -p -t velto -S -100 > "$WORK/narrow52"
grep -A1 -xF ' 1    1.0000       500.00       250.50       144.48' "$WORK/narrow52" | tail -1 |
  grep -q '^ 2    5.0100' || fail "a row of the statistics wrapped into an empty row"
T send-keys -t velto Enter
wait_for 'Stop - Program terminated.'
wait_for_prompt
resize_to 70 20
shell_runs "stty -g > after; cmp before after && echo 'mode kept'"
wait_for_line 'mode kept'
echo "PASS"
