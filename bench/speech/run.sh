#!/usr/bin/env bash
# Called by bench/run.sh with the build folder: purge medians, ours beside espeak-ng's playback mode,
# under a private PulseAudio that this script starts and stops.
set -euo pipefail
build=${1:-build-bench}
bench=$build/bench/speech/bench_speech
[ -x "$bench" ] || exit 0
source "$(dirname "$0")/../../tests/support/pulse.sh"
trap stop_pulse EXIT
start_pulse >/dev/null

row() { printf '%-44s %14s %14s %8s\n' "$1" "$2" "$3" "$(awk -v a="$2" -v b="$3" 'BEGIN { if (b > 0) printf "%.2f", a / b; else print "-" }')"; }
ours=$("$bench" ours 10 2>/dev/null)
anchor=$("$bench" espeak-playback 10 2>/dev/null)
for after in 0 300; do
  row "stop ${after} ms after speak, ms (median)" \
    "$(echo "$ours" | awk -v k="ours_stop_after_${after}ms" '$1 == k {print $2}')" \
    "$(echo "$anchor" | awk -v k="espeak_playback_stop_after_${after}ms" '$1 == k {print $2}')"
done
