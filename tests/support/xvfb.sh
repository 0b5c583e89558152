# Sourced by scripts and end-to-end tests: a private Xvfb, started and waited for with a deadline.
# shellcheck shell=bash
source "$(dirname "${BASH_SOURCE[0]}")/wait.sh"

# The server picks a free display itself and reports it (-displayfd): choosing one from lock files
# races with every other suite that starts an Xvfb at the same moment.
start_xvfb() {
  local fifo_dir
  fifo_dir=$(mktemp -d)
  mkfifo "$fifo_dir/display"
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -dpi 96 -noreset -nolisten tcp 3>"$fifo_dir/display" >/dev/null 2>&1 &
  XVFB_PID=$!
  local number=""
  # the read ends at the deadline even when the server dies before it writes its number
  read -r -t 20 number <"$fifo_dir/display" || true
  rm -rf "$fifo_dir"
  if [ -z "$number" ]; then
    kill "$XVFB_PID" 2>/dev/null || true
    echo "could not start Xvfb: it reported no display number within 20 s" >&2
    return 1
  fi
  export DISPLAY=":$number"
  # No session bus: without an address, Qt's D-Bus thread forks at every start to launch one (libdbus's
  # autolaunch), and a fork from a threaded sanitizer build can deadlock in the child on the
  # allocator's lock, leaving the program waiting for its bus before its first window.
  export DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent
  if ! wait_until 10 xdpyinfo_ok; then
    kill "$XVFB_PID" 2>/dev/null || true
    echo "could not start Xvfb: display $DISPLAY does not answer" >&2
    return 1
  fi
}

xdpyinfo_ok() { xdpyinfo >/dev/null 2>&1; }

stop_xvfb() {
  [ -n "${XVFB_PID:-}" ] && kill "$XVFB_PID" 2>/dev/null && wait "$XVFB_PID" 2>/dev/null
  return 0
}

window_shown() { xdotool search --onlyvisible --name "^$1\$" >/dev/null 2>&1; }

# wait_for_window NAME SECONDS: waits until a mapped window with that exact name exists.
wait_for_window() { wait_until "$2" window_shown "$1"; }
