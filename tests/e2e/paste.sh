#!/usr/bin/env bash
# End to end: with automatic pasting on, a phrase heard by the real program lands in the line edit
# of another program that has the focus, and the clipboard holds it; with pasting off, neither the
# clipboard nor the other program changes. The phrase is spoken into the virtual microphone.
set -euo pipefail
bin_dir=$1
source "$MARQETH_SOURCE_DIR/tests/support/e2e.sh"

skip_without_recognizer
skip_without_recorded_speech
target="$MARQETH_BUILD_DIR/tests/platform/x11/x11_paste_target"
[ -x "$target" ] || { echo "FAIL: $target missing (build target x11_paste_target)" >&2; exit 1; }

e2e_run_dir paste
target_holds() { tail -n1 "$run_dir/target.log" 2>/dev/null | grep -qF -- "$1"; }

# run_case ZDZT: opens the recognition window with that setting, focuses the other program, speaks.
run_case() {
  rm -f "$run_dir"/*.txt "$run_dir/target.log"
  printf '[sys]\r\nsfzdyx=是的\r\nzdzt=%s\r\n' "$1" | iconv -f UTF-8 -t GBK >"$run_dir/test.ini"
  e2e_start_listening
  # started in Chinese without a Chinese engine: the box that says so must not take the paste
  e2e_close_stand_in_notice

  "$target" "paste target" >"$run_dir/target.log" 2>&1 &
  e2e_track $!
  wait_for_window 'paste target' 30 || fail "the paste target did not come up"
  xdotool windowfocus --sync "$(window_id 'paste target')"
  printf 'before' | xclip -i -selection clipboard
  wait_until 10 test "$(clipboard)" = before || fail "could not put 'before' on the clipboard"

  play_into_microphone <"$speech" || fail "could not play the speech into the microphone"
  wait_until 60 transcript_holds "go forward ten meters" || fail "nothing was heard within 60 s (zdzt=$1)"
}

start_pulse
start_desktop

run_case 真
wait_until 10 target_holds "go forward ten meters" ||
  fail "the phrase did not land in the focused program; it holds: $(tail -n1 "$run_dir/target.log")"
[ "$(clipboard)" = "go forward ten meters" ] || fail "the clipboard holds '$(clipboard)' after the paste"
e2e_stop_programs

run_case 假
# The handler pastes right after saving the transcript, so a stray Ctrl+V would already be queued
# ahead of a key typed now; the line edit takes a paste in full before its next key.
xdotool key x
wait_until 10 target_holds x || fail "the other program lost the focus: it holds '$(tail -n1 "$run_dir/target.log")'"
[ "$(tail -n1 "$run_dir/target.log")" = x ] ||
  fail "with pasting off the other program changed: $(cat "$run_dir/target.log")"
[ "$(clipboard)" = before ] || fail "with pasting off the clipboard changed to '$(clipboard)'"
echo "paste end to end: ok"
