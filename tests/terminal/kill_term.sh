# SPDX-License-Identifier: MIT
# kill -TERM of the program while it waits for a key in the terminal face:
# the terminal gets its mode back, its scroll region is the whole window
# again, and the program dies by the signal.
source "$(dirname "$0")/lib.sh"
start_shell

T send-keys -t velto "stty -g > before; '$VELTO'; echo status=\$?" Enter
wait_for 'do you want a printed copy?(Y/N)'
# Meanwhile the keys are raw.
tty=$(T display -p -t velto '#{pane_tty}')
stty -F "$tty" -a | grep -qE '(^| )-icanon ' || fail "line input still on while the program runs"
stty -F "$tty" -a | grep -qE '(^| )-echo ' || fail "echo still on while the program runs"
kill -TERM "$(program_pid)"
wait_for_line 'status=143'
T send-keys -t velto "stty -g > after; stty -a > mode; seq 40" Enter
wait_for_line '40'
cmp -s "$WORK/before" "$WORK/after" || fail "the terminal's mode differs from before"
grep -qE '(^| )icanon( |;|$)' "$WORK/mode" || fail "no line input again"
grep -qE '(^| )echo( |;|$)' "$WORK/mode" || fail "no echo again"

# The whole window scrolls again: 40 is on the row above the prompt.
last=$(T capture-pane -p -t velto | tail -2 | head -1)
[ "$last" = "40" ] || fail "the window did not scroll as a whole: '$last'"
echo "PASS"
