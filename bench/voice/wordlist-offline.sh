#!/usr/bin/env bash
# The word-list benchmark's recordings decoded straight from files (no sound server, a few seconds
# instead of minutes), for calibrating the recognizer: prints each recording's result and the same
# three shares as wordlist.sh, once with silence and once with a quiet room's noise around each
# recording. Usage: bench/voice/wordlist-offline.sh build-dir [audio-cache-dir]
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "${1:-$root/build-bench}" && pwd)
cache=${2:-$(mktemp -d /tmp/wordlist-audio.XXXXXX)}
mkdir -p "$cache"
# shellcheck source=wordlist-sets.sh
source "$root/bench/voice/wordlist-sets.sh"

manifest=$cache/manifest
items=$cache/items
: >"$manifest"
printf '%s\n' "${english[@]}" "${chinese[@]}" "${triggers[2]}" "${triggers[3]}" >"$items"
for item in "${english[@]}"; do printf 'english\t%s\t%s\n' "$item" "$(speak en-us "$item")"; done >>"$manifest"
for item in "${chinese[@]}"; do printf 'chinese\t%s\t%s\n' "$item" "$(speak cmn-latn-pinyin "$item")"; done >>"$manifest"
said=$cache/said # which sentence each file holds, for the report
for sentence in "${free[@]}"; do printf '%s\t%s\n' "$(speak en-us "$sentence")" "$sentence"; done >"$said"
for sentence in "${free_british[@]}"; do printf '%s\t%s (en-gb)\n' "$(speak en-gb "$sentence")" "$sentence"; done >>"$said"
cut -f1 "$said" | sed 's/^/free\t\t/' >>"$manifest"
for file in "${free_real[@]}"; do printf 'free\t\t%s\n' "$file"; done >>"$manifest"

# each recording padded with digital silence, then with a quiet room's noise: the two runs side by side
# (margins move with what surrounds the speech, and a bar must hold in both)
if [ -z "${WORDLIST_REUSE:-}" ]; then
  "$build/bench/voice/wordlist_decode" "$items" <"$manifest" >"$cache/results" &
  "$build/bench/voice/wordlist_decode" --room-noise "$items" <"$manifest" >"$cache/results-room" &
  wait
fi
for padding in silence room; do
  results=$cache/results
  [ $padding = silence ] || results=$cache/results-room
  echo "== padded with $padding"
  awk -F'\t' -v items="$items" -v said="$said" '
    BEGIN { while ((getline line < items) > 0) item[line] = 1
            while ((getline line < said) > 0) { split(line, f, "\t"); text[f[1]] = f[2] } }
    { n[$1]++
      if ($1 != "free") { if ($4 == $2) right[$1]++; else print "missed  " $1 ": " $2 " -> " $4 }
      else { split($4, heard, "|"); for (i in heard) if (heard[i] in item) { taken++; print "taken   free: " ($3 in text ? text[$3] : $3) " -> " $4; break } } }
    END { printf "English %d/%d, Chinese %d/%d, free taken %d/%d\n", right["english"], n["english"], right["chinese"], n["chinese"], taken, n["free"] }
  ' "$results"
done
