# SPDX-License-Identifier: MIT
# Typed UTF-8 in a UTF-8 locale: a character typed as several bytes is one
# key at a question (one bell), is shown as that one character (a wide one
# in two columns), and one Backspace takes it back whole; its bytes are what the program keeps (the
# data file is found by the name typed). C.UTF-8 is built into the C
# library, so no locale needs to be generated for it.
source "$(dirname "$0")/lib.sh"
start_shell
make_points
cp "$WORK/pts.dat" "$WORK/pé.dat"
T send-keys -t velto "clear; '$VELTO'" Enter
wait_for 'do you want a printed copy?(Y/N)'
T send-keys -t velto 'é'
wait_for_bells 1
T send-keys -t velto n
wait_for_line 'do you want a printed copy?(Y/N)N'
# Both bytes of the key came before the n, so every bell it rang is in.
count=$(tr -cd '\a' < "$WORK/raw" | wc -c)
[ "$count" = 1 ] || fail "one key typed as two bytes rang $count bells"
T send-keys -t velto y 'pxé'
wait_for 'enter file name pxé'
T send-keys -t velto BSpace BSpace
wait_for_line 'enter file name p'
# A wide character (two columns) is one as well.
T send-keys -t velto '中'
wait_for_line 'enter file name p中'
T send-keys -t velto BSpace
wait_for_line 'enter file name p'
T send-keys -t velto 'é.dat' Enter
wait_for 'enter number of columns of data (2 to 9)'
wait_for_line 'enter file name pé.dat'
T send-keys -t velto 2 Enter
wait_for 'data points found 500'
if grep -q $'\xe2\x94\x9c' "$WORK/raw"; then fail "a byte of a typed character was drawn as a glyph"; fi
T send-keys -t velto Space
wait_for 'Stop - Program terminated.'
echo "PASS"
