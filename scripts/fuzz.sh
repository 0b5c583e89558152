#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (ASan + UBSan + coverage) in build-fuzz and runs each in turn.
#   scripts/fuzz.sh [SECONDS]   fuzz each target SECONDS (default 60), growing build-fuzz/corpus/<name>
#                               from the committed seeds (make fuzz)
#   scripts/fuzz.sh --smoke     each target for FUZZ_SMOKE_SECONDS (default 3) from the committed seeds
#                               only, writing nothing back (make test)
# A broken invariant or a sanitizer report fails the run; the input is saved under artifacts/fuzz/.
set -euo pipefail
cd "$(dirname "$0")/.."

mode=long
seconds=60
case "${1:-}" in
  --smoke) mode=smoke; seconds=${FUZZ_SMOKE_SECONDS:-3} ;;
  "") ;;
  *) seconds=$1 ;;
esac
build_dir=${FUZZ_BUILD_DIR:-build-fuzz}

flags="-g -O1 -fno-omit-frame-pointer -fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined"
CC=clang CXX=clang++ cmake -S . -B "$build_dir" -DCMAKE_BUILD_TYPE=None -DMARQETH_FUZZ=ON \
  -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" \
  -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" >/dev/null
if ! cmake --build "$build_dir" -j "$(nproc)" --target marqeth_fuzz_targets >"$build_dir/fuzz-build.log" 2>&1; then
  tail -n 40 "$build_dir/fuzz-build.log" >&2
  echo "building the fuzz targets failed (log: $build_dir/fuzz-build.log)" >&2
  exit 1
fi

export ASAN_OPTIONS=${ASAN_OPTIONS:-abort_on_error=0:detect_leaks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$PWD/tests/sanitizers/lsan.supp:print_suppressions=0}
mkdir -p artifacts/fuzz
scratch=$(mktemp -d /tmp/marqeth-fuzz.XXXXXX)
trap 'rm -rf "$scratch"' EXIT

failed=()
printf '%-18s %12s %8s  %s\n' target executions corpus result
for exe in "$build_dir"/tests/fuzz/fuzz_*; do
  [ -f "$exe" ] && [ -x "$exe" ] || continue
  name=${exe##*/fuzz_}
  seeds=tests/fuzz/corpus/$name
  if [ "$mode" = smoke ]; then
    work=$scratch/$name
  else
    work=$build_dir/corpus/$name
  fi
  mkdir -p "$work"
  max_len=4096
  [ "$name" = profile_file ] && max_len=24576
  log=$scratch/$name.log
  result=ok
  # New inputs go to the first folder only, so the committed seeds stay as they are.
  "$exe" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=$max_len \
    -print_final_stats=1 -artifact_prefix="artifacts/fuzz/$name-" "$work" "$seeds" >"$log" 2>&1 || result=FAILED
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n1)
  units=$(find "$work" -type f | wc -l)
  printf '%-18s %12s %8s  %s\n' "$name" "${runs:-?}" "$units" "$result"
  if [ "$result" != ok ]; then
    failed+=("$name")
    cp "$log" "artifacts/fuzz/$name.log"
    grep -E 'invariant broken|ERROR: |runtime error|SUMMARY' "$log" | head -n 20 >&2 || tail -n 30 "$log" >&2
  fi
done

if [ ${#failed[@]} -gt 0 ]; then
  echo "fuzzing found faults in: ${failed[*]} (inputs and logs in artifacts/fuzz/)" >&2
  exit 1
fi
