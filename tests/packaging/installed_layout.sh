#!/usr/bin/env bash
# End to end: the program installed into a temporary root owned by root, started through its desktop
# entry's Exec line by the unprivileged user nobody. Its files go to nobody's data folder: the skin
# engine, the settings saved in the settings window, the word-list folder and a transcript; the
# look-up works; nothing under the installed tree changes. Then a second user whose data folder is
# mounted noexec: the program starts with the skin engine installed beside it.
set -euo pipefail
bin_dir=$1
source "$MARQETH_SOURCE_DIR/tests/support/e2e.sh"

[ "$(id -u)" -eq 0 ] || { echo "SKIP: needs root to start the program as nobody"; exit 77; }
e2e_new_folder installed
root=$new_folder
e2e_new_folder home
home=$new_folder
e2e_new_folder home
noexec_home=$new_folder
chmod 0755 "$root"
chown nobody:nogroup "$home" "$noexec_home"
data="$home/.local/share/marqeth"
noexec_data="$noexec_home/.local/share/marqeth"
E2E_PROGRAM_LOG="$home/out.log"
# The program has been reaped when this runs, but the last references to the files it had open or
# mapped there can be dropped by the kernel a moment later on a busy machine: until then umount says
# "target is busy". Retried until it holds, and what still uses the folder is named if it never does.
noexec_unmounted() { ! mountpoint -q "$noexec_data" 2>/dev/null || umount "$noexec_data" 2>/dev/null; }
e2e_before_teardown() {
  wait_until 20 noexec_unmounted && return 0
  echo "FAIL: $noexec_data is still busy 20 s after the programs ended:" >&2
  fuser -vm "$noexec_data" >&2 || true
  umount "$noexec_data"
}

# MARQETH_DEB=path/to/marqeth_*.deb checks the unpacked package instead of the build's install rules.
# The package's program has no test seam: unpacked here it is a copy like any other, in a folder
# nobody may not write, and must not take MARQETH_TEST_INSTALL_PREFIX for where it is installed.
if [ -n "${MARQETH_DEB:-}" ]; then
  dpkg-deb -x "$MARQETH_DEB" "$root" || fail "could not unpack $MARQETH_DEB"
  ! grep -q MARQETH_TEST_INSTALL_PREFIX "$root/usr/bin/marqeth" || fail "the packaged program reads the test prefix"
  start_desktop
  (cd "$home" && exec setpriv --reuid=nobody --regid=nogroup --clear-groups env -i HOME="$home" LANG=C.UTF-8 \
    DISPLAY="$DISPLAY" QT_QPA_PLATFORM=xcb MARQETH_TEST_INSTALL_PREFIX="$root/usr" "$root/usr/bin/marqeth" \
    >"$home/out.log" 2>&1) &
  app_pid=$!
  e2e_track "$app_pid"
  wait_for_window Marqeth 30 || fail "the packaged program showed no window within 30 s"
  grep -q "SkinH_EL.dll" "$home/out.log" || fail "the packaged program took the test prefix: $(cat "$home/out.log")"
  [ ! -e "$data" ] || fail "the packaged program, started outside /usr, made $data"
  echo "packaged program: MARQETH_TEST_INSTALL_PREFIX is ignored"
  exit 0
else
  DESTDIR=$root cmake --install "$MARQETH_BUILD_DIR" --prefix /usr >/dev/null || fail "cmake --install failed"
fi
exec_line=$(sed -n 's/^Exec=//p' "$root/usr/share/applications/org.marqeth.Marqeth.desktop")
[ -x "$root/usr/bin/$exec_line" ] || fail "the desktop entry's Exec line '$exec_line' names no installed program"
[ -f "$root/usr/lib/marqeth/SkinH_EL.dll" ] || fail "the skin engine was not installed in usr/lib/marqeth"
tree_state() { find "$root" -printf '%p %m %U %s %T@\n' | sort; }
before=$(tree_state)

start_desktop
# As a desktop starts an entry: the Exec line looked up in PATH, from the user's home, in a UTF-8
# session (under the C locale the Chinese window titles are not reliably found by name).
# The sanitizer build's options pass through: the suite may run under AddressSanitizer.
sanitizer_options=()
for name in ASAN_OPTIONS UBSAN_OPTIONS LSAN_OPTIONS; do
  [ -n "${!name:-}" ] && sanitizer_options+=("$name=${!name}")
done
session_locale=(LANG=C.UTF-8)
start_as_nobody() { # HOME
  (cd "$1" && exec setpriv --reuid=nobody --regid=nogroup --clear-groups \
    env -i HOME="$1" "${session_locale[@]}" DISPLAY="$DISPLAY" PATH="$root/usr/bin:/usr/bin:/bin" QT_QPA_PLATFORM=xcb \
    PULSE_SERVER=unix:/nonexistent MARQETH_TEST_INSTALL_PREFIX="$root/usr" "${sanitizer_options[@]}" \
    "$exec_line" >"$1/out.log" 2>&1) &
  app_pid=$!
  e2e_track "$app_pid"
}
start_as_nobody "$home"
e2e_wait_for_main_window

[ -f "$data/SkinH_EL.dll" ] || fail "the skin engine was not deployed into $data"
[ "$(stat -c '%a %U' "$data")" = "700 nobody" ] || fail "$data is $(stat -c '%a %U' "$data"), expected 700 nobody"
xprop -id "$main" WM_CLASS | grep -q '"marqeth"' ||
  fail "the window's class ($(xprop -id "$main" WM_CLASS)) does not match the entry's StartupWMClass"

look_up "$main" "行" "xing  hang  heng  " 20 || fail "output box holds '$LOOKED_UP', expected 'xing  hang  heng  '"

# "进入语音识别" at (24, 384, 272x24) of the main window; in the recognition window the transcript box
# at (3, 35, 327x153) and "设置(&S)" at (93, 197, 66x24); in the settings window "设置" at (256, 153, 71x27).
e2e_open_recognition
xdotool mousemove --window "$reco" 160 100 click 1
xdotool type --delay 20 "note"
transcript_written() { grep -qs "note" "$data"/*.txt; }
wait_until 20 transcript_written || fail "no transcript holding 'note' appeared in $data"
[ -d "$data/db" ] || fail "the word-list folder was not created in $data"

xdotool mousemove --window "$reco" 126 209 click 1
wait_for_window '设置' 30 || fail "the settings window did not open within 30 s"
settings=$(window_id '设置')
xdotool mousemove --window "$settings" 291 166 click 1
wait_for_window '成功' 30 || fail "saving the settings showed no confirmation within 30 s"
settings_saved() { grep -qs '^sbfs=' "$data/test.ini"; }
wait_until 20 settings_saved || fail "the settings were not saved to $data/test.ini"
xdotool key Return
mkdir -p "$E2E_ARTIFACTS"
import -window root "$E2E_ARTIFACTS/installed-layout.png" 2>/dev/null || true

[ "$(tree_state)" = "$before" ] || fail "the installed tree changed: $(diff <(echo "$before") <(tree_state) | head -5)"
leftovers=$(find "$data" -not -user nobody -print)
[ -z "$leftovers" ] || fail "files in $data not owned by nobody: $leftovers"
echo "installed layout end to end: ok (files in $data: $(cd "$data" && ls -A | tr '\n' ' '))"

e2e_stop_programs

# A data folder that cannot be created ends the start with a message naming it, and exit code 1.
chown root:root "$noexec_home"
start_as_nobody "$noexec_home"
wait_for_window Marqeth 30 || fail "without a data folder no message was shown within 30 s"
grep -q "无法创建文件夹 $noexec_data：Permission denied" "$noexec_home/out.log" ||
  fail "the message does not name the folder and the reason: $(cat "$noexec_home/out.log")"
box=$(window_id Marqeth)
xdotool windowfocus --sync "$box" key Return
e2e_reap
[ "$app_status" -eq 1 ] || fail "without a data folder the program ended with $app_status, expected 1"
[ ! -e "$noexec_home/.local" ] || fail "a failed start left $noexec_home/.local behind"
echo "data folder that cannot be created: ok"

# The same in a Chinese session (a locale of the test's own): the message and the system's reason
# are both Chinese.
e2e_new_folder locales
localedef -i zh_CN -f UTF-8 "$new_folder/zh_CN.UTF-8" || fail "could not make the locale zh_CN.UTF-8 (package locales)"
chmod 0755 "$new_folder"
session_locale=(LANG=zh_CN.UTF-8 LOCPATH="$new_folder")
start_as_nobody "$noexec_home"
wait_for_window Marqeth 30 || fail "in a Chinese session, without a data folder no message was shown within 30 s"
grep -q "无法创建文件夹 $noexec_data：权限不够" "$noexec_home/out.log" ||
  fail "in a Chinese session the message is not Chinese with a Chinese reason: $(cat "$noexec_home/out.log")"
xdotool windowfocus --sync "$(window_id Marqeth)" key Return
e2e_reap
[ "$app_status" -eq 1 ] || fail "in a Chinese session, without a data folder the program ended with $app_status, expected 1"
session_locale=(LANG=C.UTF-8)
echo "data folder that cannot be created, Chinese session: ok"

mkdir -p "$noexec_data"
if ! mount -t tmpfs -o noexec,size=8m,mode=0700,uid="$(id -u nobody)",gid="$(id -g nobody)" tmpfs "$noexec_data"; then
  echo "could not mount a noexec folder: the fallback to the installed skin engine was not checked"
  exit 0
fi
chown -R nobody:nogroup "$noexec_home"
start_as_nobody "$noexec_home"
wait_for_window Marqeth 30 || fail "with a noexec data folder the main window was not mapped within 30 s"
[ -f "$noexec_data/SkinH_EL.dll" ] || fail "the skin engine was not deployed into the noexec folder"
# The fatal error says so on standard error before its message box (also titled Marqeth) appears.
! grep -q "skin engine" "$noexec_home/out.log" || fail "with a noexec data folder: $(cat "$noexec_home/out.log")"
echo "noexec data folder: ok, the skin engine came from $root/usr/lib/marqeth"
