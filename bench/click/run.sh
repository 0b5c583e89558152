#!/usr/bin/env bash
# Look-up click to the first audible sample, the real main window beside espeak-ng alone, both under
# a private PulseAudio that this script starts and stops. The two run in alternating batches of ten
# rounds each, so that a change in the machine's load falls on both alike; round i of a batch of ours
# is paired with round i of the anchor's batch next to it. Usage: bench/click/run.sh build-dir rounds
set -euo pipefail
build=$1 rounds=${2:-20}
batch=10
here=$(dirname "$0")
source "$here/../stats.sh"
source "$here/../../tests/support/pulse.sh"
work=$(mktemp -d)
trap 'stop_pulse; rm -rf "$work"' EXIT
start_pulse >/dev/null
program=$build/bench/click/bench_click
{ read -r words_per_minute && IFS= read -r text; } < <("$program" anchor-input)

batches=$(((rounds + batch - 1) / batch))
for b in $(seq "$batches"); do
  # the side that goes first alternates too: the first batch of a process pays for a cold cache
  if ((b % 2)); then order=(ours espeak); else order=(espeak ours); fi
  for side in "${order[@]}"; do
    # The first round of a process is left out, for both sides alike: it took 0.5 to 0.8 s either way,
    # the time the fresh PulseAudio streams take to carry sound from the player to the monitor.
    if [ "$side" = ours ]; then
      command=("$program" ours $((batch + 1)))
    else
      command=("$program"_espeak $((batch + 1)) "$words_per_minute" "$text")
    fi
    if ! times=$(QT_QPA_PLATFORM=offscreen "${command[@]}"); then
      echo "click batch $b of $side failed" >&2
      exit 1
    fi
    echo "$side: $times (the first left out)" >&2
    tr ' ' '\n' <<<"$times" | tail -n +2 >"$work/$side"
  done
  paste -d ' ' "$work/ours" "$work/espeak"
done | pair_row "look-up click to first audio sample, ms (espeak-ng)" 2
