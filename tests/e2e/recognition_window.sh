#!/usr/bin/env bash
# End to end: the real executable, copied alone into a fresh run directory with listening on open,
# under a private Xvfb and PulseAudio. A user opens the recognition window, says "go forward ten
# meters" into the (virtual) microphone, and the transcript file of that opening holds it, while the
# box saying that the English engine stands in for a Chinese one is open; closing the window with
# Esc gives the main window its input back.
set -euo pipefail
bin_dir=$1
source "$MARQETH_SOURCE_DIR/tests/support/e2e.sh"

skip_without_recognizer
skip_without_recorded_speech

e2e_run_dir recognition
printf '[sys]\r\nsfzdyx=是的\r\n' | iconv -f UTF-8 -t GBK >"$run_dir/test.ini"

start_pulse
start_desktop
e2e_start_listening
[ -z "$(transcripts)" ] || fail "a transcript file exists before anything was heard: $(transcripts)"
# Chinese is asked for and only the English engine is installed: a box says so, and listening goes
# on behind it.
wait_for_window "$STAND_IN_NOTICE" 30 || fail "no message box said that the English engine listens"

play_into_microphone <"$speech" || fail "could not play the speech into the microphone"

wait_until 60 transcript_holds " go forward ten meters" ||
  fail "no transcript file holds ' go forward ten meters' 60 s after the speech; files: $(transcripts) content: $(cat $(transcripts) 2>/dev/null)"
[ "$(transcripts | wc -l)" -eq 1 ] || fail "more than one transcript file for one opening: $(transcripts)"
e2e_close_stand_in_notice
mkdir -p "$E2E_ARTIFACTS"
import -window root "$E2E_ARTIFACTS/recognition.png" 2>/dev/null || true

# F3, pressed anywhere, hides the window and shows it again.
if [ "${MARQETH_HAVE_HOTKEYS:-0}" = 1 ]; then
  xdotool key F3
  wait_until 10 window_gone "$RECOGNITION_WINDOW" || fail "F3 did not hide the recognition window"
  xdotool key F3
  wait_for_window "$RECOGNITION_WINDOW" 10 || fail "the second F3 did not show the recognition window again"
fi

# Esc destroys the window; the main window then takes clicks again, which opens the window anew.
xdotool windowfocus --sync "$reco"
xdotool key Escape
wait_until 20 window_gone "$RECOGNITION_WINDOW" || fail "Esc did not close the recognition window"
kill -0 "$app_pid" 2>/dev/null || fail "the program ended when the recognition window closed"
# The window vanishes at once; the main window is open to input again once the recognizer has
# been stopped and the window destroyed, so a click that comes too early is dropped: click again.
started=$SECONDS
wait_until 30 recognition_reopened || fail "the main window took no click within 30 s after the recognition window closed"
echo "the main window took a click again after $((SECONDS - started)) s"
echo "recognition window end to end: ok (screenshot $E2E_ARTIFACTS/recognition.png)"
