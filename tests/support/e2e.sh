# Sourced by the end-to-end scripts after `set -euo pipefail`: a private desktop session (Xvfb, a
# session bus and a window manager: desktop.sh), PulseAudio where the script starts one, the program
# in a run directory of its own, its windows found by name, and failures that say why, keep a
# screenshot and show the program's output. Everything it started or made is ended and removed when
# the script exits.
# shellcheck shell=bash
e2e_support_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# shellcheck source=desktop.sh
source "$e2e_support_dir/desktop.sh"
# shellcheck source=pulse.sh
source "$e2e_support_dir/pulse.sh"

E2E_ARTIFACTS="${MARQETH_ARTIFACTS:-$MARQETH_SOURCE_DIR/artifacts}"
# where fail saves the screen: artifacts/<script name>-failure.png unless the script says otherwise
E2E_SCREENSHOT="$E2E_ARTIFACTS/$(basename "$0" .sh | tr _ -)-failure.png"
E2E_PROGRAM_LOG="" # what fail shows as the program's output, when set
E2E_PIDS=()        # programs ended at exit
E2E_FOLDERS=()     # folders removed at exit
RECOGNITION_WINDOW='Marqeth语音识别'
app_pid=""

# process_ended PID: the process has ended (a zombie waits for the script to reap it).
process_ended() { [ ! -e "/proc/$1" ] || grep -q '^[0-9]* (.*) Z' "/proc/$1/stat" 2>/dev/null; }

# e2e_stop_programs: ends every program started or tracked so far. The program ends through its
# shut-down on SIGTERM; whatever has not ended 30 s later is killed.
e2e_stop_programs() {
  local pid
  for pid in "${E2E_PIDS[@]}"; do
    kill "$pid" 2>/dev/null || true
  done
  for pid in "${E2E_PIDS[@]}"; do
    wait_until 30 process_ended "$pid" || kill -KILL "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
  E2E_PIDS=()
  app_pid=""
}

# A script that holds more than programs and folders defines e2e_before_teardown; it runs once the
# programs have ended, while the display is still there.
e2e_teardown() {
  e2e_stop_programs
  if declare -F e2e_before_teardown >/dev/null; then e2e_before_teardown || true; fi
  stop_desktop
  stop_pulse
  [ ${#E2E_FOLDERS[@]} -eq 0 ] || rm -rf "${E2E_FOLDERS[@]}"
}
trap e2e_teardown EXIT

fail() {
  echo "FAIL: $*" >&2
  [ "$(wait_scale)" = 1 ] || echo "(deadlines are $(wait_scale) times the seconds named under the sanitizers)" >&2
  if [ -n "$E2E_SCREENSHOT" ] && [ -n "${DISPLAY:-}" ]; then
    mkdir -p "$(dirname "$E2E_SCREENSHOT")"
    import -window root "$E2E_SCREENSHOT" 2>/dev/null || true
  fi
  if [ -n "$E2E_PROGRAM_LOG" ]; then
    echo "--- program output" >&2
    cat "$E2E_PROGRAM_LOG" >&2 || true
  fi
  exit 1
}

# e2e_track PID: a program of the test's own, ended at exit.
e2e_track() { E2E_PIDS+=("$1"); }

# e2e_new_folder NAME: a fresh folder /tmp/marqeth-NAME.XXXXXX, removed at exit; in new_folder.
e2e_new_folder() {
  new_folder=$(mktemp -d "/tmp/marqeth-$1.XXXXXX")
  E2E_FOLDERS+=("$new_folder")
}

# e2e_run_dir NAME: a fresh run directory holding a copy of the program ($bin_dir/marqeth) alone,
# with HOME and XDG_RUNTIME_DIR in it; in run_dir. A failure saves artifacts/NAME-failure.png and
# shows run_dir/out.log.
e2e_run_dir() {
  e2e_new_folder "e2e-$1"
  run_dir=$new_folder
  cp "$bin_dir/marqeth" "$run_dir/"
  export HOME=$run_dir XDG_RUNTIME_DIR=$run_dir
  E2E_SCREENSHOT="$E2E_ARTIFACTS/$1-failure.png"
  E2E_PROGRAM_LOG=$run_dir/out.log
}

# e2e_start [PREFIX...]: starts run_dir's program (after PREFIX, a tracer for one) from /, so that
# only the executable's place makes its run directory; output to E2E_PROGRAM_LOG. Sets app_pid.
e2e_start() {
  (cd / && exec "$@" "$run_dir/marqeth" >"$E2E_PROGRAM_LOG" 2>&1) &
  app_pid=$!
  e2e_track "$app_pid"
}

# e2e_reap: waits for the program (app_pid), which is ending by itself; its exit status in app_status.
e2e_reap() {
  local pid others=()
  app_status=0
  wait "$app_pid" || app_status=$?
  for pid in "${E2E_PIDS[@]}"; do
    [ "$pid" = "$app_pid" ] || others+=("$pid")
  done
  E2E_PIDS=("${others[@]}")
  app_pid=""
}

# window_id NAME: the first mapped window with exactly that name.
window_id() { xdotool search --onlyvisible --name "^$1\$" | head -n1; }
window_gone() { ! window_shown "$1"; }

# e2e_wait_for_main_window [SECONDS]: fails unless the main window is mapped in time (30 s); sets main.
e2e_wait_for_main_window() {
  local seconds=${1:-30}
  wait_for_window Marqeth "$seconds" || fail "the main window was not mapped within $seconds s"
  main=$(window_id Marqeth)
}

# Client coordinates of the main window: input box at (264, 8, 184x48), look-up button at
# (472, 8, 152x48), output box at (216, 72, 672x176), "进入语音识别" at (24, 384, 272x24).
main_window_click() { xdotool mousemove --window "$1" "$2" "$3" click 1; }
click_open_recognition() { main_window_click "$main" 160 396; }

# e2e_open_recognition [SECONDS]: clicks "进入语音识别" and fails unless the recognition window opens
# in time (30 s); sets reco.
e2e_open_recognition() {
  local seconds=${1:-30}
  click_open_recognition
  wait_for_window "$RECOGNITION_WINDOW" "$seconds" ||
    fail "the recognition window did not open within $seconds s"
  reco=$(window_id "$RECOGNITION_WINDOW")
}

# recognition_reopened: one click on "进入语音识别" opened the window within 2 s. The main window
# takes input again only once a closed recognition window is destroyed, so callers click again.
recognition_reopened() {
  click_open_recognition
  wait_for_window "$RECOGNITION_WINDOW" 2
}

# look_up WINDOW TEXT EXPECTED SECONDS: types TEXT into the input box, clicks "获取拼音", and reads
# the output box back the way a user would copy it until it holds EXPECTED or time is up. The last
# text read is left in LOOKED_UP.
look_up() {
  local win=$1 text=$2 expected=$3 deadline=$((SECONDS + $4))
  xdotool windowfocus --sync "$win"
  main_window_click "$win" 356 32
  echo -n "$text" | xclip -selection clipboard -i
  xdotool key --clearmodifiers ctrl+v
  main_window_click "$win" 548 32
  LOOKED_UP=""
  while [ $SECONDS -lt $deadline ]; do
    main_window_click "$win" 400 160
    xdotool key --clearmodifiers ctrl+a ctrl+c
    LOOKED_UP=$(xclip -selection clipboard -o 2>/dev/null || true)
    [ "$LOOKED_UP" = "$expected" ] && return 0
    sleep 0.2
  done
  return 1
}

clipboard() { xclip -o -selection clipboard 2>/dev/null || true; }

# The recognizer has a recording stream open on the sound server.
listening() { pactl list short source-outputs 2>/dev/null | grep -q .; }

# transcript_holds TEXT: a transcript file in run_dir holds TEXT.
transcripts() { find "$run_dir" -maxdepth 1 -name '*.txt' -print; }
transcript_holds() {
  local file
  for file in $(transcripts); do
    grep -qF -- "$1" "$file" && return 0
  done
  return 1
}

# play_into_microphone: plays 16 kHz mono 16-bit samples from standard input into the virtual
# microphone, with three seconds of silence before, so that the decoder has settled, and one after.
# The recording stream opens the moment the model has loaded, and a test that sees it plays at
# once: with one second of lead the start of the speech went unheard.
play_into_microphone() {
  { head -c 96000 /dev/zero; cat; head -c 32000 /dev/zero; } |
    pacat --playback --device=micsink --format=s16le --rate=16000 --channels=1
}

# wait_until_listening: fails unless the recognizer opens its recording stream within 30 s.
wait_until_listening() {
  wait_until 30 listening || fail "the recognizer opened no recording stream on the microphone within 30 s"
}

# e2e_start_listening: starts the program, opens the recognition window from its main window, and
# fails unless the recognizer is listening on the microphone within 30 s.
e2e_start_listening() {
  e2e_start
  e2e_wait_for_main_window
  e2e_open_recognition
  wait_until_listening
}

# e2e_close_stand_in_notice: without a Chinese engine, a start in Chinese (the default) shows once a
# box saying that the English engine listens. Fails unless it shows within 30 s; closes it with Enter.
STAND_IN_NOTICE="信息："
e2e_close_stand_in_notice() {
  wait_for_window "$STAND_IN_NOTICE" 30 ||
    fail "no message box said, within 30 s of a start in Chinese, that the English engine listens"
  xdotool windowfocus --sync "$(window_id "$STAND_IN_NOTICE")"
  xdotool key Return
  wait_until 10 window_gone "$STAND_IN_NOTICE" || fail "Enter did not close the message box"
}

# skip_without_recognizer: ends the test as skipped in a build without a speech recognizer.
skip_without_recognizer() {
  if [ "${MARQETH_HAVE_RECOGNIZER:-0}" != 1 ]; then
    echo "SKIP: this build has no speech recognizer"
    exit 77
  fi
}

# skip_without_recorded_speech: sets speech to a recording of "go forward ten meters" (16 kHz mono
# 16-bit), or ends the test as skipped where it is not installed.
skip_without_recorded_speech() {
  speech=/usr/share/pocketsphinx/test/data/goforward.raw
  [ -r "$speech" ] || { echo "SKIP: $speech missing (package pocketsphinx-testdata)"; exit 77; }
}
