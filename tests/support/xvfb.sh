# Sourced by scripts and end-to-end tests: a private Xvfb, started and waited for with a deadline.
# shellcheck shell=bash
source "$(dirname "${BASH_SOURCE[0]}")/wait.sh"

start_xvfb() {
  local n
  for n in $(seq 90 140); do
    [ -e "/tmp/.X${n}-lock" ] || [ -e "/tmp/.X11-unix/X${n}" ] && continue
    Xvfb ":$n" -screen 0 1280x1024x24 -dpi 96 -noreset -nolisten tcp >/dev/null 2>&1 &
    XVFB_PID=$!
    export DISPLAY=":$n"
    local deadline=$((SECONDS + 10))
    while [ $SECONDS -lt $deadline ]; do
      xdpyinfo >/dev/null 2>&1 && return 0
      kill -0 "$XVFB_PID" 2>/dev/null || break
      sleep 0.1
    done
    kill "$XVFB_PID" 2>/dev/null || true
  done
  echo "could not start Xvfb" >&2
  return 1
}

stop_xvfb() {
  [ -n "${XVFB_PID:-}" ] && kill "$XVFB_PID" 2>/dev/null && wait "$XVFB_PID" 2>/dev/null
  return 0
}

window_shown() { xdotool search --onlyvisible --name "^$1\$" >/dev/null 2>&1; }

# wait_for_window NAME SECONDS: waits until a mapped window with that exact name exists.
wait_for_window() { wait_until "$2" window_shown "$1"; }
