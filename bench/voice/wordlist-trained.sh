#!/usr/bin/env bash
# The offline word-list run (wordlist-offline.sh) before and after training the engine on the
# benchmark's own voice: the training prompts spoken by espeak-ng's en-us voice are adapted with the
# program's training (wordlist_train), the transform is stored where the decoders look for it, in a
# throwaway run directory and home, and the word list is decoded once without and once with it.
# Prompts that hold one of the benchmark's items or free sentences are left out, so that nothing is
# learnt on what is measured. Usage: bench/voice/wordlist-trained.sh build-dir [audio-cache-dir]
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "${1:-$root/build-bench}" && pwd)
cache=${2:-$(mktemp -d /tmp/wordlist-audio.XXXXXX)}
mkdir -p "$cache"
cache=$(cd "$cache" && pwd)
# shellcheck source=wordlist-sets.sh
source "$root/bench/voice/wordlist-sets.sh"

work=$(mktemp -d /tmp/wordlist-trained.XXXXXX)
trap 'rm -rf "$work"' EXIT
# nothing of the user's: the decoders look for a transform in their run directory, the programs
# for their data under the home folder
export HOME=$work/home XDG_DATA_HOME=$work/home/data XDG_CACHE_HOME=$work/home/cache XDG_CONFIG_HOME=$work/home/config
mkdir -p "$HOME" "$work/untrained/run" "$work/trained/run" "$work/prompts-audio"

# a prompt is left out when it and a measured phrase hold one another as whole words
measured=$work/measured
for phrase in "${english[@]}" "${free[@]}" "${free_british[@]}"; do
  printf '%s\n' "${phrase,,}"
done >"$measured"
prompts=$work/prompts
: >"$prompts"
while IFS= read -r prompt; do
  overlap=$(awk -v p=" $prompt " '{ if (index(p, " " $0 " ") || index(" " $0 " ", p)) { print; exit } }' "$measured")
  if [ -n "$overlap" ]; then
    echo "left out of training: \"$prompt\" (holds \"$overlap\")"
  else
    printf '%s\t%s\n' "$prompt" "$(cache=$work/prompts-audio speak en-us "$prompt")" >>"$prompts"
  fi
done < <("$build/bench/voice/wordlist_train" --prompts)
echo "training on $(wc -l <"$prompts") prompts spoken by en-us"
(cd "$work/trained/run" && "$build/bench/voice/wordlist_train" . <"$prompts") >/dev/null 2>"$work/training.log" ||
  {
    cat "$work/training.log"
    exit 1
  }

# each run its own folder for the manifest and results, the recordings shared from the cache;
# WORDLIST_KEEP names a folder to keep the results in (the verdicts' margins, for calibrating)
pids=()
for side in untrained trained; do
  ln -s "$cache"/*.wav "$work/$side/"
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
