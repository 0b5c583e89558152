#!/usr/bin/env bash
# End to end: F3 hides and shows the real recognition window while another X client has the focus,
# with and without the lock keys on; the other client never sees F3 while the window is open and
# gets it back once the window has closed; a new opening takes F3 again.
set -euo pipefail
bin_dir=$1
source "$MARQETH_SOURCE_DIR/tests/support/xvfb.sh"
rival="$MARQETH_BUILD_DIR/tests/platform/x11/x11_rival"
[ -x "$rival" ] || { echo "FAIL: $rival missing (build target x11_rival)" >&2; exit 1; }

run_dir=$(mktemp -d /tmp/marqeth-e2e-hotkey.XXXXXX)
cp "$bin_dir/marqeth" "$run_dir/"
export HOME=$run_dir XDG_RUNTIME_DIR=$run_dir
app_pid="" other_pid=""
cleanup() {
  exec 3>&- 2>/dev/null || true
  for pid in $other_pid $app_pid; do
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
  stop_xvfb
  rm -rf "$run_dir"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*" >&2
  echo "--- program output" >&2
  cat "$run_dir/out.log" >&2 || true
  exit 1
}
visible() { xdotool search --onlyvisible --name "^$1\$" >/dev/null 2>&1; }
hidden() { ! visible "$1"; }
other_saw() { grep -qx "$1" "$run_dir/other.log"; }
reco_name='Marqeth语音识别'

start_xvfb
(cd / && exec "$run_dir/marqeth" >"$run_dir/out.log" 2>&1) &
app_pid=$!
wait_for_window Marqeth 30 || fail "the main window was not mapped within 30 s"
main=$(xdotool search --onlyvisible --name '^Marqeth$' | head -n1)
open_recognition() { xdotool mousemove --window "$main" 160 396 click 1; }
open_recognition
wait_for_window "$reco_name" 30 || fail "the recognition window did not open within 30 s"

# Another program takes the focus; it logs every key it gets. Its stdin is held open on fd 3.
mkfifo "$run_dir/other.in"
"$rival" window "other program" <"$run_dir/other.in" >"$run_dir/other.log" 2>&1 &
other_pid=$!
exec 3>"$run_dir/other.in"
wait_until 10 other_saw ready || fail "the other program did not come up"

for locks in "" "Caps_Lock" "Num_Lock" "Caps_Lock Num_Lock"; do
  for key in $locks; do xdotool key "$key"; done
  xdotool key F3
  wait_until 10 hidden "$reco_name" || fail "F3 (locks: ${locks:-none}) did not hide the recognition window"
  xdotool key F3
  wait_until 10 visible "$reco_name" || fail "a second F3 (locks: ${locks:-none}) did not show the window again"
  for key in $locks; do xdotool key "$key"; done
done
# The show activated the recognition window; give the focus back to the other program.
xdotool windowfocus --sync "$(xdotool search --name '^other program$' | head -n1)"
xdotool key b
wait_until 10 other_saw b || fail "the other program did not get an ordinary key"
other_saw F3 && fail "F3 reached the other program while the recognition window was open"

# Closing the window gives F3 back to other programs.
reco=$(xdotool search --onlyvisible --name "^$reco_name\$" | head -n1)
xdotool windowfocus --sync "$reco"
xdotool key Escape
wait_until 20 hidden "$reco_name" || fail "Esc did not close the recognition window"
xdotool windowfocus --sync "$(xdotool search --name '^other program$' | head -n1)"
wait_until 20 "$rival" check || fail "F3 was still held 20 s after the recognition window closed"
xdotool key F3
wait_until 10 other_saw F3 || fail "F3 did not reach the other program after the window closed"

# A new opening takes F3 again.
reopened() { open_recognition; wait_for_window "$reco_name" 2; }
wait_until 30 reopened || fail "the recognition window did not open a second time"
"$rival" check && fail "the second opening did not take F3"
xdotool key F3
wait_until 10 hidden "$reco_name" || fail "F3 did not hide the window of the second opening"
echo "hotkey end to end: ok"
