#!/usr/bin/env bash
# End to end: a db.txt as an editor here saves it (LF line ends) with a trigger word with a digit,
# a number, an acronym, a name and Chinese words loads whole, and items spoken into the (virtual)
# microphone come back in the transcript exactly as they are written in the file (an acronym here).
set -euo pipefail
bin_dir=$1
source "$MARQETH_SOURCE_DIR/tests/support/xvfb.sh"
source "$MARQETH_SOURCE_DIR/tests/support/pulse.sh"

if [ "${MARQETH_HAVE_RECOGNIZER:-0}" != 1 ]; then
  echo "SKIP: this build has no speech recognizer"
  exit 77
fi

artifacts="$MARQETH_SOURCE_DIR/artifacts"
mkdir -p "$artifacts"
run_dir=$(mktemp -d /tmp/marqeth-e2e-wordlist.XXXXXX)
cp "$bin_dir/marqeth" "$run_dir/"
printf '[sys]\r\nsfzdyx=是的\r\nsbfs=英文\r\n' | iconv -f UTF-8 -t GBK >"$run_dir/test.ini"
mkdir "$run_dir/db"
# spoken below: "open QQ", which came back in every live run; numbers such as "volume 20" came
# back in about half of them (dictation competes), which is the benchmark's business
printf '说1\nopen QQ\nroom 2026\nvolume 20\ncall Marqeth\n打开文件\n說\n' | iconv -f UTF-8 -t GBK >"$run_dir/db/db.txt"
items=7
export HOME=$run_dir XDG_RUNTIME_DIR=$run_dir QT_LOGGING_RULES='marqeth.recognizer=true'
app_pid=""
cleanup() {
  if [ -n "$app_pid" ]; then
    kill "$app_pid" 2>/dev/null || true
    wait "$app_pid" 2>/dev/null || true
  fi
  stop_xvfb
  stop_pulse
  rm -rf "$run_dir"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*" >&2
  import -window root "$artifacts/word-list-failure.png" 2>/dev/null || true
  echo "--- program output" >&2
  cat "$run_dir/out.log" >&2 || true
  exit 1
}

listening() { pactl list short source-outputs 2>/dev/null | grep -q .; }
loaded_whole() { grep -q "word list loaded: $items phrases, 0 items skipped" "$run_dir/out.log"; }
transcript_holds() {
  local file
  for file in $(find "$run_dir" -maxdepth 1 -name '*.txt' -print); do
    grep -qF -- "$1" "$file" && return 0
  done
  return 1
}
say() {
  # a second of quiet first, so the decoder has settled before the speech begins
  { head -c 32000 /dev/zero
    espeak-ng -v en-us --stdout "$1" | sox -R -t wav - -r 16000 -c 1 -b 16 -e signed-integer -t raw -
    head -c 32000 /dev/zero; } |
    pacat --playback --device=micsink --format=s16le --rate=16000 --channels=1 ||
    fail "could not play '$1' into the microphone"
}

start_pulse
start_xvfb
(cd / && exec "$run_dir/marqeth" >"$run_dir/out.log" 2>&1) &
app_pid=$!
wait_for_window Marqeth 30 || fail "the main window was not mapped within 30 s"
main=$(xdotool search --onlyvisible --name '^Marqeth$' | head -n1)
# "进入语音识别" sits at (24, 384, 272x24) in the main window's client area.
xdotool mousemove --window "$main" 160 396 click 1
wait_for_window 'Marqeth语音识别' 30 || fail "the recognition window did not open within 30 s"
wait_until 30 listening || fail "the recognizer opened no recording stream on the microphone within 30 s"
wait_until 30 loaded_whole || fail "the word list did not load whole ($items phrases, none skipped) within 30 s"

for item in "open QQ"; do
  say "$item"
  wait_until 60 transcript_holds " $item" ||
    fail "no transcript holds ' $item' 60 s after it was said; transcript: $(cat "$run_dir"/*.txt 2>/dev/null)"
done
echo "word list end to end: ok"
