#!/usr/bin/env bash
# End to end, under the window manager (stacking and focus are its business): the recognition window
# stays above the main window it blocks, and a click or a close request on the main window brings it
# forward and makes it active; while F3 has hidden it, it stays hidden. The settings window stays
# above the recognition window it was opened from.
set -euo pipefail
bin_dir=$1
source "$MARQETH_SOURCE_DIR/tests/support/e2e.sh"

e2e_run_dir modal-windows
export PULSE_SERVER=unix:/nonexistent
start_desktop
e2e_start
e2e_wait_for_main_window
e2e_open_recognition

# transient_for WINDOW: the window WINDOW is transient for (WM_TRANSIENT_FOR), as a decimal id.
transient_for() {
  local id
  id=$(xprop -id "$1" WM_TRANSIENT_FOR 2>/dev/null | sed -n 's/.*window id # \(0x[0-9a-f]*\).*/\1/p')
  [ -n "$id" ] && printf '%d\n' "$id"
}
is_active() { [ "$(active_window)" = "$1" ]; }
on_top_and_active() { stacked_above "$1" "$2" && [ "$(active_window)" = "$1" ]; }
still_running() { kill -0 "$app_pid" 2>/dev/null || fail "the program ended: $*"; }

[ "$(transient_for "$reco")" = "$main" ] ||
  fail "the recognition window is transient for '$(transient_for "$reco")', not for the main window $main"
wait_until 10 on_top_and_active "$reco" "$main" || fail "the recognition window is not on top and active when it opens"

# A click on the main window: the window manager raises and focuses it, the program hands both back.
main_window_click "$main" 356 32
wait_until 10 on_top_and_active "$reco" "$main" ||
  fail "after a click on the main window the recognition window is not above it and active (stacking: $(stacking_order | tr '\n' ' '), active: $(active_window))"

# Alt+F4 on the main window is a close request: refused, and the recognition window comes forward.
xdotool windowfocus --sync "$main"
xdotool key --clearmodifiers alt+F4
wait_until 10 on_top_and_active "$reco" "$main" ||
  fail "after Alt+F4 on the main window the recognition window is not above it and active"
window_shown Marqeth || fail "Alt+F4 closed the blocked main window"

# While F3 has hidden the recognition window, a click on the main window leaves it hidden.
if [ "${MARQETH_HAVE_HOTKEYS:-0}" = 1 ]; then
  xdotool key F3
  wait_until 10 window_gone "$RECOGNITION_WINDOW" || fail "F3 did not hide the recognition window"
  main_window_click "$main" 356 32
  # The program takes the click before the F3 that follows it: F3 shows the window again only if
  # the click left it hidden.
  xdotool key F3
  wait_for_window "$RECOGNITION_WINDOW" 10 ||
    fail "after a click on the main window and F3 the recognition window is hidden: the click had shown it"
  still_running "clicking the main window while the recognition window was hidden"
  reco=$(window_id "$RECOGNITION_WINDOW")
fi

# The settings window, opened from the recognition window, stays above it.
xdotool mousemove --window "$reco" 126 209 click 1
wait_for_window 设置 20 || fail "the settings window did not open"
settings=$(window_id 设置)
[ "$(transient_for "$settings")" = "$reco" ] ||
  fail "the settings window is transient for '$(transient_for "$settings")', not for the recognition window $reco"
# both open centred, the settings window over most of the other: move it aside to click the other
xdotool windowmove --sync "$settings" 0 0
xdotool mousemove --window "$reco" 160 100 click 1
wait_until 10 is_active "$reco" || fail "a click on the recognition window did not make it active"
stacked_above "$settings" "$reco" || fail "a click on the recognition window put it above the settings window"
still_running "the settings window"
echo "modal windows end to end: ok"
