#!/usr/bin/env bash
# Plays goforward.raw into a private PulseAudio's virtual microphone and expects the recognizer,
# listening to the default source, to hear "go forward ten meters".
set -euo pipefail
probe=$1
source_dir=$(cd "$(dirname "$0")/../../.." && pwd)
# shellcheck source=../../support/pulse.sh
source "$source_dir/tests/support/pulse.sh"

work=$(mktemp -d /tmp/sphinx-live.XXXXXX)
probe_pid=
cleanup() {
  local status=$?
  set +e
  if [ -n "$probe_pid" ]; then
    kill "$probe_pid" 2>/dev/null
    wait "$probe_pid" 2>/dev/null
  fi
  stop_pulse
  rm -rf "$work"
  exit $status
}
trap cleanup EXIT


start_pulse
sox -t raw -r 16000 -e signed-integer -b 16 -c 1 /usr/share/pocketsphinx/test/data/goforward.raw \
  "$work/goforward.wav" pad 0.3 1.0

: >"$work/out"
"$probe" 120 >"$work/out" 2>"$work/err" &
probe_pid=$!
wait_for 20 "the recognizer did not start" grep -q '^started 1' "$work/out"
wait_for 20 "the recognizer never connected to the microphone" \
  bash -c '[ -n "$(pactl list short source-outputs)" ]'

paplay --device=micsink "$work/goforward.wav"
if ! wait_for 20 "no 'go forward ten meters' was recognised" grep -q ' go forward ten meters$' "$work/out"; then
  echo "--- probe output"; cat "$work/out" "$work/err"
  exit 1
fi
echo "PASS: $(grep ' go forward' "$work/out")"
