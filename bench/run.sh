#!/usr/bin/env bash
# make bench: a release build with the benchmarks, then one table of our figures beside their anchors,
# measured in the same run. Each area's script prints "ROW<TAB>figure<TAB>ours<TAB>anchor<TAB>runs" lines,
# with a fifth field for the spread where it measures ours and the anchor in interleaved pairs, on stdout
# and everything else on stderr, which goes to build-bench/bench.log.
set -euo pipefail
cd "$(dirname "$0")/.."
build=build-bench
runs=${BENCH_RUNS:-20}
log=$build/bench.log

cmake -S . -B $build -DCMAKE_BUILD_TYPE=Release -DMARQETH_BENCH=ON >/dev/null
cmake --build $build -j "$(nproc)" --target marqeth marqeth-pinyin sphinx_listen bench_pinyin bench_text_readings \
  bench_plain_window bench_startup_probe bench_speech bench_speech_espeak sphinx_bench sphinx_bench_plain first_utterance \
  wordlist_decode wordlist_train bench_save bench_save_plain bench_click bench_click_espeak >/dev/null
: >"$log"

rows=()
collect() { # label command... : keeps the ROW lines, logs the rest, notes a failed area in the table
  local label=$1 out status=0
  shift
  echo "== $label" >>"$log"
  out=$("$@" 2>>"$log") || status=$?
  if [ $status -eq 0 ]; then
    while IFS= read -r line; do
      [[ $line == ROW$'\t'* ]] && rows+=("${line#ROW$'\t'}") || echo "$line" >>"$log"
    done <<<"$out"
  else
    # what it printed before it failed, and how it ended (above 128: killed by signal N - 128)
    echo "$out" >>"$log"
    echo "== $label: exit status $status" >>"$log"
    rows+=("$label: failed, see $log"$'\t-\t-\t-\t-')
  fi
}

echo "measuring; details in $log" >&2
collect "look-up" bash bench/pinyin/run.sh $build 15
collect "whole texts" bash bench/pinyin/text.sh $build 10
# A start scatters by a fifth from round to round on a shared machine: twice the rounds keep the
# median steady between runs, at under a second a round.
collect "start-up" bash bench/startup/startup.sh $build "$((runs * 2))"
# A first sample reaches the monitor on one of the sound server's render ticks, so single rounds
# scatter over about 6 ms of an 8 ms figure: four times the rounds keep the ratio steady between runs.
collect "click to sound" bash bench/click/run.sh $build "$((runs * 4))"
collect "purge" bash bench/speech/run.sh $build "$runs"
collect "recognizer" bash bench/voice/run.sh $build 5
collect "word list" bash bench/voice/wordlist.sh $build
collect "word list after training" bash bench/voice/wordlist-trained.sh $build
collect "first utterance" "$build/bench/voice/first_utterance"
collect "save" bash bench/save/run.sh $build 30

echo
printf '%-62s %10s %10s %8s %5s  %s\n' "figure (anchor)" "ours" "anchor" "ratio" "runs" "spread"
for row in "${rows[@]}"; do
  IFS=$'\t' read -r name ours anchor n spread pairs_ratio <<<"$row"
  ratio=$(awk -v a="$ours" -v b="$anchor" -v p="$pairs_ratio" 'BEGIN { if (p + 0 > 0) r = p; else if (b + 0 > 0 && a ~ /^[0-9.]+$/) r = a / b; else { print "-"; exit } printf (r < 0.1 ? "%.2g" : "%.2f"), r }')
  printf '%-62s %10s %10s %8s %5s  %s\n' "$name" "$ours" "$anchor" "$ratio" "$n" "${spread:--}"
done
echo
echo "ours and anchor are medians over the runs shown; ratio = ours / anchor (below 1: ours is faster or smaller),"
echo "the median of the ratios of interleaved pairs where measured so, and spread the middle half (25th-75th percentile) of them."
