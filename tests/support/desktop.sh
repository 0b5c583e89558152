# Sourced by the end-to-end helpers: a desktop session of the tests' own, as a user's program meets it:
# a private Xvfb, a session bus from dbus-daemon and a window manager (openbox, with Debian's default
# configuration), each waited for with a deadline and ended by stop_desktop.
# shellcheck shell=bash
# shellcheck source=xvfb.sh
source "$(dirname "${BASH_SOURCE[0]}")/xvfb.sh"

DESKTOP_DIR=""
DBUS_PID=""
WM_PID=""

# The window manager has taken over the screen once it names its check window on the root window.
window_manager_ready() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; }

start_session_bus() {
  dbus-daemon --session --nofork --nopidfile --address="unix:path=$DESKTOP_DIR/bus" \
    --print-address=3 3>"$DESKTOP_DIR/bus-address" >/dev/null 2>&1 &
  DBUS_PID=$!
  if ! wait_until 10 test -s "$DESKTOP_DIR/bus-address"; then
    echo "could not start a session bus: dbus-daemon gave no address within 10 s" >&2
    return 1
  fi
  DBUS_SESSION_BUS_ADDRESS=$(head -n1 "$DESKTOP_DIR/bus-address")
  export DBUS_SESSION_BUS_ADDRESS
}

start_window_manager() {
  # its configuration, cache and log live in the session's folder, not in the program's run directory
  HOME=$DESKTOP_DIR XDG_CONFIG_HOME=$DESKTOP_DIR/config XDG_CACHE_HOME=$DESKTOP_DIR/cache \
    openbox --sm-disable >"$DESKTOP_DIR/openbox.log" 2>&1 &
  WM_PID=$!
  if ! wait_until 20 window_manager_ready; then
    echo "could not start the window manager: openbox did not take over the screen within 20 s" >&2
    cat "$DESKTOP_DIR/openbox.log" >&2 || true
    return 1
  fi
}

# start_desktop: Xvfb, then the session bus and the window manager on it. DISPLAY and
# DBUS_SESSION_BUS_ADDRESS are exported for the programs started afterwards.
start_desktop() {
  start_xvfb || return 1
  DESKTOP_DIR=$(mktemp -d /tmp/marqeth-desktop.XXXXXX)
  start_session_bus || return 1
  start_window_manager || return 1
}

stop_desktop() {
  local pid
  for pid in "$WM_PID" "$DBUS_PID"; do
    [ -n "$pid" ] && kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null
  done
  WM_PID="" DBUS_PID=""
  stop_xvfb
  [ -z "$DESKTOP_DIR" ] || rm -rf "$DESKTOP_DIR"
  DESKTOP_DIR=""
  return 0
}

# active_window: the window the window manager says is active (_NET_ACTIVE_WINDOW), as a decimal id.
active_window() {
  local id
  id=$(xprop -root _NET_ACTIVE_WINDOW 2>/dev/null | sed -n 's/.*window id # \(0x[0-9a-f]*\).*/\1/p')
  [ -n "$id" ] && printf '%d\n' "$id"
}

# stacking_order: the managed windows from bottom to top (_NET_CLIENT_LIST_STACKING), decimal ids.
stacking_order() {
  local id
  for id in $(xprop -root _NET_CLIENT_LIST_STACKING 2>/dev/null | sed 's/^[^#]*#//; s/,/ /g'); do
    printf '%d\n' "$id"
  done
}

# stacked_above UPPER LOWER: the window UPPER lies above LOWER in the window manager's stacking order.
stacked_above() {
  local order upper lower
  order=$(stacking_order)
  upper=$(grep -nx "$1" <<<"$order" | cut -d: -f1)
  lower=$(grep -nx "$2" <<<"$order" | cut -d: -f1)
  [ -n "$upper" ] && [ -n "$lower" ] && [ "$upper" -gt "$lower" ]
}
