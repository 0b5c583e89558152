#!/usr/bin/env bash
# End to end: the session ends under the program. With the recognition window open and the
# transcript's last change saved or not, SIGTERM, SIGHUP and SIGINT end the program through its
# normal shut-down: exit code 128 + N, an unsaved change kept in the user's data folder (unsaved/),
# nothing there when all was saved, also with a message box open. When the X server goes away, Qt
# ends the program with exit code 1, and the unsaved change is kept all the same. With a recognizer
# in the build, a session ended while it listens lets the listening finish: what it learnt of the
# microphone is stored.
set -euo pipefail
bin_dir=$1
source "$MARQETH_SOURCE_DIR/tests/support/e2e.sh"

export PULSE_SERVER=unix:/nonexistent

transcript() { transcripts | head -n1; }
transcript_is() { [ "$(cat "$(transcript)" 2>/dev/null)" = "$1" ]; }
unsaved_title_shown() { xdotool search --onlyvisible --name '记录未保存' >/dev/null 2>&1; }
kept_copies() { find "$run_dir/.local/share/marqeth/unsaved" -type f 2>/dev/null || true; }

# open_with_transcript NAME MODE: a fresh run directory NAME; the program runs with the signals at
# their defaults (a background job ignores SIGINT), the recognition window is open and its
# transcript holds "a" on disk; MODE "unsaved" adds a "b" that cannot be saved.
open_with_transcript() {
  e2e_run_dir "$1"
  start_desktop
  e2e_start env --default-signal=TERM,HUP,INT
  e2e_wait_for_main_window
  e2e_open_recognition
  xdotool windowfocus --sync "$reco"
  xdotool mousemove --window "$reco" 160 100 click 1
  xdotool type a
  wait_until 20 transcript_is a || fail "$1: the transcript does not hold 'a' 20 s after typing it"
  if [ "$2" = unsaved ]; then
    chmod 0400 "$(transcript)"
    xdotool type b
    wait_until 20 unsaved_title_shown || fail "$1: the title does not say that the change was not saved"
  fi
}

# ended_with NAME STATUS: the program ends within 30 s with that exit status.
ended_with() {
  wait_until 30 process_ended "$app_pid" || fail "$1: the program still runs 30 s after the end of its session"
  e2e_reap
  [ "$app_status" -eq "$2" ] || fail "$1: exit status $app_status, expected $2"
}

# kept_holds NAME TEXT: exactly one kept copy, named like the transcript, holding TEXT.
kept_holds() {
  local kept
  kept=$(kept_copies)
  [ -n "$kept" ] && [ "$(wc -l <<<"$kept")" -eq 1 ] || fail "$1: kept copies: '$kept', expected one"
  [ "$(basename "$kept")" = "$(basename "$(transcript)")" ] || fail "$1: kept as $kept, the transcript is $(transcript)"
  [ "$(cat "$kept")" = "$2" ] || fail "$1: the kept copy holds '$(cat "$kept")', expected '$2'"
}

# signal, transcript, whether the help text's message box is open when the signal comes
for row in "TERM unsaved box" "HUP unsaved -" "INT unsaved -" "TERM saved -" "HUP saved box" "INT saved -"; do
  read -r signal mode box <<<"$row"
  name="session-end-$signal-$mode"
  open_with_transcript "$name" "$mode"
  if [ "$box" = box ]; then
    xdotool mousemove --window "$reco" 272 209 click 1
    wait_for_window '信息：' 20 || fail "$name: the help button showed no message box"
  fi
  kill -s "$signal" "$app_pid"
  ended_with "$name" $((128 + $(kill -l "$signal")))
  if [ "$mode" = unsaved ]; then
    kept_holds "$name" ab
  else
    [ -z "$(kept_copies)" ] || fail "$name: a copy was kept although everything was saved: $(kept_copies)"
    transcript_is a || fail "$name: the transcript holds '$(cat "$(transcript)")', expected 'a'"
  fi
  stop_desktop
  echo "$name: ok"
done

name=session-end-display-lost
open_with_transcript "$name" unsaved
stop_desktop
ended_with "$name" 1
kept_holds "$name" ab
echo "$name: ok"

speech=/usr/share/pocketsphinx/test/data/goforward.raw
if [ "${MARQETH_HAVE_RECOGNIZER:-0}" != 1 ] || [ ! -r "$speech" ]; then
  echo "session-end-listening: not run (no recognizer in this build, or no $speech)"
else
  name=session-end-listening
  e2e_run_dir "$name"
  printf '[sys]\r\nsfzdyx=是的\r\n' | iconv -f UTF-8 -t GBK >"$run_dir/test.ini"
  start_pulse
  start_desktop
  e2e_start env --default-signal=TERM,HUP,INT
  e2e_wait_for_main_window
  e2e_open_recognition
  wait_until_listening
  # what is heard is beside the point (and slow to come on a loaded machine): the session has had
  # sound to learn from once the playing has ended
  play_into_microphone <"$speech" || fail "$name: could not play the speech into the microphone"
  kill -s TERM "$app_pid"
  ended_with "$name" 143
  [ -s "$run_dir/recognizer-mean.txt" ] ||
    fail "$name: the listening did not finish: nothing it learnt of the microphone was stored"
  echo "$name: ok"
fi
echo "session end end to end: ok"
