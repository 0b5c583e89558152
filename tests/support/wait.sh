# Sourced by the Xvfb and PulseAudio helpers: polling with a deadline instead of fixed sleeps.
# shellcheck shell=bash

# wait_until SECONDS COMMAND...: true as soon as the command succeeds, false at the deadline.
# Polls every WAIT_POLL_SECONDS (0.1 unless set).
wait_until() {
  local deadline=$((SECONDS + $1))
  shift
  while [ $SECONDS -lt $deadline ]; do
    "$@" && return 0
    sleep "${WAIT_POLL_SECONDS:-0.1}"
  done
  return 1
}

# wait_for SECONDS DESCRIPTION COMMAND...: as wait_until, and says "FAIL: DESCRIPTION" when time is up.
wait_for() {
  local seconds=$1 what=$2
  shift 2
  wait_until "$seconds" "$@" || { echo "FAIL: $what" >&2; return 1; }
}
