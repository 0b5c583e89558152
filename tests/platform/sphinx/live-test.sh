#!/usr/bin/env bash
# Plays goforward.raw into a private PulseAudio's virtual microphone and expects the recognizer,
# listening to the default source, to hear "go forward ten meters".
set -euo pipefail
probe=$1
source_dir=$(cd "$(dirname "$0")/../../.." && pwd)
# shellcheck source=../../support/listen_probe.sh
source "$source_dir/tests/support/listen_probe.sh"

start_listen_probe "$probe" 120
sox -t raw -r 16000 -e signed-integer -b 16 -c 1 /usr/share/pocketsphinx/test/data/goforward.raw \
  "$work/goforward.wav" pad 0.3 1.0

paplay --device=micsink "$work/goforward.wav"
if ! wait_for 20 "no 'go forward ten meters' was recognised" grep -q ' go forward ten meters$' "$work/out"; then
  echo "--- probe output"; cat "$work/out" "$work/err"
  exit 1
fi
echo "PASS: $(grep ' go forward' "$work/out")"
