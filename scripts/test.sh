#!/usr/bin/env bash
# Runs every test of the build tree given as $1. Tests that need X or a sound server start their own.
set -euo pipefail
build_dir=${1:-build}
# Unit tests set the offscreen platform themselves; tests that start their own Xvfb need xcb.
unset QT_QPA_PLATFORM
mkdir -p artifacts
ctest --test-dir "$build_dir" --output-on-failure -j "$(nproc)" --timeout 600
# The libFuzzer targets over their committed seeds, a few seconds each (clang build in build-fuzz).
bash "$(dirname "$0")/fuzz.sh" --smoke
# The whole suite again under AddressSanitizer and UndefinedBehaviorSanitizer. It is a second full
# build, so it runs in CI (CI=true) or when asked for (MARQETH_FULL_TESTS=1); `make sanitize` alone.
if [ "${CI:-}" = true ] || [ "${MARQETH_FULL_TESTS:-0}" = 1 ]; then
  bash "$(dirname "$0")/sanitize.sh"
fi
