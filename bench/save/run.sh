#!/usr/bin/env bash
# Saving a 1 MiB transcript atomically beside a plain write with fsync, in alternating batches of ten
# rounds, each batch a process of its own, the side that goes first alternating too; round i of a batch
# of ours is paired with round i of the anchor's batch next to it. Usage: bench/save/run.sh build-dir runs
set -euo pipefail
build=$1 rounds=${2:-30}
batch=10
# shellcheck source=../stats.sh
source "$(dirname "$0")/../stats.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for b in $(seq $(((rounds + batch - 1) / batch))); do
  if ((b % 2)); then order=(bench_save bench_save_plain); else order=(bench_save_plain bench_save); fi
  for side in "${order[@]}"; do
    "$build/bench/save/$side" "$batch" >"$work/$side"
  done
  paste -d ' ' "$work/bench_save" "$work/bench_save_plain"
done | pair_row "save a 1 MiB transcript, ms (atomic vs plain write with fsync)" 3
