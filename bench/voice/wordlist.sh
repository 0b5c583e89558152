#!/usr/bin/env bash
# Word-list recognition through the virtual microphone of a private PulseAudio, with dictation
# competing: one db.txt-like list of English commands (digits, acronyms, names) and Chinese items of
# 2-4 characters; each item is spoken once by espeak-ng (English items by en-us, Chinese ones by the
# Mandarin voice), then free sentences that are not in the list. Prints the share of items that come
# back exactly as written and the share of free sentences reported as an item.
# Usage: bench/voice/wordlist.sh build-dir. ROW lines go to stdout, the detail to stderr.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "${1:-$root/build-bench}" && pwd)
exec 3>&1 1>&2
set -E # functions too
trap 'echo "wordlist.sh: line $LINENO: \"$BASH_COMMAND\" failed with status $?" >&2' ERR

english=("open QQ" "room 2026" "volume 20" "play track 12" "page 3" "channel 7" "open USB drive"
  "open the PDF" "BBC news" "open WeChat" "call Marqeth" "send to Xiaomi" "call Zhang Wei"
  "meet Alice at 9" "dial 911" "print 2 copies" "open the FAQ" "check the CPU" "start the VPN"
  "call Bob" "email Linda" "open Spotify" "next slide" "go to line 40" "zoom to 150"
  "set alarm for 6" "play CNN" "open GitHub" "call Taobao" "save as HTML" "open Baidu" "stop at 5")
chinese=(你好 谢谢 早上好 再见 吃饭 打开文件 关闭窗口 下一页 上一页 说1 所以 北京 上海 天气 音乐 电话
  朋友 学习 工作 中国 电脑 手机 开始 停止 保存 删除 复制 粘贴 打印 发送 明天 今天)
free=("the weather is nice today" "please send me the report by friday" "my brother lives in a small town"
  "go forward ten meters" "i would like a cup of coffee" "where is the train station"
  "the meeting starts at noon" "she reads a book every night" "we walked along the river"
  "turn off the lights when you leave" "how much does this cost" "the children are playing outside"
  "can you help me with this" "it was raining all morning" "dinner is ready" "i lost my keys again"
  "the shop closes early on sunday" "he plays the piano very well" "let us meet tomorrow"
  "this road leads to the old bridge" "the cat is sleeping on the sofa" "i forgot to call him back"
  "the movie was too long" "open the window a little" "my phone battery is almost empty"
  "we need more paper for the printer" "the bus was late this morning" "thank you very much"
  "see you next week" "what time is it now")

# shellcheck source=../../tests/support/listen_probe.sh
source "$root/tests/support/listen_probe.sh"

gbk() { printf '%s' "$1" | iconv -f UTF-8 -t GBK; }
items=("${english[@]}")
for item in "${chinese[@]}"; do items+=("$(gbk "$item")"); done

start_listen_probe "$build/tests/platform/sphinx/sphinx_listen" 3600 "${items[@]}"
sleep 1 # a freshly connected recording stream delivers silence for its first moments

# says $2 with voice $1; the phrase that came back (empty for none) in $heard
say() {
  espeak-ng -v "$1" -w "$work/tts.wav" "$2"
  sox -R "$work/tts.wav" -r 16000 -c 1 -b 16 "$work/say.wav" pad 0.3 1.5
  local before
  before=$(wc -l <"$work/out")
  paplay --device=micsink "$work/say.wav"
  wait_until 6 bash -c "[ \$(wc -l <'$work/out') -gt $before ]" || true
  sleep 0.5 # a late second phrase of the same utterance is counted with it
  heard=$(sed -n "$((before + 1)),\$p" "$work/out" | cut -d' ' -f2- | paste -sd'|')
}

english_right=0 chinese_right=0 free_taken=0
echo "== English items"
for item in "${english[@]}"; do
  say en-us "$item"
  [ "$heard" = "$item" ] && english_right=$((english_right + 1))
  printf '%-24s -> %s\n' "$item" "$heard"
done
echo "== Chinese items (Mandarin voice)"
for item in "${chinese[@]}"; do
  say cmn-latn-pinyin "$item"
  heard=$(printf '%s' "$heard" | iconv -f GBK -t UTF-8 -c)
  [ "$heard" = "$item" ] && chinese_right=$((chinese_right + 1))
  printf '%-24s -> %s\n' "$item" "$heard"
done
echo "== Free sentences"
for sentence in "${free[@]}"; do
  say en-us "$sentence"
  taken=no
  IFS='|' read -ra phrases <<<"$heard"
  for phrase in "${phrases[@]}"; do
    for item in "${items[@]}"; do
      [ "$phrase" = "$item" ] && taken=yes
    done
  done
  [ $taken = yes ] && free_taken=$((free_taken + 1))
  printf '%-40s -> %s%s\n' "$sentence" "$heard" "$([ $taken = yes ] && echo '  (taken for an item)')"
done

percent() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.1f", 100 * a / b }'; }
echo "English items back exactly: $english_right/${#english[@]}; Chinese items: $chinese_right/${#chinese[@]};" \
  "free sentences taken for items: $free_taken/${#free[@]}"
printf 'ROW\tword list: English items back exactly, %% (target 95)\t%s\t-\t%s\n' \
  "$(percent $english_right ${#english[@]})" "${#english[@]}" >&3
printf 'ROW\tword list: Chinese items back exactly, %% (target 80)\t%s\t-\t%s\n' \
  "$(percent $chinese_right ${#chinese[@]})" "${#chinese[@]}" >&3
printf 'ROW\tword list: free sentences taken for items, %% (target at most 2)\t%s\t-\t%s\n' \
  "$(percent $free_taken ${#free[@]})" "${#free[@]}" >&3
