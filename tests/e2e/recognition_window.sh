#!/usr/bin/env bash
# End to end: the real executable, copied alone into a fresh run directory with listening on open,
# under a private Xvfb and PulseAudio. A user opens the recognition window, says "go forward ten
# meters" into the (virtual) microphone, and the transcript file of that opening holds it; closing
# the window with Esc gives the main window its input back.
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

artifacts="$MARQETH_SOURCE_DIR/artifacts"
mkdir -p "$artifacts"
run_dir=$(mktemp -d /tmp/marqeth-e2e-reco.XXXXXX)
cp "$bin_dir/marqeth" "$run_dir/"
printf '[sys]\r\nsfzdyx=是的\r\n' | iconv -f UTF-8 -t GBK >"$run_dir/test.ini"
export HOME=$run_dir XDG_RUNTIME_DIR=$run_dir
app_pid=""
cleanup() {
  if [ -n "$app_pid" ]; then
    kill "$app_pid" 2>/dev/null || true
    wait "$app_pid" 2>/dev/null || true
  fi
  stop_xvfb
  stop_pulse
  rm -rf "$run_dir"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*" >&2
  import -window root "$artifacts/recognition-failure.png" 2>/dev/null || true
  echo "--- program output" >&2
  cat "$run_dir/out.log" >&2 || true
  exit 1
}

window_gone() { ! xdotool search --onlyvisible --name "^$1\$" >/dev/null 2>&1; }
listening() { pactl list short source-outputs 2>/dev/null | grep -q .; }
transcripts() { find "$run_dir" -maxdepth 1 -name '*.txt' -print; }
transcript_holds() {
  local file
  for file in $(transcripts); do
    grep -qF -- "$1" "$file" && return 0
  done
  return 1
}

start_pulse
start_xvfb
(cd / && exec "$run_dir/marqeth" >"$run_dir/out.log" 2>&1) &
app_pid=$!
wait_for_window Marqeth 30 || fail "the main window was not mapped within 30 s"
main=$(xdotool search --onlyvisible --name '^Marqeth$' | head -n1)

# "进入语音识别" sits at (24, 384, 272x24) in the main window's client area.
open_recognition() { xdotool mousemove --window "$main" 160 396 click 1; }
open_recognition
wait_for_window 'Marqeth语音识别' 30 || fail "the recognition window did not open within 30 s"
reco=$(xdotool search --onlyvisible --name '^Marqeth语音识别$' | head -n1)
wait_until 30 listening || fail "the recognizer opened no recording stream on the microphone within 30 s"
[ -z "$(transcripts)" ] || fail "a transcript file exists before anything was heard: $(transcripts)"

# A second of silence first, so that the decoder has settled before the speech begins.
{ head -c 32000 /dev/zero; cat "$speech"; head -c 32000 /dev/zero; } |
  pacat --playback --device=micsink --format=s16le --rate=16000 --channels=1 ||
  fail "could not play the speech into the microphone"

wait_until 60 transcript_holds " go forward ten meters" ||
  fail "no transcript file holds ' go forward ten meters' 60 s after the speech; files: $(transcripts) content: $(cat $(transcripts) 2>/dev/null)"
[ "$(transcripts | wc -l)" -eq 1 ] || fail "more than one transcript file for one opening: $(transcripts)"
import -window root "$artifacts/recognition.png" 2>/dev/null || true

# F3, pressed anywhere, hides the window and shows it again.
if [ "${MARQETH_HAVE_HOTKEYS:-0}" = 1 ]; then
  xdotool key F3
  wait_until 10 window_gone 'Marqeth语音识别' || fail "F3 did not hide the recognition window"
  xdotool key F3
  wait_for_window 'Marqeth语音识别' 10 || fail "the second F3 did not show the recognition window again"
fi

# Esc destroys the window; the main window then takes clicks again, which opens the window anew.
xdotool windowfocus --sync "$reco"
xdotool key Escape
wait_until 20 window_gone 'Marqeth语音识别' || fail "Esc did not close the recognition window"
kill -0 "$app_pid" 2>/dev/null || fail "the program ended when the recognition window closed"
# The window vanishes at once; the main window is open to input again once the recognizer has
# been stopped and the window destroyed, so a click that comes too early is dropped: click again.
reopened() { open_recognition; wait_for_window 'Marqeth语音识别' 2; }
started=$SECONDS
wait_until 30 reopened || fail "the main window took no click within 30 s after the recognition window closed"
echo "the main window took a click again after $((SECONDS - started)) s"
echo "recognition window end to end: ok (screenshot $artifacts/recognition.png)"
