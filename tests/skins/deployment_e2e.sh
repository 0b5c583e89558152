#!/usr/bin/env bash
# The real program deploys and loads the skin engine in its run directory: written once, again
# after deletion (also while running), in place of anything else of that name, and a fatal error,
# never a crash, when that cannot be done.
set -euo pipefail
MARQETH_EXE="$1/marqeth"
source "$(dirname "$0")/skins_e2e_lib.sh"
start_desktop

engine_so="$MARQETH_BUILD_DIR/src/skins/engine/libmarqeth_skin_engine.so"
[ -f "$engine_so" ] || fail "the engine library $engine_so was not built"
so_size=$(stat -c %s "$engine_so")
carried_size=88576
# an instrumented engine (the sanitizer run) is larger than the size a release build carries, and
# is carried at its own size
[ "${MARQETH_SANITIZED:-0}" = 1 ] && [ "$so_size" -gt "$carried_size" ] && carried_size=$so_size
[ "$so_size" -le "$carried_size" ] || fail "the engine library ($so_size bytes) has outgrown the carried size $carried_size"

# A start that reaches the main window.
start_and_show() {
  start_app "$1"
  wait_until 20 main_window_shown || fail "$2: the main window did not appear within 20 s: $(cat "$1/log")"
}

# A start that must end with the fatal error: the message box, then exit code 1, no core dump.
expect_fatal_start() {
  local dir=$1 what=$2 box
  shift 2
  start_app "$dir" "$@"
  wait_until 20 grep -q 'skin engine library .*SkinH_EL.dll could not be loaded' "$dir/log" ||
    fail "$what: no fatal error naming SkinH_EL.dll within 20 s: $(cat "$dir/log")"
  wait_until 10 window_shown Marqeth ||
    fail "$what: the message box did not appear"
  box=$(window_id Marqeth)
  [ -z "$(main_window_id)" ] || fail "$what: the main window was shown although the engine cannot load"
  xdotool windowfocus --sync "$box" key Return
  wait_for_exit 10 || fail "$what: the program did not end after the message box was closed"
  [ "$APP_RC" -eq 1 ] || fail "$what: exit code $APP_RC, expected 1 (a signal would be 128 + n)"
  ! ls "$dir" | grep -q '^core' || fail "$what: the program dumped core"
  echo "ok: $what ends with the message box and exit code 1"
}

# First start in an empty directory: the engine is written with the size of the carried library.
run=$(new_run_dir)
start_and_show "$run" "first start"
engine="$run/SkinH_EL.dll"
[ -f "$engine" ] || fail "first start: SkinH_EL.dll was not written"
[ "$(stat -c %s "$engine")" -eq "$carried_size" ] || fail "first start: size $(stat -c %s "$engine"), expected $carried_size"
cmp -s -n "$so_size" "$engine" "$engine_so" || fail "first start: the file is not the engine library"
grep -q "$engine" "/proc/$APP_PID/maps" || fail "first start: the engine was not loaded from the run directory"
echo "ok: first start writes the engine ($carried_size bytes) and loads it from the run directory"

# Deleted while running: the next click on a skin button writes it again.
window=$(main_window_id)
rm "$engine"
click_skin "$window" 5
wait_until 10 test -f "$engine" || fail "a deleted engine was not written again by a click on 单选框5"
[ "$(stat -c %s "$engine")" -eq "$carried_size" ] || fail "the engine rewritten at a click has the wrong size"
stop_app
echo "ok: a click on a skin button writes a deleted engine again"

# Second start: our own engine is kept as it is.
inode=$(stat -c %i "$engine")
start_and_show "$run" "second start"
stop_app
[ "$(stat -c %i "$engine")" = "$inode" ] || fail "second start: our own engine was written again"
echo "ok: a second start keeps the engine that is there"

# Anything else under the name is replaced by the carried engine before it is loaded.
for what in "a different library" "a text file" "a truncated engine"; do
  case $what in
  "a different library") { cat "$engine_so"; printf 'replaced by hand'; } >"$engine" ;;
  "a text file") printf 'not a library\n' >"$engine" ;;
  "a truncated engine") head -c 4096 "$engine_so" >"$engine" ;;
  esac
  start_and_show "$run" "$what named SkinH_EL.dll"
  grep -q "$engine" "/proc/$APP_PID/maps" || fail "$what: the engine was not loaded from the run directory"
  stop_app
  [ "$(stat -c %s "$engine")" -eq "$carried_size" ] && cmp -s -n "$so_size" "$engine" "$engine_so" ||
    fail "$what named SkinH_EL.dll was not replaced by the carried engine"
  echo "ok: $what named SkinH_EL.dll is replaced and the start goes on"
done

# Deleted between runs: the next start writes it again.
rm "$engine"
start_and_show "$run" "start after deletion"
stop_app
cmp -s -n "$so_size" "$engine" "$engine_so" || fail "start after deletion: the engine was not written again"
echo "ok: a start after deletion writes the engine again"

# Nothing usable under the name, and nothing that can be replaced.
run=$(new_run_dir)
mkdir "$run/SkinH_EL.dll"
expect_fatal_start "$run" "a directory named SkinH_EL.dll"

# A run directory the user cannot write to (root writes anywhere, so run as nobody).
run=$(new_run_dir)
expect_fatal_start "$run" "an unwritable run directory" setpriv --reuid=nobody --regid=nogroup --clear-groups
[ ! -e "$run/SkinH_EL.dll" ] || fail "unwritable run directory: something was written"
grep -q 'cannot be written' "$run/log" || fail "unwritable run directory: the message does not say why: $(cat "$run/log")"

run=$(new_run_dir)
printf 'not a library\n' >"$run/SkinH_EL.dll"
expect_fatal_start "$run" "a foreign file in an unwritable run directory" setpriv --reuid=nobody --regid=nogroup --clear-groups
[ "$(cat "$run/SkinH_EL.dll")" = "not a library" ] || fail "the foreign file in an unwritable run directory was changed"
grep -q "not the program's own skin engine" "$run/log" ||
  fail "a foreign file in an unwritable run directory: the message does not say so: $(cat "$run/log")"

# A copy of the program in a folder it may not write, beside a lib/marqeth that someone else
# filled: a copy searches no folder beside itself, so it ends with the fatal error and not one
# instruction of that library runs.
copy=$(mktemp -d "$SKIN_WORK/copy.XXXXXX")
chmod 755 "$copy"
mkdir -p "$copy/bin" "$copy/lib/marqeth" "$copy/marks"
cp "$MARQETH_EXE" "$copy/bin/marqeth"
cp "$MARQETH_BUILD_DIR/tests/skins/libskins_test_not_an_engine.so" "$copy/lib/marqeth/SkinH_EL.dll"
chown nobody "$copy/marks"
expect_fatal_start "$copy/bin" "a copy beside another lib/marqeth" setpriv --reuid=nobody --regid=nogroup \
  --clear-groups env SKINS_TEST_RAN_MARK="$copy/marks/foreign-code-ran"
[ ! -e "$copy/marks/foreign-code-ran" ] || fail "a copy beside another lib/marqeth ran the library found there"
echo "ok: a copy of the program loads nothing from beside the folder it was copied to"
