#!/usr/bin/env bash
# End to end: the real executable in a run directory whose test.ini is read-only. The user opens
# the recognition window, then the settings window, and presses "设置": a warning comes up, never
# the "成功" confirmation, the settings window stays open, and test.ini is as it was.
set -euo pipefail
bin_dir=$1
source "$MARQETH_SOURCE_DIR/tests/support/xvfb.sh"

artifacts="$MARQETH_SOURCE_DIR/artifacts"
mkdir -p "$artifacts"
run_dir=$(mktemp -d /tmp/marqeth-e2e-settings.XXXXXX)
cp "$bin_dir/marqeth" "$run_dir/"
printf '[sys]\r\nsbfs=英文\r\n' | iconv -f UTF-8 -t GBK >"$run_dir/test.ini"
chmod 444 "$run_dir/test.ini"
before=$(sha256sum <"$run_dir/test.ini")
export HOME=$run_dir XDG_RUNTIME_DIR=$run_dir XDG_DATA_HOME=$run_dir/data
app_pid=""
cleanup() {
  if [ -n "$app_pid" ]; then
    kill "$app_pid" 2>/dev/null || true
    wait "$app_pid" 2>/dev/null || true
  fi
  stop_xvfb
  rm -rf "$run_dir"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*" >&2
  import -window root "$artifacts/settings-save-failure.png" 2>/dev/null || true
  echo "--- program output" >&2
  cat "$run_dir/out.log" >&2 || true
  exit 1
}

start_xvfb
(cd / && exec "$run_dir/marqeth" >"$run_dir/out.log" 2>&1) &
app_pid=$!
wait_for_window Marqeth 30 || fail "the main window was not mapped within 30 s"
main=$(xdotool search --onlyvisible --name '^Marqeth$' | head -n1)

# "进入语音识别" sits at (24, 384, 272x24) in the main window's client area.
xdotool mousemove --window "$main" 160 396 click 1
wait_for_window 'Marqeth语音识别' 30 || fail "the recognition window did not open within 30 s"
reco=$(xdotool search --onlyvisible --name '^Marqeth语音识别$' | head -n1)

# "设置(&S)" sits at (93, 197, 66x24) in the recognition window.
xdotool mousemove --window "$reco" 126 209 click 1
wait_for_window '设置' 30 || fail "the settings window did not open within 30 s"
settings=$(xdotool search --onlyvisible --name '^设置$' | head -n1)

# "设置" (按钮1) sits at (256, 153, 71x27) in the settings window.
xdotool mousemove --window "$settings" 291 166 click 1
wait_for_window '保存失败' 30 || {
  window_shown '成功' && fail "the save of a read-only test.ini was confirmed as a success"
  fail "no warning came up within 30 s of pressing 设置"
}
import -window root "$artifacts/settings-save-failure.png" 2>/dev/null || true
! window_shown '成功' || fail "a success confirmation is shown beside the warning"
[ "$(sha256sum <"$run_dir/test.ini")" = "$before" ] || fail "the read-only test.ini was changed"

# Dismissing the warning leaves the settings window open for another try.
warning=$(xdotool search --onlyvisible --name '^保存失败$' | head -n1)
xdotool windowfocus --sync "$warning" key Return
wait_until 20 bash -c "! xdotool search --onlyvisible --name '^保存失败\$' >/dev/null 2>&1" ||
  fail "the warning did not go away on Enter"
window_shown '设置' || fail "the settings window closed although nothing was saved"
echo "settings save failure end to end: ok (screenshot $artifacts/settings-save-failure.png)"
