#!/usr/bin/env bash
# Builds everything with AddressSanitizer and UndefinedBehaviorSanitizer in build-asan and runs the
# whole test suite there; end-to-end tests then drive the instrumented executable. Any report fails
# its test. Leaks inside the libraries listed in tests/sanitizers/lsan.supp are suppressed, each for
# the reason given there; none of ours is.
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${SANITIZE_BUILD_DIR:-build-asan}

flags="-g -O1 -fno-omit-frame-pointer -fsanitize=address,undefined -fno-sanitize-recover=undefined"
# The build runs the test binaries to list their tests, so the options apply from here on.
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:check_initialization_order=1:strict_init_order=1:detect_stack_use_after_return=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$PWD/tests/sanitizers/lsan.supp:print_suppressions=0}
export MARQETH_SANITIZED=1
# As in scripts/test.sh: unit tests set the offscreen platform themselves, Xvfb tests need xcb.
unset QT_QPA_PLATFORM

start=$SECONDS
cmake -S . -B "$build_dir" -DCMAKE_BUILD_TYPE=None -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" \
  -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" >/dev/null
cmake --build "$build_dir" -j "$(nproc)"
built=$SECONDS
mkdir -p artifacts
status=0
# Tests labelled "load" measure resident memory and time, which shadow memory and the quarantine of
# freed blocks inflate here; they run in the normal build only.
ctest --test-dir "$build_dir" --output-on-failure -j "$(nproc)" --timeout 900 -LE load "$@" || status=$?
echo "sanitizer run: build $((built - start)) s, tests $((SECONDS - built)) s"
exit $status
