#!/usr/bin/env bash
# End to end: F3 hides and shows the real recognition window while another X client has the focus,
# with and without the lock keys on; the other client never sees F3 while the window is open and
# gets it back once the window has closed; a new opening takes F3 again.
set -euo pipefail
bin_dir=$1
source "$MARQETH_SOURCE_DIR/tests/support/e2e.sh"
rival="$MARQETH_BUILD_DIR/tests/platform/x11/x11_rival"
[ -x "$rival" ] || { echo "FAIL: $rival missing (build target x11_rival)" >&2; exit 1; }

e2e_run_dir hotkey
e2e_before_teardown() { exec 3>&- 2>/dev/null; }
other_saw() { grep -qx "$1" "$run_dir/other.log"; }
focus_other() { xdotool windowfocus --sync "$(xdotool search --name '^other program$' | head -n1)"; }

start_desktop
e2e_start
e2e_wait_for_main_window
e2e_open_recognition

# Another program takes the focus; it logs every key it gets. Its stdin is held open on fd 3.
mkfifo "$run_dir/other.in"
"$rival" window "other program" <"$run_dir/other.in" >"$run_dir/other.log" 2>&1 &
e2e_track $!
exec 3>"$run_dir/other.in"
wait_until 10 other_saw ready || fail "the other program did not come up"

for locks in "" "Caps_Lock" "Num_Lock" "Caps_Lock Num_Lock"; do
  for key in $locks; do xdotool key "$key"; done
  xdotool key F3
  wait_until 10 window_gone "$RECOGNITION_WINDOW" ||
    fail "F3 (locks: ${locks:-none}) did not hide the recognition window"
  xdotool key F3
  wait_until 10 window_shown "$RECOGNITION_WINDOW" ||
    fail "a second F3 (locks: ${locks:-none}) did not show the window again"
  for key in $locks; do xdotool key "$key"; done
done
# The show activated the recognition window; give the focus back to the other program.
focus_other
xdotool key b
wait_until 10 other_saw b || fail "the other program did not get an ordinary key"
other_saw F3 && fail "F3 reached the other program while the recognition window was open"

# Closing the window gives F3 back to other programs.
xdotool windowfocus --sync "$(window_id "$RECOGNITION_WINDOW")"
xdotool key Escape
wait_until 20 window_gone "$RECOGNITION_WINDOW" || fail "Esc did not close the recognition window"
focus_other
wait_until 20 "$rival" check || fail "F3 was still held 20 s after the recognition window closed"
xdotool key F3
wait_until 10 other_saw F3 || fail "F3 did not reach the other program after the window closed"

# A new opening takes F3 again.
wait_until 30 recognition_reopened || fail "the recognition window did not open a second time"
"$rival" check && fail "the second opening did not take F3"
xdotool key F3
wait_until 10 window_gone "$RECOGNITION_WINDOW" || fail "F3 did not hide the window of the second opening"
echo "hotkey end to end: ok"
