#!/usr/bin/env bash
# End to end: the real executable in a run directory whose test.ini is read-only. The user opens
# the recognition window, then the settings window, and presses "设置": a warning comes up, never
# the "成功" confirmation, the settings window stays open, and test.ini is as it was.
set -euo pipefail
bin_dir=$1
source "$MARQETH_SOURCE_DIR/tests/support/e2e.sh"

e2e_run_dir settings-save
printf '[sys]\r\nsbfs=英文\r\n' | iconv -f UTF-8 -t GBK >"$run_dir/test.ini"
chmod 444 "$run_dir/test.ini"
before=$(sha256sum <"$run_dir/test.ini")
export XDG_DATA_HOME=$run_dir/data

start_desktop
e2e_start
e2e_wait_for_main_window
e2e_open_recognition

# "设置(&S)" sits at (93, 197, 66x24) in the recognition window.
xdotool mousemove --window "$reco" 126 209 click 1
wait_for_window '设置' 30 || fail "the settings window did not open within 30 s"
settings=$(window_id '设置')

# "设置" (按钮1) sits at (256, 153, 71x27) in the settings window.
xdotool mousemove --window "$settings" 291 166 click 1
wait_for_window '保存失败' 30 || {
  window_shown '成功' && fail "the save of a read-only test.ini was confirmed as a success"
  fail "no warning came up within 30 s of pressing 设置"
}
mkdir -p "$E2E_ARTIFACTS"
import -window root "$E2E_ARTIFACTS/settings-save-failure.png" 2>/dev/null || true
! window_shown '成功' || fail "a success confirmation is shown beside the warning"
[ "$(sha256sum <"$run_dir/test.ini")" = "$before" ] || fail "the read-only test.ini was changed"

# Dismissing the warning leaves the settings window open for another try.
warning=$(window_id '保存失败')
xdotool windowfocus --sync "$warning" key Return
wait_until 20 window_gone '保存失败' || fail "the warning did not go away on Enter"
window_shown '设置' || fail "the settings window closed although nothing was saved"
echo "settings save failure end to end: ok (screenshot $E2E_ARTIFACTS/settings-save-failure.png)"
