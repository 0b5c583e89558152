#!/usr/bin/env bash
# One look-up of all readings: ours (Google Benchmark over every position of the hanzi rows) beside
# pinyin-pro over the same characters, installed from npm into a folder of the build's own.
# Usage: bench/pinyin/run.sh build-dir runs. Prints ROW lines on stdout, the rest on stderr.
set -euo pipefail
build=$1 runs=${2:-15}
here=$(cd "$(dirname "$0")" && pwd)

ours=$("$build/bench/pinyin/bench_pinyin" --benchmark_repetitions="$runs" --benchmark_report_aggregates_only=true \
  --benchmark_format=csv 2>/dev/null | awk -F, '/_median"/ {printf "%.1f\n", $3; exit}')

npm_dir=$build/npm
bash "$here/install-pinyin-pro.sh" "$npm_dir"
read -r anchor anchor_runs count < <("$build/src/marqeth-pinyin" --table | awk -F'\t' '$2 != "" {print $2}' |
  node "$here/pinyin-pro.mjs" "$npm_dir" "$runs")
echo "pinyin-pro $(node -p "require('$(realpath "$npm_dir")/node_modules/pinyin-pro/package.json').version"): $anchor ns per character over $count characters" >&2
printf 'ROW\tall readings of one character, ns (pinyin-pro)\t%s\t%s\t%s\n' "$ours" "$anchor" "$runs"
