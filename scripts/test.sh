#!/usr/bin/env bash
# Runs every test of the build tree given as $1. Tests that need X or a sound server start their own.
set -euo pipefail
build_dir=${1:-build}
# Unit tests set the offscreen platform themselves; tests that start their own Xvfb need xcb.
unset QT_QPA_PLATFORM
mkdir -p artifacts
ctest --test-dir "$build_dir" --output-on-failure -j "$(nproc)" --timeout 600
