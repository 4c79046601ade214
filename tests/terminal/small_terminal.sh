# A terminal smaller than 80 x 25 gets what the stream face writes, with the
# keys still read one at a time: the bell and a fresh line after a wrong key,
# F1 echoed as the glyph of character 187 (a '?' outside UTF-8), the typed
# line echoed with Backspace taken back, Ctrl-D ending the input.
source "$(dirname "$0")/lib.sh"
start_shell 70 20
make_points
T send-keys -t velto "stty -g > before; clear; '$VELTO'" Enter
wait_for 'do you want a printed copy?(Y/N)'
T send-keys -t velto x
wait_for_bells 1
T send-keys -t velto F1
wait_for_bells 2
T send-keys -t velto n
wait_for 'do you want to read the data from a file?(Y/N)'
T send-keys -t velto y
wait_for 'enter file name'
T send-keys -t velto ptx BSpace s.dat
wait_for 'enter file name pts.dat'
T send-keys -t velto Enter
wait_for 'enter number of columns of data (2 to 9)'
T send-keys -t velto C-d
wait_for 'Stop - Program terminated.'
wait_for_line '$'
if ! diff -u "$HERE/small_terminal.screen" <(T capture-pane -p -t velto) >"$WORK/screen.diff"; then
  cat "$WORK/screen.diff"
  fail "the screen differs from small_terminal.screen"
fi

T send-keys -t velto "clear; LANG=C '$VELTO'" Enter
wait_for 'do you want a printed copy?(Y/N)'
T send-keys -t velto F1
wait_for_bells 3
wait_for_line 'do you want a printed copy?(Y/N)?'
T send-keys -t velto Space
wait_for 'Stop - Program terminated.'
shell_runs "stty -g > after; cmp before after && echo 'mode kept'"
wait_for_line 'mode kept'
echo "PASS"
