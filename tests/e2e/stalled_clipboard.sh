#!/usr/bin/env bash
# End to end: pasting while the program that owns the clipboard does not answer (stopped with
# SIGSTOP). In each edit box of the program a user types "x", presses Ctrl+V, types "y": once the
# clipboard's timeout has passed the box holds "xy", nothing pasted, and the program runs on.
set -euo pipefail
bin_dir=$1
source "$MARQETH_SOURCE_DIR/tests/support/e2e.sh"

e2e_run_dir stalled-clipboard
export PULSE_SERVER=unix:/nonexistent
start_desktop
echo "pasted text" >"$run_dir/clipboard-text"

# A reader of the clipboard waits for ever on an owner that does not answer.
clipboard_text() { timeout 5 xclip -o -selection clipboard 2>/dev/null || true; }

owner_pid=""
owner_answers() { [ "$(clipboard_text)" = "pasted text" ]; }
# a stopped owner would not end on SIGTERM
end_owner() {
  [ -z "$owner_pid" ] && return 0
  kill -KILL "$owner_pid" 2>/dev/null || true
  wait "$owner_pid" 2>/dev/null || true
  owner_pid=""
}
e2e_before_teardown() { end_owner; }

# stall_clipboard: a new xclip owns the clipboard, then stops answering.
stall_clipboard() {
  end_owner
  xclip -selection clipboard -quiet -i "$run_dir/clipboard-text" >/dev/null 2>&1 &
  owner_pid=$!
  wait_until 10 owner_answers || fail "xclip did not take the clipboard within 10 s"
  kill -STOP "$owner_pid"
}

program_alive() { kill -0 "$app_pid" 2>/dev/null || fail "the program ended while pasting from a stalled clipboard ($1)"; }

# type_paste_type: "x", Ctrl+V, "y" into whatever has the keyboard focus.
type_paste_type() {
  xdotool type x
  xdotool key --clearmodifiers ctrl+v
  xdotool type y
}

# line_box_holds X Y TEXT: the one-line box at client point (X, Y) of the main window holds TEXT, as
# a user copying it finds (the copy also takes the clipboard from the stopped owner).
line_box_holds() {
  main_window_click "$main" "$1" "$2"
  xdotool key --clearmodifiers ctrl+a ctrl+c
  [ "$(clipboard_text)" = "$3" ]
}

e2e_start
e2e_wait_for_main_window
for box in "input box:356 32" "output box:400 160"; do
  name=${box%%:*} point=${box#*:}
  stall_clipboard
  xdotool windowfocus --sync "$main"
  main_window_click "$main" $point
  xdotool key --clearmodifiers ctrl+a BackSpace
  type_paste_type
  wait_until 30 line_box_holds $point xy || { program_alive "$name"; fail "the $name does not hold 'xy' 30 s after pasting from a stalled clipboard: '$(clipboard_text)'"; }
  program_alive "$name"
done

stall_clipboard
e2e_open_recognition
xdotool windowfocus --sync "$reco"
xdotool mousemove --window "$reco" 160 100 click 1
type_paste_type
transcript_is_xy() { [ "$(cat "$(transcripts)" 2>/dev/null)" = xy ]; }
wait_until 30 transcript_is_xy || {
  program_alive "transcript box"
  fail "the transcript holds '$(cat $(transcripts) 2>/dev/null)' 30 s after pasting from a stalled clipboard, expected 'xy'"
}
program_alive "transcript box"
echo "stalled clipboard end to end: ok"
