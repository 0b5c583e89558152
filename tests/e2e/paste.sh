#!/usr/bin/env bash
# End to end: with automatic pasting on, a phrase heard by the real program lands in the line edit
# of another program that has the focus, and the clipboard holds it; with pasting off, neither the
# clipboard nor the other program changes. The phrase is spoken into the virtual microphone.
set -euo pipefail
bin_dir=$1
source "$MARQETH_SOURCE_DIR/tests/support/xvfb.sh"
source "$MARQETH_SOURCE_DIR/tests/support/pulse.sh"

if [ "${MARQETH_HAVE_RECOGNIZER:-0}" != 1 ]; then
  echo "SKIP: this build has no speech recognizer"
  exit 77
fi
speech=/usr/share/pocketsphinx/test/data/goforward.raw
[ -r "$speech" ] || { echo "SKIP: $speech missing (package pocketsphinx-testdata)"; exit 77; }
target="$MARQETH_BUILD_DIR/tests/platform/x11/x11_paste_target"
[ -x "$target" ] || { echo "FAIL: $target missing (build target x11_paste_target)" >&2; exit 1; }

run_dir=$(mktemp -d /tmp/marqeth-e2e-paste.XXXXXX)
export HOME=$run_dir XDG_RUNTIME_DIR=$run_dir
app_pid="" target_pid=""
stop_programs() {
  for pid in $target_pid $app_pid; do
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
  app_pid="" target_pid=""
}
cleanup() {
  stop_programs
  stop_xvfb
  stop_pulse
  rm -rf "$run_dir"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*" >&2
  echo "--- program output" >&2
  cat "$run_dir/out.log" >&2 || true
  exit 1
}
listening() { pactl list short source-outputs 2>/dev/null | grep -q .; }
transcript_holds() { grep -qF -- "$1" "$run_dir"/*.txt 2>/dev/null; }
target_holds() { tail -n1 "$run_dir/target.log" 2>/dev/null | grep -qF -- "$1"; }
clipboard() { xclip -o -selection clipboard 2>/dev/null || true; }

# run_case ZDZT: opens the recognition window with that setting, focuses the other program, speaks.
run_case() {
  cp "$bin_dir/marqeth" "$run_dir/"
  rm -f "$run_dir"/*.txt "$run_dir/target.log"
  printf '[sys]\r\nsfzdyx=是的\r\nzdzt=%s\r\n' "$1" | iconv -f UTF-8 -t GBK >"$run_dir/test.ini"
  (cd / && exec "$run_dir/marqeth" >"$run_dir/out.log" 2>&1) &
  app_pid=$!
  wait_for_window Marqeth 30 || fail "the main window was not mapped within 30 s"
  local main
  main=$(xdotool search --onlyvisible --name '^Marqeth$' | head -n1)
  xdotool mousemove --window "$main" 160 396 click 1
  wait_for_window 'Marqeth语音识别' 30 || fail "the recognition window did not open within 30 s"
  wait_until 30 listening || fail "the recognizer opened no recording stream within 30 s"

  "$target" "paste target" >"$run_dir/target.log" 2>&1 &
  target_pid=$!
  wait_for_window 'paste target' 30 || fail "the paste target did not come up"
  xdotool windowfocus --sync "$(xdotool search --onlyvisible --name '^paste target$' | head -n1)"
  printf 'before' | xclip -i -selection clipboard
  wait_until 10 test "$(clipboard)" = before || fail "could not put 'before' on the clipboard"

  { head -c 32000 /dev/zero; cat "$speech"; head -c 32000 /dev/zero; } |
    pacat --playback --device=micsink --format=s16le --rate=16000 --channels=1 ||
    fail "could not play the speech into the microphone"
  wait_until 60 transcript_holds "go forward ten meters" || fail "nothing was heard within 60 s (zdzt=$1)"
}

start_pulse
start_xvfb

run_case 真
wait_until 10 target_holds "go forward ten meters" ||
  fail "the phrase did not land in the focused program; it holds: $(tail -n1 "$run_dir/target.log")"
[ "$(clipboard)" = "go forward ten meters" ] || fail "the clipboard holds '$(clipboard)' after the paste"
stop_programs

run_case 假
# The handler pastes right after saving the transcript, so a stray Ctrl+V would already be queued
# ahead of a key typed now; the line edit takes a paste in full before its next key.
xdotool key x
wait_until 10 target_holds x || fail "the other program lost the focus: it holds '$(tail -n1 "$run_dir/target.log")'"
[ "$(tail -n1 "$run_dir/target.log")" = x ] ||
  fail "with pasting off the other program changed: $(cat "$run_dir/target.log")"
[ "$(clipboard)" = before ] || fail "with pasting off the clipboard changed to '$(clipboard)'"
echo "paste end to end: ok"
