# Sourced by the Xvfb and PulseAudio helpers: polling with a deadline instead of fixed sleeps.
# shellcheck shell=bash

# Under the sanitizers (MARQETH_SANITIZED=1) the programs run several times slower, and a loaded
# machine slows them again: a program that starts in a few seconds there took more than 20 under two
# busy loops. Every deadline is then three times as long. A deadline only bounds how long a broken run
# takes to fail; a working one returns as soon as its condition holds.
wait_scale() { if [ "${MARQETH_SANITIZED:-0}" = 1 ]; then echo 3; else echo 1; fi; }

# wait_until SECONDS COMMAND...: true as soon as the command succeeds, false at the deadline (SECONDS
# times wait_scale). Polls every WAIT_POLL_SECONDS (0.1 unless set).
wait_until() {
  local deadline=$((SECONDS + $1 * $(wait_scale)))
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
