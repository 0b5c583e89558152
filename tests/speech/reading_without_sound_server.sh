#!/usr/bin/env bash
# The real program under a private Xvfb with no sound server: reading and stopping never block the
# window, and every change of the output box empties the clipboard, also when another program holds it.
# With its logging categories switched on it says why nothing is heard; switched off, it says nothing.
# Without espeak-ng's data, or espeak-ng itself, it starts all the same.
set -euo pipefail
bin_dir=$1
# shellcheck source=../support/e2e.sh
source "$MARQETH_SOURCE_DIR/tests/support/e2e.sh"

e2e_new_folder reading
work=$new_folder

clipboard_is() { [ "$(clipboard)" = "$1" ]; }
# xclip goes on holding the clipboard in the background; it ends with the display at exit.
hold_clipboard() {
  printf '%s' "$1" | xclip -selection clipboard -i -display "$DISPLAY"
  wait_until 5 clipboard_is "$1" || fail "xclip could not take the clipboard"
}

# start_and_focus FAILURE [NAME=VALUE...]: starts the program with those variables, waits for its
# main window and gives it the focus; sets win, and X and Y for click_at.
start_and_focus() {
  local failure=$1
  shift
  env "$@" "$work/marqeth" >"$work/log" 2>&1 &
  app_pid=$!
  e2e_track "$app_pid"
  wait_for_window Marqeth 30 || fail "$failure: $(cat "$work/log")"
  win=$(window_id Marqeth)
  eval "$(xdotool getwindowgeometry --shell "$win")"
  xdotool windowfocus --sync "$win"
}
click_at() { xdotool mousemove $((X + $1)) $((Y + $2)) click 1; } # --sync would wait for ever when the pointer is already there

start_desktop
cp "$bin_dir/marqeth" "$work/"
mkdir -p "$work/pulse"
export PULSE_SERVER="unix:$work/pulse/no-server-here" PULSE_RUNTIME_PATH="$work/pulse"
start_and_focus "the main window did not appear" QT_LOGGING_RULES='marqeth.*=true'

# Another program copies after our window's last event; typing into the output box must empty it.
hold_clipboard "held by another program"
click_at 552 160
xdotool type --delay 30 "xing"
wait_until 10 clipboard_is "" || fail "the clipboard still holds '$(clipboard)' after the output box changed"

# Reading and stopping without a sound server: the window keeps handling events.
for _ in 1 2 3; do
  click_at 80 320   # 读文本
  click_at 176 320  # 停止朗读
done
hold_clipboard "copied again"
click_at 552 160
xdotool type --delay 30 "a"
wait_until 10 clipboard_is "" || fail "the window stopped handling changes of the output box"
kill -0 "$app_pid" 2>/dev/null || fail "the program ended: $(cat "$work/log")"
wait_until 10 grep -q '^marqeth.speech: no sound server' "$work/log" ||
  fail "with marqeth.* logging on, nothing said that there is no sound server: $(cat "$work/log")"
e2e_stop_programs

# Without espeak-ng's data the program starts silently: its window, and no message box beside it.
mkdir -p "$work/no-data/espeak-ng-data"
start_and_focus "without speech data the main window did not appear" ESPEAK_DATA_PATH="$work/no-data"
hold_clipboard "held once more"
click_at 552 160
xdotool type --delay 30 "b"
click_at 80 320
wait_until 10 clipboard_is "" || fail "without speech data the output box's changes were not handled"
others=$(xdotool search --onlyvisible --pid "$app_pid" --name '.' | grep -vx "$win" || true)
[ -z "$others" ] || fail "a window other than the main window appeared: $(xdotool getwindowname $others)"
! grep '^marqeth\.' "$work/log" || fail "with logging not switched on, the program reported the lines above"
e2e_stop_programs

# Without espeak-ng itself (a copy that cannot be loaded comes first on the search path) the program
# starts all the same, goes on handling its window, and says why nothing is read.
mkdir -p "$work/broken-library"
: >"$work/broken-library/libespeak-ng.so.1"
start_and_focus "without espeak-ng the main window did not appear" LD_LIBRARY_PATH="$work/broken-library" \
  QT_LOGGING_RULES='marqeth.speech=true'
hold_clipboard "held without espeak-ng"
click_at 552 160
xdotool type --delay 30 "c"
click_at 80 320
wait_until 10 clipboard_is "" || fail "without espeak-ng the output box's changes were not handled"
kill -0 "$app_pid" 2>/dev/null || fail "without espeak-ng the program ended: $(cat "$work/log")"
grep -q '^marqeth.speech: espeak-ng cannot be loaded' "$work/log" ||
  fail "with marqeth.speech on, nothing said that espeak-ng cannot be loaded: $(cat "$work/log")"
echo "1 passed, 0 failed"
