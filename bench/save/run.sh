#!/usr/bin/env bash
# Saving a 1 MiB transcript atomically beside a plain write with fsync. Usage: bench/save/run.sh build-dir runs
set -euo pipefail
# shellcheck source=../stats.sh
source "$(dirname "$0")/../stats.sh"
# one line of "ours anchor" per round, the two writes of a round one after the other
"$1/bench/save/bench_save" "${2:-30}" |
  pair_row "save a 1 MiB transcript, ms (atomic vs plain write with fsync)" 3
