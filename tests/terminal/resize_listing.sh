# SPDX-License-Identifier: MIT
# Resizing in the middle of a 500-line agreement listing, both ways: the
# printed copy goes to a stand-in print spooler that reads nothing until it
# is let go, so the listing is held part-way while the window changes. From
# 100 x 30 to 70 x 20 the rest of the listing streams in order with the
# question after it; from 70 x 20 to 100 x 30 the screen is drawn and ends
# as the listing of a whole run in a large window does. The printed copy is
# whole both times.
source "$(dirname "$0")/lib.sh"
command -v perl >/dev/null || { echo "perl is not installed: terminal test skipped"; exit 77; }
make_points
mkdir "$WORK/bin"
# The smallest pipe (F_SETPIPE_SZ), and nothing read from it until "go".
cat > "$WORK/bin/lp" <<LP
#!/bin/sh
perl -e 'fcntl(STDIN, 1031, 4096)'
while [ ! -e "$WORK/go" ]; do sleep 0.05; done
exec cat > "$WORK/printed"
LP
chmod +x "$WORK/bin/lp"
printf '#!/bin/sh\nPATH="%s:$PATH" exec "%s"\n' "$WORK/bin" "$VELTO" > "$WORK/run"
chmod +x "$WORK/run"
answers='y\ny\npts.dat\n2\nn\n1\n2\nm\n1\n2\n\nn\ny\nn\nn\n'
touch "$WORK/go"
(cd "$WORK" && printf "$answers" | PATH="$WORK/bin:$PATH" "$VELTO" >/dev/null && mv printed reference)
rm "$WORK/go"
question='do you want the curve-fit evaluated?(Y/N)'

run_listing() {
  shell_runs "clear; ./run"
  wait_for 'do you want a printed copy?(Y/N)'
  T send-keys -t velto y y pts.dat Enter 2 Enter n 1 Enter 2 Enter m 1 Enter 2 Enter Enter n
  wait_for 'list agreement with curve-fit?(Y/N)'
  T send-keys -t velto y
  window_has -E '^ +[0-9]+ +[0-9.]+ +[0-9.]+ +-?[0-9.]+E[-+][0-9]+$' || fail "no listing began"
}

# The rest of the listing and the question, in order, in the window.
expect_streamed_end() {
  local rows n i want
  mapfile -t rows < <(window)
  n=${#rows[@]}
  while [ "$n" -gt 0 ] && [ -z "${rows[$((n - 1))]}" ]; do n=$((n - 1)); done
  [ "${rows[$((n - 1))]}" = "$question" ] || fail "the last row is not the question"
  [[ ${rows[$((n - 3))]} == '              relative error='* ]] || fail "no summary above the question"
  want=500
  for ((i = n - 6; i >= 0; i--)); do
    [[ ${rows[$i]} =~ ^\ *([0-9]+)\ +[0-9.]+\ +[0-9.]+\ +-?[0-9.]+E[-+][0-9]+$ ]] ||
      fail "row $((i + 1)) is not a row of the listing: ${rows[$i]}"
    [ "${BASH_REMATCH[1]}" = "$want" ] || fail "row $((i + 1)) shows point ${BASH_REMATCH[1]}, not $want"
    want=$((want - 1))
  done
}

finish() {
  T send-keys -t velto n n
  wait_for 'Stop - Program terminated.'
  wait_for_prompt
  cmp "$WORK/reference" "$WORK/printed" || fail "the printed copy differs from a whole run's"
  rm -f "$WORK/printed" "$WORK/go"
}

start_shell
run_listing
resize_to 70 20
if T capture-pane -p -t velto | grep -qF "$question"; then fail "the listing was not held"; fi
touch "$WORK/go"
wait_for_line "$question"
expect_streamed_end
finish

run_listing
resize_to 100 30
touch "$WORK/go"
wait_for_screen "$HERE/whole_run.listing.screen"
expect_nothing_outside
finish
echo "PASS"
