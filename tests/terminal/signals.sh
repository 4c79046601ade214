# SPDX-License-Identifier: MIT
# SIGINT, SIGTERM and SIGHUP during a question, during line input and during
# the agreement listing, in the terminal face with a spool file: the
# terminal gets its mode back and the shell echoes again, the program dies
# by the signal, and the spool file keeps what had been printed (the buffer
# written out) and standard error says that it was cut short.
source "$(dirname "$0")/lib.sh"
make_points
(cd "$WORK" && printf 'y\npts.dat\n2\nn\n1\n2\nm\n1\n2\n\nn\ny\nn\nn\n' | "$VELTO" ref.lst >/dev/null)
start_shell
server=$(T display -p '#{pid}')
T send-keys -t velto "stty -g > before" Enter

size_of() { stat -c %s "$1" 2>/dev/null || echo 0; }

# The program has gone past the spool file's size and stopped writing: it
# is held in the middle of the listing by the window, which reads nothing.
wait_held() {
  local i last=-1 now
  for i in $(seq 200); do
    now=$(size_of "$WORK/SIG.LST")
    if [ "$now" -gt "$1" ] && [ "$now" -eq "$last" ]; then return 0; fi
    last=$now
    sleep 0.2
  done
  kill -CONT "$server"
  fail "the listing was never held (spool file $now bytes)"
}

run_case() {
  local sig=$1 moment=$2 number pid before_listing=0
  number=$(kill -l "$sig")
  rm -f "$WORK/SIG.LST" "$WORK/err.txt"
  T send-keys -t velto "clear; '$VELTO' sig.lst 2> err.txt" Enter
  wait_for 'do you want to read the data from a file?(Y/N)'
  pid=$(program_pid)
  case $moment in
    line)
      T send-keys -t velto y
      wait_for 'enter file name'
      T send-keys -t velto pts
      wait_for 'enter file name pts'
      ;;
    listing)
      T send-keys -t velto y pts.dat Enter 2 Enter n 1 Enter 2 Enter m 1 Enter 2 Enter Enter n
      wait_for 'list agreement with curve-fit?(Y/N)'
      before_listing=$(size_of "$WORK/SIG.LST")
      T send-keys -t velto y
      kill -STOP "$server"
      wait_held "$before_listing"
      ;;
  esac
  if [ "$sig" = INT ] && [ "$moment" != listing ]; then
    T send-keys -t velto C-c
  else
    kill -"$sig" "$pid"
  fi
  [ "$moment" = listing ] && kill -CONT "$server"
  local i
  for i in $(seq 200); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.05
  done
  kill -0 "$pid" 2>/dev/null && fail "$sig during $moment: the program still runs"

  shell_runs "echo status=\$?"
  wait_for_line "status=$((128 + number))"
  shell_runs "stty -g > after; echo mode saved"
  wait_for_line 'mode saved'
  cmp -s "$WORK/before" "$WORK/after" || fail "$sig during $moment: the terminal's mode differs"

  # What the spool file holds is what a whole run printed first.
  local size
  size=$(size_of "$WORK/SIG.LST")
  [ "$size" -gt 0 ] || fail "$sig during $moment: the spool file is empty"
  cmp -s -n "$size" "$WORK/SIG.LST" "$WORK/REF.LST" ||
    fail "$sig during $moment: the spool file is not what was printed"
  head -c 100 "$WORK/SIG.LST" | grep -qF 'VELTO/V1.3: Plenwick' ||
    fail "$sig during $moment: the banner is not in the spool file"
  if [ "$moment" = listing ]; then
    [ "$size" -gt "$before_listing" ] || fail "$sig during listing: nothing of the listing kept"
    grep -qF '  I     data' "$WORK/SIG.LST" || fail "$sig during listing: no listing kept"
    [ "$(tail -c 2 "$WORK/SIG.LST" | od -An -c | tr -d ' ')" = '\r\n' ] ||
      fail "$sig during listing: the spool file does not end with a line"
    [ "$size" -lt "$(size_of "$WORK/REF.LST")" ] || fail "$sig during listing: the listing had ended"
  else
    # Before the data: the page start, the banner and the credit line.
    [ "$(head -c "$size" "$WORK/REF.LST" | tr -cd '\n' | wc -c)" -eq 3 ] ||
      fail "$sig during $moment: the spool file holds more than the banner"
  fi
  [ "$(cat "$WORK/err.txt")" = 'printed copy SIG.LST cut short' ] ||
    fail "$sig during $moment: standard error holds '$(cat "$WORK/err.txt")'"
  echo "ok: $sig during $moment"
}

for sig in INT TERM HUP; do
  for moment in question line listing; do
    run_case "$sig" "$moment"
  done
done
echo "PASS"
