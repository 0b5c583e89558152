#!/usr/bin/env bash
# Starts the program; on a machine without a display, on a virtual one, with a screenshot to look at.
set -euo pipefail
exe=$(realpath "$1")
rundir=${MARQETH_RUN_DIR:-$(dirname "$exe")}

# Without xdpyinfo (it comes with the headless helpers) a set DISPLAY is taken at its word.
if [ -n "${DISPLAY:-}" ] && { ! command -v xdpyinfo >/dev/null || xdpyinfo >/dev/null 2>&1; }; then
  exec "$exe"
fi

shot=${MARQETH_SCREENSHOT:-$PWD/marqeth-screenshot.png}
echo "No display found: starting marqeth on a virtual display (Xvfb); screenshot: $shot"
source "$(dirname "$0")/../tests/support/xvfb.sh"
start_xvfb
"$exe" &
app=$!
if wait_for_window "Marqeth" 20; then
  import -window root "$shot"
  echo "Screenshot saved to $shot"
else
  echo "The main window did not appear within 20 s" >&2
fi
if [ -t 0 ] && [ -z "${CI:-}" ]; then
  echo "marqeth runs on virtual display $DISPLAY; press Enter to stop it."
  read -r _ || true
fi
kill "$app" 2>/dev/null || true
wait "$app" 2>/dev/null || true
stop_xvfb
