#!/usr/bin/env bash
# Purge medians, ours beside espeak-ng's playback mode, under a private PulseAudio that this script
# starts and stops. Usage: bench/speech/run.sh build-dir runs. Prints ROW lines.
set -euo pipefail
build=${1:-build-bench} runs=${2:-10}
bench=$build/bench/speech/bench_speech
source "$(dirname "$0")/../../tests/support/pulse.sh"
trap stop_pulse EXIT
start_pulse >/dev/null

ours=$("$bench" "$runs" 2>/dev/null)
anchor=$("$bench"_espeak "$runs" 2>/dev/null)
for after in 0 300; do
  printf 'ROW\tstop %s ms after speak, ms (espeak-ng playback mode)\t%s\t%s\t%s\n' "$after" \
    "$(echo "$ours" | awk -v k="ours_stop_after_${after}ms" '$1 == k {print $2}')" \
    "$(echo "$anchor" | awk -v k="espeak_playback_stop_after_${after}ms" '$1 == k {print $2}')" "$runs"
done
