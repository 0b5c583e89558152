#!/usr/bin/env bash
# The offline word-list run (wordlist-offline.sh) before and after training the engine on the
# benchmark's own voice: the training prompts spoken by espeak-ng's en-us voice are adapted with the
# program's training (wordlist_train), the transform is stored where the decoders look for it, in a
# throwaway run directory and home, and the word list is decoded once without and once with it.
# Prompts that hold one of the benchmark's items or free sentences are left out, so that nothing is
# learnt on what is measured. Usage: bench/voice/wordlist-trained.sh build-dir [audio-cache-dir].
# ROW lines (after training, before it as the anchor, both paddings summed) go to stdout, the detail
# to stderr.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "${1:-$root/build-bench}" && pwd)
work=$(mktemp -d /tmp/wordlist-trained.XXXXXX)
trap 'rm -rf "$work"' EXIT
cache=${2:-$work/audio}
mkdir -p "$cache"
cache=$(cd "$cache" && pwd)
exec 3>&1 1>&2
# shellcheck source=wordlist-sets.sh
source "$root/bench/voice/wordlist-sets.sh"
# nothing of the user's: the decoders look for a transform in their run directory, the programs
# for their data under the home folder
export HOME=$work/home XDG_DATA_HOME=$work/home/data XDG_CACHE_HOME=$work/home/cache XDG_CONFIG_HOME=$work/home/config
mkdir -p "$HOME" "$work/untrained/run" "$work/trained/run" "$work/prompts-audio"

# A prompt is left out when it and a measured phrase hold one another as whole words; in Chinese,
# where each character is a word, when it holds an item or a trigger word.
measured=$work/measured
for phrase in "${english[@]}" "${free[@]}" "${free_british[@]}" "${chinese[@]//[0-9]/}" "${triggers[@]//[0-9]/}"; do
  printf '%s\n' "${phrase,,}"
done >"$measured"
prompts=$work/prompts
: >"$prompts"
# add_prompts VOICE OPTION: the prompts wordlist_train OPTION prints, spoken by VOICE
add_prompts() {
  local prompt overlap
  while IFS= read -r prompt; do
    overlap=$(awk -v p=" $prompt " '
      /[^ -~]/ { if (index(p, $0)) { print; exit } next }
      { if (index(p, " " $0 " ") || index(" " $0 " ", p)) { print; exit } }' "$measured")
    if [ -n "$overlap" ]; then
      echo "left out of training: \"$prompt\" (holds \"$overlap\")"
    else
      printf '%s\t%s\n' "$prompt" "$(cache=$work/prompts-audio speak "$1" "$prompt")" >>"$prompts"
    fi
  done < <("$build/bench/voice/wordlist_train" "$2")
}
add_prompts en-us --prompts
# WORDLIST_TRAIN_MANDARIN=1: the Chinese items' voice read prompts too, as one user says both kinds
[ -z "${WORDLIST_TRAIN_MANDARIN:-}" ] || add_prompts cmn-latn-pinyin --mandarin-prompts
echo "training on $(wc -l <"$prompts") prompts"
(cd "$work/trained/run" && "$build/bench/voice/wordlist_train" . <"$prompts") >/dev/null 2>"$work/training.log" ||
  {
    cat "$work/training.log"
    exit 1
  }

# each run its own folder for the manifest and results, the recordings shared from the cache;
# WORDLIST_KEEP names a folder to keep the results in (the verdicts' margins, for calibrating)
pids=()
shopt -s nullglob # a cache still empty: each run speaks what it needs into its own folder
for side in untrained trained; do
  for file in "$cache"/*.wav; do ln -s "$file" "$work/$side/"; done
  (cd "$work/$side/run" && bash "$root/bench/voice/wordlist-offline.sh" "$build" "$work/$side" >"$work/$side/report") &
  pids+=($!)
done
for pid in "${pids[@]}"; do wait "$pid"; done
for side in untrained trained; do
  echo "==== $side"
  cat "$work/$side/report"
  if [ -n "${WORDLIST_KEEP:-}" ]; then
    cp "$work/$side/results" "$WORDLIST_KEEP/$side-silence"
    cp "$work/$side/results-room" "$WORDLIST_KEEP/$side-room"
  fi
done
# "English a/b, Chinese c/d, free taken e/f", once a padding: the counts summed over both
counts() { grep '^English' "$work/$1/report" | grep -o '[0-9]*/[0-9]*' | awk -F/ -v n="$2" 'NR % 3 == n % 3 { a += $1; b += $2 } END { print a "\t" b }'; }
row() { # label n: the nth count of the report line, trained against untrained
  local trained untrained total
  IFS=$'\t' read -r trained total < <(counts trained "$2")
  IFS=$'\t' read -r untrained _ < <(counts untrained "$2")
  printf 'ROW\tword list after training: %s, of %s\t%s\t%s\t1\n' "$1" "$total" "$trained" "$untrained" >&3
}
row "English items back" 1
row "Chinese items back" 2
row "free sentences taken" 3
