# SPDX-License-Identifier: MIT
# Helpers for the terminal tests: a private tmux server with one window
# running a plain bash, and polling for what the window shows.
#   source lib.sh VELTO_BINARY
set -euo pipefail
export LC_ALL=C.UTF-8

VELTO=$1
if ! command -v tmux >/dev/null 2>&1; then
  echo "tmux is not installed: terminal test skipped"
  exit 77
fi

SOCKET=velto-test-$$
WORK=$(mktemp -d)
# The program under a short name, so that a command line typed into a
# narrow window does not wrap however deep the build folder lies.
ln -s "$(cd "$(dirname "$VELTO")" && pwd)/$(basename "$VELTO")" "$WORK/velto"
VELTO=$WORK/velto
HERE=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

T() { tmux -L "$SOCKET" -f /dev/null "$@"; }

SOCKET_PATH=
cleanup() {
  T kill-server >/dev/null 2>&1 || true
  [ -n "$SOCKET_PATH" ] && rm -f "$SOCKET_PATH"
  # The window's last writers may still be closing their files.
  local i
  for i in $(seq 40); do
    rm -rf "$WORK" 2>/dev/null && break
    sleep 0.05
  done
  return 0
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*"
  echo "---- the window shows:"
  T capture-pane -p -t velto 2>/dev/null || true
  echo "----"
  exit 1
}

# A bash with a fixed prompt, TERM and locale in a window of 100 x 30 (or
# the columns and rows given).
start_shell() {
  T new-session -d -x "${1:-100}" -y "${2:-30}" -s velto \
    "cd '$WORK' && exec env -i PATH='$PATH' HOME='$WORK' TERM=xterm-256color LANG=C.UTF-8 HISTFILE=/dev/null PS1='$ ' bash --norc --noprofile -i"
  SOCKET_PATH=$(T display -p '#{socket_path}')
  wait_for_line '$'
  # Every byte the window receives, for the bells and glyphs.
  T pipe-pane -o -t velto "cat >> '$WORK/raw'"
}

# Resizes the window to $1 columns and $2 rows and waits until its terminal
# has that size (the program has then been told).
resize_to() {
  local tty i
  T resize-window -t velto -x "$1" -y "$2"
  tty=$(T display -p -t velto '#{pane_tty}')
  for i in $(seq 200); do
    [ "$(stty -F "$tty" size 2>/dev/null)" = "$2 $1" ] && return 0
    sleep 0.05
  done
  fail "the window never became $1 x $2"
}

# The rows of the window as they are, trailing blanks dropped.
window() {
  local line
  while IFS= read -r line; do
    printf '%s\n' "${line%"${line##*[! ]}"}"
  done < <(T capture-pane -p -t velto)
}

# The top-left 80 x 25 of the window, trailing blanks dropped.
screen() {
  local line n=0
  while IFS= read -r line && [ $n -lt 25 ]; do
    line=${line:0:80}
    printf '%s\n' "${line%"${line##*[! ]}"}"
    n=$((n + 1))
  done < <(T capture-pane -p -t velto)
}

# Waits (up to 10 s, or WAIT_STEPS twentieths of a second) until grep with
# the given options finds the text in what the window shows; true when it
# did.
window_has() {
  local i
  for i in $(seq "${WAIT_STEPS:-200}"); do
    if T capture-pane -p -t velto | grep -q "$1" -- "$2"; then return 0; fi
    sleep 0.05
  done
  return 1
}

# Waits until the window shows the text.
wait_for() { window_has -F "$1" || fail "never showed: $1"; }

# Waits until a line of the window is exactly the text.
wait_for_line() { window_has -xF "$1" || fail "never showed the line: $1"; }

# Waits until the window has received n bells in all.
wait_for_bells() {
  local i count
  for i in $(seq 200); do
    count=$(tr -cd '\a' < "$WORK/raw" 2>/dev/null | wc -c)
    if [ "$count" -ge "$1" ]; then return 0; fi
    sleep 0.05
  done
  fail "bells: wanted $1, got $count"
}

# The pid of the program the shell runs in the foreground.
program_pid() {
  local shell i pid
  shell=$(T display -p -t velto '#{pane_pid}')
  for i in $(seq 200); do
    pid=$(ps -o pid= --ppid "$shell" | tr -d ' ' | head -1)
    if [ -n "$pid" ]; then echo "$pid"; return 0; fi
    sleep 0.05
  done
  fail "no program runs in the shell"
}

# Waits until the top-left 80 x 25 is what the file holds.
wait_for_screen() {
  local i
  for i in $(seq 200); do
    if diff -q "$1" <(screen) >/dev/null; then return 0; fi
    sleep 0.05
  done
  diff -u "$1" <(screen) || true
  fail "the screen never became $1"
}

# Compares the top-left 80 x 25 with an expected screen file.
expect_screen() {
  if ! diff -u "$HERE/$1" <(screen) >"$WORK/screen.diff"; then
    cat "$WORK/screen.diff"
    fail "the screen differs from $1"
  fi
}

# 500 points of two columns in $WORK/pts.dat.
make_points() {
  awk 'BEGIN { for (i = 1; i <= 500; i++) printf "%d %g\n", i, 2 * i + 3 + (i % 7) * 0.01 }' \
    > "$WORK/pts.dat"
}

# Pastes the file $1 into the window; the further arguments are
# paste-buffer's options (-p: a bracketed paste; -r: LF line ends kept).
paste_file() {
  local file=$1
  shift
  T load-buffer -b data "$file"
  T paste-buffer -b data -d "$@" -t velto
}

# Nothing outside the top-left 80 x 25 of the 100 x 30 window.
expect_nothing_outside() {
  local line n=0
  while IFS= read -r line; do
    if [ $n -ge 25 ] && [ -n "$line" ]; then fail "row $((n + 1)) is not blank: $line"; fi
    if [ ${#line} -gt 80 ]; then fail "row $((n + 1)) goes past column 80: $line"; fi
    n=$((n + 1))
  done < <(T capture-pane -p -t velto)
}

# Waits until the shell prompts: the cursor stands just after a "$ " that
# is alone on its row. Keys typed before that would be echoed by the
# terminal driver and again by the shell, and could wrap.
wait_for_prompt() {
  local i x y row
  for i in $(seq 200); do
    read -r x y < <(T display -p -t velto '#{cursor_x} #{cursor_y}')
    row=$(T capture-pane -p -t velto | sed -n "$((y + 1))p")
    if [ "$x" = 2 ] && [ "${row%% }" = '$' ]; then return 0; fi
    sleep 0.05
  done
  fail "the shell never prompted again"
}

# The shell takes a command again: what is typed is echoed, and it runs.
shell_runs() {
  wait_for_prompt
  T send-keys -t velto "$1"
  wait_for "\$ $1"
  T send-keys -t velto Enter
}
