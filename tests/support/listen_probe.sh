# The recognizer's listening probe (tests/platform/sphinx/ListenProbe.cpp) on the virtual microphone
# of a private PulseAudio, for the live test and the recognizer benchmarks. Sourcing this starts
# nothing; it gives a scratch folder $work and cleans everything up when the script exits.
#   start_listen_probe PROBE SECONDS [ITEMS...]   starts PulseAudio and the probe (phrases in
#                                                  $work/out), and waits until it hears the microphone
# shellcheck source=pulse.sh
source "$(dirname "${BASH_SOURCE[0]}")/pulse.sh"

work=$(mktemp -d /tmp/sphinx-probe.XXXXXX)
probe_pid=
stop_listen_probe() {
  local status=$?
  set +e
  if [ $status -ne 0 ]; then # what the probe and the sound server said last, before both are removed
    echo "== the probe's last messages" && tail -n 20 "$work/err" 2>/dev/null
    echo "== PulseAudio's last messages" && tail -n 20 "${PULSE_RUNTIME_PATH:-/nonexistent}/log" 2>/dev/null
  fi >&2
  if [ -n "$probe_pid" ]; then
    kill "$probe_pid" 2>/dev/null
    # the probe ends by the signal just sent (status 143), which is no failure of the caller's
    wait "$probe_pid" 2>/dev/null || true
  fi
  stop_pulse
  rm -rf "$work"
  exit $status
}
trap stop_listen_probe EXIT

start_listen_probe() {
  local probe=$1
  shift
  start_pulse
  : >"$work/out"
  "$probe" "$@" >"$work/out" 2>"$work/err" &
  probe_pid=$!
  wait_for 20 "the recognizer did not start" grep -q '^started 1' "$work/out"
  wait_for 20 "the recognizer never connected to the microphone" \
    bash -c '[ -n "$(pactl list short source-outputs)" ]'
}
