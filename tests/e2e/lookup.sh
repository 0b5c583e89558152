#!/usr/bin/env bash
# End to end: the real executable, copied alone into a fresh run directory, under a private Xvfb.
# A user types 行, clicks "获取拼音", and the output box then holds "xing  hang  heng  ".
set -euo pipefail
bin_dir=$1
source "$MARQETH_SOURCE_DIR/tests/support/e2e.sh"

e2e_run_dir lookup
export PULSE_SERVER=unix:/nonexistent
start_desktop
e2e_start
e2e_wait_for_main_window
look_up "$main" "行" "xing  hang  heng  " 20 || true
mkdir -p "$E2E_ARTIFACTS"
import -window root "$E2E_ARTIFACTS/lookup.png"
[ "$LOOKED_UP" = "xing  hang  heng  " ] || fail "output box holds '$LOOKED_UP', expected 'xing  hang  heng  '"
# The folder the executable was copied into is its run directory, whatever the working directory.
[ -f "$run_dir/SkinH_EL.dll" ] || fail "the skin engine was not deployed into the run directory"
echo "look-up end to end: ok (screenshot $E2E_ARTIFACTS/lookup.png)"
