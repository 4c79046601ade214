# SPDX-License-Identifier: MIT
# Resizing while the program asks: at a question after a 500-line listing,
# 100 x 30 down to 70 x 20 lays the screen out again as a stream (the last
# rows of the listing in order, the question once, a wrong key rubbed out),
# back up to 100 x 30 draws the screen as it was, and 80 x 24 shows its
# lowest rows; in the middle of a typed line, both ways, nothing typed is
# lost.
source "$(dirname "$0")/lib.sh"
start_shell
make_points
question='do you want to change any of these?(Y/N)'

# The window shows the question on its last row in use, an empty row above
# it, and above that the listing's rows in order down to point 500.
expect_listing_then_question() {
  local rows n i want
  mapfile -t rows < <(window)
  n=${#rows[@]}
  while [ "$n" -gt 0 ] && [ -z "${rows[$((n - 1))]}" ]; do n=$((n - 1)); done
  [ "${rows[$((n - 1))]}" = "$question" ] || fail "the last row is not the question"
  [ -z "${rows[$((n - 2))]}" ] || fail "no empty row above the question"
  want=500
  for ((i = n - 3; i >= 0; i--)); do
    [[ ${rows[$i]} =~ ^\ *([0-9]+)\ +[0-9.]+$ ]] || break
    [ "${BASH_REMATCH[1]}" = "$want" ] || fail "row $((i + 1)) shows point ${BASH_REMATCH[1]}, not $want"
    want=$((want - 1))
  done
  [ $((500 - want)) -ge "$1" ] || fail "only $((500 - want)) rows of the listing on view"
  [ "$(window | grep -cF "$question")" = 1 ] || fail "the question stands more than once"
}

T send-keys -t velto "stty -g > before; clear; '$VELTO'" Enter
wait_for 'do you want a printed copy?(Y/N)'
T send-keys -t velto n y pts.dat Enter
wait_for 'enter number of columns of data (2 to 9)'
T send-keys -t velto 2 Enter y 2 Enter
wait_for "$question"
screen > "$WORK/drawn"

resize_to 70 20
wait_for_line "$question"
expect_listing_then_question 17
T send-keys -t velto x
wait_for_bells 1
wait_for_line "$question"
expect_listing_then_question 17

resize_to 100 30
wait_for_screen "$WORK/drawn"
expect_nothing_outside

resize_to 80 24
tail -n 24 "$WORK/drawn" > "$WORK/lowest"
wait_for_screen "$WORK/lowest"

T send-keys -t velto n
wait_for 'verify data... enter desired column'
T send-keys -t velto Enter
wait_for 'enter the column of dependent variable'
T send-keys -t velto C-c
wait_for_prompt

# In the middle of a typed line: smaller, then larger again.
resize_to 100 30
T send-keys -t velto "clear; '$VELTO'" Enter
wait_for 'do you want a printed copy?(Y/N)'
T send-keys -t velto n y pts.d
wait_for 'enter file name pts.d'
resize_to 40 12
wait_for_line 'enter file name pts.d'
T send-keys -t velto a
wait_for_line 'enter file name pts.da'
resize_to 100 30
wait_for_line 'enter file name pts.da'
expect_nothing_outside
T send-keys -t velto t Enter
wait_for 'enter number of columns of data (2 to 9)'
T send-keys -t velto Enter
wait_for 'Stop - Program terminated.'
shell_runs "stty -g > after; cmp before after && echo 'mode kept'"
wait_for_line 'mode kept'
echo "PASS"
