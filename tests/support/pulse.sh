# Sourced by end-to-end tests: a private PulseAudio with a speaker sink and a virtual 16 kHz microphone.
# shellcheck shell=bash
source "$(dirname "${BASH_SOURCE[0]}")/wait.sh"
PULSE_DAEMON_SCRIPT="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/pulse_daemon.sh"

start_pulse() {
  export PULSE_RUNTIME_PATH=$(mktemp -d /tmp/marqeth-pulse.XXXXXX)
  export PULSE_STATE_PATH=$PULSE_RUNTIME_PATH PULSE_CONFIG_PATH=$PULSE_RUNTIME_PATH
  export PULSE_SERVER="unix:$PULSE_RUNTIME_PATH/native"
  bash "$PULSE_DAEMON_SCRIPT" "$PULSE_RUNTIME_PATH" >"$PULSE_RUNTIME_PATH/log" 2>&1 &
  PULSE_PID=$!
  local deadline=$((SECONDS + 15))
  while [ $SECONDS -lt $deadline ]; do
    if pactl info >/dev/null 2>&1; then
      pactl set-default-sink spk && pactl set-default-source vmic
      return 0
    fi
    sleep 0.1
  done
  echo "could not start PulseAudio:" >&2
  cat "$PULSE_RUNTIME_PATH/log" >&2
  return 1
}

stop_pulse() {
  [ -n "${PULSE_PID:-}" ] && kill "$PULSE_PID" 2>/dev/null && wait "$PULSE_PID" 2>/dev/null
  [ -n "${PULSE_RUNTIME_PATH:-}" ] && rm -rf "$PULSE_RUNTIME_PATH"
  return 0
}
