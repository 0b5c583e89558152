#!/usr/bin/env bash
# End to end: the real executable, copied alone into a fresh run directory, under a private Xvfb.
# A user types 行, clicks "获取拼音", and the output box then holds "xing  hang  heng  ".
set -euo pipefail
bin_dir=$1
source "$MARQETH_SOURCE_DIR/tests/support/xvfb.sh"
source "$MARQETH_SOURCE_DIR/tests/support/main_window.sh"

artifacts="$MARQETH_SOURCE_DIR/artifacts"
mkdir -p "$artifacts"
run_dir=$(mktemp -d /tmp/marqeth-e2e.XXXXXX)
cp "$bin_dir/marqeth" "$run_dir/"
export HOME=$run_dir XDG_RUNTIME_DIR=$run_dir PULSE_SERVER=unix:/nonexistent
app_pid=""
cleanup() {
  [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null
  stop_xvfb
  rm -rf "$run_dir"
}
trap cleanup EXIT

fail() { echo "FAIL: $*" >&2; import -window root "$artifacts/lookup-failure.png" 2>/dev/null || true; exit 1; }

start_xvfb
(cd / && exec "$run_dir/marqeth" >"$run_dir/out.log" 2>&1) &
app_pid=$!
wait_for_window Marqeth 30 || fail "the main window was not mapped within 30 s"
win=$(xdotool search --onlyvisible --name '^Marqeth$' | head -n1)
look_up "$win" "行" "xing  hang  heng  " 20 || true
import -window root "$artifacts/lookup.png"
[ "$LOOKED_UP" = "xing  hang  heng  " ] || fail "output box holds '$LOOKED_UP', expected 'xing  hang  heng  '"
# The folder the executable was copied into is its run directory, whatever the working directory.
[ -f "$run_dir/SkinH_EL.dll" ] || fail "the skin engine was not deployed into the run directory"
echo "look-up end to end: ok (screenshot $artifacts/lookup.png)"
