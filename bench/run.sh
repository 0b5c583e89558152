#!/usr/bin/env bash
# make bench: a release build with the benchmarks, then one table of our figures beside their anchors.
set -euo pipefail
cd "$(dirname "$0")/.."
build=build-bench
cmake -S . -B $build -DCMAKE_BUILD_TYPE=Release -DMARQETH_BENCH=ON >/dev/null
cmake --build $build -j "$(nproc)" >/dev/null

runs=10
printf '%-44s %14s %14s %8s\n' "figure" "ours" "anchor" "ratio"
row() { printf '%-44s %14s %14s %8s\n' "$1" "$2" "$3" "$(awk -v a="$2" -v b="$3" 'BEGIN { if (b > 0) printf "%.2f", a / b; else print "-" }')"; }

if [ -x $build/bench/pinyin/bench_pinyin ]; then
  ns=$($build/bench/pinyin/bench_pinyin --benchmark_format=csv 2>/dev/null | awk -F, 'NR > 1 && /AllReadings/ {gsub(/"/, "", $1); print $3; exit}')
  row "allReadings, ns per look-up (no anchor yet)" "${ns:-?}" "0"
fi

startup=$(bash bench/startup/startup.sh $build/src/marqeth $build/bench/startup/bench_minimal_window $runs)
ours=$(echo "$startup" | awk '$1 == "marqeth"') anchor=$(echo "$startup" | awk '$1 == "minimal"')
row "exec to window mapped, ms (median of $runs)" "$(echo "$ours" | cut -d' ' -f2)" "$(echo "$anchor" | cut -d' ' -f2)"
row "idle peak RSS, MB (median of $runs)" "$(echo "$ours" | cut -d' ' -f3)" "$(echo "$anchor" | cut -d' ' -f3)"

for extra in bench/speech/run.sh bench/voice/run.sh; do
  [ -f "$extra" ] && bash "$extra" "$build" || true
done
