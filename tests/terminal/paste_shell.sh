# SPDX-License-Identifier: MIT
# Nothing pasted reaches the shell. A spreadsheet's paste at "=" (a heading,
# points, a "touch PASTED" line) takes every point and passes the other
# lines over; a paste still arriving when the run ends (a signal in the
# middle of it, a file name that cannot be opened, a blank pasted line that
# ends the entry on a terminal without bracketed paste) is read to its end
# and dropped. After each run no PASTED file exists, the shell prompts on a
# clean line, and what it runs next is only what is typed.
source "$(dirname "$0")/lib.sh"
start_shell

paste_text() {  # $1 the text; then the options of paste-buffer
  printf '%s' "$1" > "$WORK/paste.txt"
  shift
  paste_file "$WORK/paste.txt" "$@"
}

# The shell got nothing: it prompts on a line of its own, runs what is
# typed, and no pasted line was run.
shell_got_nothing() {
  wait_for_prompt
  shell_runs "echo shell-ok-$1"
  wait_for_line "shell-ok-$1"
  [ ! -e "$WORK/PASTED" ] || fail "$1: the pasted touch line was run by the shell"
  if T capture-pane -p -t velto -S -200 | grep -q 'command not found'; then
    fail "$1: pasted lines were run by the shell"
  fi
  if T capture-pane -p -t velto -S -200 | grep -q '^\$ .*[0-9]'; then
    fail "$1: pasted text reached the shell's prompt"
  fi
}

heading=$'T (K)\tln P\n280\t3.49\ntouch PASTED\n290\t4.15\n300\t4.8\n'

# 1. The heading and the touch line are passed over, every point is taken.
T send-keys -t velto "clear; '$VELTO'" Enter
wait_for 'do you want a printed copy?(Y/N)'
T send-keys -t velto n n 2 Enter
wait_for_line '='
paste_text "$heading" -p
wait_for_line 'line passed over: T (K) ln P'
wait_for_line 'line passed over: touch PASTED'
wait_for_line '=300 4.8'
wait_for_line '='
T send-keys -t velto Enter
wait_for 'data points entered   3'
wait_for 'do you want to verify/edit the data?(Y/N)'
T send-keys -t velto Space
wait_for 'Stop - Program terminated.'
shell_got_nothing heading

# 2. The run ends by a signal while a long paste is still arriving: the
# program is stopped, the paste sent (most of it waits in tmux, the
# terminal's input being full), then SIGINT and SIGCONT. The shell runs it
# without job control, so that it does not take the terminal back while the
# program is stopped.
body=$heading
for i in $(seq 1 3000); do body+="$((300 + i))"$'\t'"$i"$'\n'; done
body+=$'touch PASTED\n'
T send-keys -t velto "clear; set +m; '$VELTO'; set -m" Enter
wait_for 'do you want a printed copy?(Y/N)'
T send-keys -t velto n n 2 Enter
wait_for_line '='
pid=$(program_pid)
kill -STOP "$pid"
paste_text "$body" -p
kill -INT "$pid"
kill -CONT "$pid"
for i in $(seq 400); do
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.05
done
kill -0 "$pid" 2>/dev/null && fail "signal: the program still runs"
shell_got_nothing signal

# 3. A paste at the file-name question: its first line is the name, which
# cannot be opened, and the run ends with the rest of the paste still to
# come.
T send-keys -t velto "clear; '$VELTO'" Enter
wait_for 'do you want a printed copy?(Y/N)'
T send-keys -t velto n y
wait_for 'enter file name'
paste_text "nosuch.dat"$'\n'"$body" -p
wait_for 'file could not be opened'
wait_for 'Stop - Program terminated.'
shell_got_nothing file-name

# 4. No bracketed paste (the marks not sent), as the run went wrong: a blank
# pasted line ends the entry with three points, the keys of the next pasted
# line answer the question after it until its blank ends the run, and the
# lines after that are dropped.
T send-keys -t velto "clear; '$VELTO'" Enter
wait_for 'do you want a printed copy?(Y/N)'
T send-keys -t velto n n 2 Enter
wait_for_line '='
unmarked=$'1 2\n2 4\n3 6\n\ntouch PASTED\n'
for i in $(seq 1 150); do unmarked+="$i $i"$'\n'; done
paste_text "$unmarked"
wait_for 'data points entered   3'
wait_for 'Stop - Program terminated.'
shell_got_nothing unmarked
echo "PASS"
