#!/usr/bin/env bash
# The whole program writes nothing outside its run directory. It runs from a fresh run directory
# under a private Xvfb and PulseAudio, with HOME and the XDG folders pointed at a temporary folder so
# that font caches and the sound server's client files land there; the user opens the recognition
# window, types into the transcript, closes it with Esc and closes the main window.
# Two checks:
# - every path that the program's processes created, wrote, renamed, removed or changed (traced with
#   strace) lies in the run directory, the temporary home, the sound server's folder or /dev;
# - `find / -xdev -newer <stamp>` lists no new file outside those folders and the places that are
#   not ours to judge (/proc, /sys, /dev, /run, /tmp, /var/log, /var/lib/xkb where every X server
#   starting on the machine compiles its keymap, the source and build tree). Other programs on a
#   shared machine write there too, so this one fails only in CI (CI=true), where
#   nothing else runs; elsewhere it prints what it found.
set -euo pipefail
bin_dir=$1
source "$MARQETH_SOURCE_DIR/tests/support/e2e.sh"
close_window=$MARQETH_BUILD_DIR/tests/fault/fault_close_window

e2e_new_folder footprint
work=$new_folder
run_dir=$work/run
home=$work/home
mkdir -p "$run_dir" "$home/runtime"
chmod 700 "$home/runtime"
cp "$bin_dir/marqeth" "$run_dir/"
export HOME=$home XDG_CONFIG_HOME=$home/.config XDG_CACHE_HOME=$home/.cache XDG_DATA_HOME=$home/.local/share \
  XDG_STATE_HOME=$home/.local/state XDG_RUNTIME_DIR=$home/runtime
# LeakSanitizer stops the world with ptrace, which strace already holds.
export ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0
E2E_PROGRAM_LOG=$work/out.log
# strace lets go of the program when it is killed: the program must not outlive the test
e2e_before_teardown() { pkill -KILL -f "^$run_dir/marqeth" 2>/dev/null || true; }

start_pulse
start_desktop
touch "$work/stamp"
tracer=()
if command -v strace >/dev/null && strace -f -qq -o /dev/null true 2>/dev/null; then
  tracer=(strace -f -qq -e trace=%file,creat -e signal=none -o "$work/trace")
else
  echo "strace is missing or may not trace here: only the file-system listing checks"
fi
e2e_start "${tracer[@]}"
e2e_wait_for_main_window 60
e2e_open_recognition 60
# The transcript box fills (3, 35, 327x153): typing there rewrites the transcript file.
xdotool mousemove --window "$reco" 150 100 click 1
xdotool windowfocus --sync "$reco"
xdotool type --delay 20 "x; touch $work/marker"
transcript_written() { find "$run_dir" -maxdepth 1 -name '*.txt' | grep -q .; }
wait_until 30 transcript_written || fail "typing into the transcript wrote no transcript file within 30 s"
xdotool key Escape
wait_until 30 window_gone "$RECOGNITION_WINDOW" || fail "Esc did not close the recognition window within 30 s"
# The main window takes input again only once the recognition window is destroyed, a moment after it
# is unmapped; a close request in between is dropped, so it is repeated until the program has ended.
app_ended() { ! kill -0 "$app_pid" 2>/dev/null; }
close_main_window() {
  app_ended && return 0
  "$close_window" "$main" >/dev/null 2>&1 || true
  app_ended
}
WAIT_POLL_SECONDS=1 wait_until 30 close_main_window ||
  fail "the program was still running 30 s after its main window was asked to close"
e2e_reap
[ "$app_status" -eq 0 ] || fail "the program ended with status $app_status"
[ ! -e "$work/marker" ] || fail "typed text reached a shell"

allowed() {
  case "$1" in
    "$run_dir" | "$run_dir"/* | "$home" | "$home"/* | "$PULSE_RUNTIME_PATH"/* | /dev/*) return 0 ;;
  esac
  return 1
}

problems=()
if [ -f "$work/trace" ]; then
  # Successful calls that create or change an entry; a relative path lies in the run directory,
  # which the program makes its current directory first thing.
  while IFS= read -r path; do
    [ "${path#/}" = "$path" ] && path=$run_dir/$path
    allowed "$path" || problems+=("written by the program: $path")
  done < <(grep -vE '= -1 ' "$work/trace" |
    grep -E '^[0-9]+ +(open|openat|creat|mkdir|mkdirat|rename|renameat2?|link|linkat|symlink|symlinkat|unlink|unlinkat|rmdir|mknod|mknodat|chmod|fchmodat|truncate|utimensat|chown|fchownat|lchown)\(' |
    grep -vE '^[0-9]+ +open(at)?\(.*O_RDONLY' | grep -vE '^[0-9]+ +open(at)?\(.*O_PATH' | grep -oE '"[^"]*"' | tr -d '"' | sort -u)
  echo "traced $(wc -l <"$work/trace") file calls of the program"
fi

new_files=$(find / -xdev \( -path /proc -o -path /sys -o -path /dev -o -path /run -o -path /tmp -o -path /var/log \
  -o -path /var/lib/xkb -o -path "$MARQETH_SOURCE_DIR" -o -path "$MARQETH_BUILD_DIR" \) -prune -o -newer "$work/stamp" -print 2>/dev/null || true)
if [ -n "$new_files" ]; then
  if [ "${CI:-}" = true ]; then
    while IFS= read -r path; do problems+=("new on the file system: $path"); done <<<"$new_files"
  else
    echo "new files outside the run directory during the run (other programs on this machine may have made them):"
    echo "$new_files"
  fi
fi

if [ ${#problems[@]} -gt 0 ]; then
  printf '%s\n' "${problems[@]}" >&2
  fail "the program wrote outside its run directory"
fi
echo "file-system footprint: the run directory and the temporary home only"
find "$run_dir" "$home" -newer "$work/stamp" | sed "s|^$work/||"
