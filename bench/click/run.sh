#!/usr/bin/env bash
# Look-up click to the first audible sample, the real main window beside espeak-ng alone, both under
# a private PulseAudio that this script starts and stops. Usage: bench/click/run.sh build-dir runs
set -euo pipefail
build=$1 runs=${2:-10}
source "$(dirname "$0")/../../tests/support/pulse.sh"
trap stop_pulse EXIT
start_pulse >/dev/null
read -r ours _ < <(QT_QPA_PLATFORM=offscreen "$build/bench/click/bench_click" ours "$runs" 2>/dev/null)
read -r anchor _ < <("$build/bench/click/bench_click" espeak "$runs" 2>/dev/null)
printf 'ROW\tlook-up click to first audio sample, ms (espeak-ng)\t%s\t%s\t%s\n' "$ours" "$anchor" "$runs"
