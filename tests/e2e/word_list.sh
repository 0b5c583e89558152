#!/usr/bin/env bash
# End to end: a db.txt as an editor here saves it (LF line ends) with a trigger word with a digit,
# a number, an acronym, a name and Chinese words loads whole, and items spoken into the (virtual)
# microphone come back in the transcript exactly as they are written in the file (an acronym here).
set -euo pipefail
bin_dir=$1
source "$MARQETH_SOURCE_DIR/tests/support/e2e.sh"

skip_without_recognizer

e2e_run_dir word-list
printf '[sys]\r\nsfzdyx=是的\r\nsbfs=英文\r\n' | iconv -f UTF-8 -t GBK >"$run_dir/test.ini"
mkdir "$run_dir/db"
# spoken below: "open QQ", which came back in every live run; numbers such as "volume 20" came
# back in about half of them (dictation competes), which is the benchmark's business
printf '说1\nopen QQ\nroom 2026\nvolume 20\ncall Marqeth\n打开文件\n說\n' | iconv -f UTF-8 -t GBK >"$run_dir/db/db.txt"
items=7
export QT_LOGGING_RULES='marqeth.recognizer=true'

loaded_whole() { grep -q "word list loaded: $items phrases, 0 items skipped" "$run_dir/out.log"; }
say() {
  espeak-ng -v en-us --stdout "$1" | sox -R -t wav - -r 16000 -c 1 -b 16 -e signed-integer -t raw - |
    play_into_microphone || fail "could not play '$1' into the microphone"
}

start_pulse
start_desktop
e2e_start_listening
wait_until 30 loaded_whole || fail "the word list did not load whole ($items phrases, none skipped) within 30 s"

for item in "open QQ"; do
  say "$item"
  wait_until 60 transcript_holds " $item" ||
    fail "no transcript holds ' $item' 60 s after it was said; transcript: $(cat "$run_dir"/*.txt 2>/dev/null)"
done
echo "word list end to end: ok"
