#!/usr/bin/env bash
# Word-list recognition through the virtual microphone of a private PulseAudio, with dictation
# competing: one db.txt-like list of English commands (digits, acronyms, names), Chinese items and
# the trigger words (wordlist-sets.sh); each item is spoken once by espeak-ng (English items by
# en-us, Chinese ones by the Mandarin voice), then free sentences that are not in the list, by two
# synthetic voices and real speakers. Prints the share of items that come back exactly as written,
# the share of free sentences reported as an item, and how many were taken for a trigger word.
# Usage: bench/voice/wordlist.sh build-dir. ROW lines go to stdout, the detail to stderr.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "${1:-$root/build-bench}" && pwd)
exec 3>&1 1>&2
set -E # functions too
trap 'echo "wordlist.sh: line $LINENO: \"$BASH_COMMAND\" failed with status $?" >&2' ERR

# shellcheck source=wordlist-sets.sh
source "$root/bench/voice/wordlist-sets.sh"

# shellcheck source=../../tests/support/listen_probe.sh
source "$root/tests/support/listen_probe.sh"

gbk() { printf '%s' "$1" | iconv -f UTF-8 -t GBK; }
items=("${english[@]}")
for item in "${chinese[@]}" "${triggers[2]}" "${triggers[3]}"; do items+=("$(gbk "$item")"); done

start_listen_probe "$build/tests/platform/sphinx/sphinx_listen" 3600 "${items[@]}"
sleep 1 # a freshly connected recording stream delivers silence for its first moments

# says $2 with voice $1 (or plays the recording $2 for the voice "file"); the phrase that came back
# (empty for none) in $heard
say() {
  if [ "$1" = file ]; then
    sox -R "$2" -r 16000 -c 1 -b 16 "$work/say.wav" pad 0.3 1.5 2>/dev/null ||
      sox -R -t raw -r 16000 -e signed-integer -b 16 -c 1 "$2" "$work/say.wav" pad 0.3 1.5
  else
    espeak-ng -v "$1" -w "$work/tts.wav" "$2"
    sox -R "$work/tts.wav" -r 16000 -c 1 -b 16 "$work/say.wav" pad 0.3 1.5
  fi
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
free_taken=0 trigger_taken=0 free_count=0
# hear_free VOICE TEXT: counts it, and whether an item (or a trigger word) was taken for it
hear_free() {
  say "$1" "$2"
  free_count=$((free_count + 1))
  local taken=no phrase item
  IFS='|' read -ra phrases <<<"$heard"
  for phrase in "${phrases[@]}"; do
    for item in "${items[@]}"; do
      [ "$phrase" = "$item" ] && taken=yes
    done
    for item in "${triggers[@]}"; do
      [ "$phrase" = "$(gbk "$item")" ] && trigger_taken=$((trigger_taken + 1))
    done
  done
  [ $taken = yes ] && free_taken=$((free_taken + 1))
  printf '%-40s -> %s%s\n' "$2 ($1)" "$(printf '%s' "$heard" | iconv -f GBK -t UTF-8 -c)" \
    "$([ $taken = yes ] && echo '  (taken for an item)')"
}
for sentence in "${free[@]}"; do hear_free en-us "$sentence"; done
for sentence in "${free_british[@]}"; do hear_free en-gb "$sentence"; done
for file in "${free_real[@]}"; do hear_free file "$file"; done

percent() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.1f", 100 * a / b }'; }
echo "English items back exactly: $english_right/${#english[@]}; Chinese items: $chinese_right/${#chinese[@]};" \
  "free sentences taken for items: $free_taken/$free_count, for a trigger word: $trigger_taken"
printf 'ROW\tword list: English items back exactly, %% (target 95)\t%s\t-\t%s\n' \
  "$(percent $english_right ${#english[@]})" "${#english[@]}" >&3
printf 'ROW\tword list: Chinese items back exactly, %% (target 80)\t%s\t-\t%s\n' \
  "$(percent $chinese_right ${#chinese[@]})" "${#chinese[@]}" >&3
printf 'ROW\tword list: free sentences taken for items, %% (target at most 1)\t%s\t-\t%s\n' \
  "$(percent $free_taken $free_count)" "$free_count" >&3
printf 'ROW\tword list: free sentences taken for a trigger word (target 0)\t%s\t-\t%s\n' \
  "$trigger_taken" "$free_count" >&3
