#!/usr/bin/env bash
# Saving a 1 MiB transcript atomically beside a plain write with fsync. Usage: bench/save/run.sh build-dir runs
set -euo pipefail
"$1/bench/save/bench_save" "${2:-30}"
