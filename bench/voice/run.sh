#!/usr/bin/env bash
# The recognizer's figures: real-time factor and word error rate against pocketsphinx's own decoder
# on its test recordings, and the time from the end of speech to the recognized handler through a
# virtual microphone of a private PulseAudio. Usage: bench/voice/run.sh build-dir [runs]
# (the build folder of make bench, configured with -DMARQETH_BENCH=ON). ROW lines go to stdout, the
# detailed tables to stderr.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "${1:-$root/build-bench}" && pwd)
runs=${2:-5}
# shellcheck source=../stats.sh
source "$root/bench/stats.sh"

echo "== Decoding pocketsphinx's test recordings (real-time factor: lower is faster)" >&2
# One process of each side a round, the side that goes first alternating; round i of ours and of the
# anchor make one interleaved pair. The last round's word errors make the WER row.
mapfile -t model < <("$build/bench/voice/sphinx_bench" --model)
decoded=$(mktemp)
for round in $(seq "$runs"); do
  verbose=()
  [ "$round" -eq "$runs" ] && verbose=(-v)
  ours=("$build/bench/voice/sphinx_bench" "${verbose[@]}")
  plain=("$build/bench/voice/sphinx_bench_plain" "${model[@]}" "${verbose[@]}")
  if ((round % 2)); then "${ours[@]}" && "${plain[@]}"; else "${plain[@]}" && "${ours[@]}"; fi |
    sed "s/^/$round\t/" >>"$decoded"
done
rtf() { awk -F'\t' -v name="$1" '$2 == "RTF" && $3 == name { print $4 }' "$decoded"; }
paste -d ' ' <(rtf "ours, dictation") <(rtf pocketsphinx) |
  pair_row "recognizer real-time factor, dictation (pocketsphinx alone)" 3
awk -F'\t' -v last="$runs" '
  $1 == last && $2 == "WER" { errors[$3] += $5; words[$3] += $6 }
  $2 == "RTF" { rtf[$3] = rtf[$3] " " $4 }
  END {
    for (d in rtf) printf "%-24s RTF per round:%s; WER %.1f%%\n", d, rtf[d], 100 * errors[d] / words[d] > "/dev/stderr"
    printf "ROW\trecognizer WER %%, all test recordings (pocketsphinx alone)\t%.1f\t%.1f\t%d\n",
      100 * errors["ours, dictation"] / words["ours, dictation"],
      100 * errors["pocketsphinx"] / words["pocketsphinx"], last
  }' "$decoded"
rm -f "$decoded"
exec 3>&1 1>&2 # what follows is for the reader, but for the last ROW line

# shellcheck source=../../tests/support/listen_probe.sh
source "$root/tests/support/listen_probe.sh"

WAIT_POLL_SECONDS=0.02 # the latency figures come from the probe; this only paces the waiting

listen="$build/tests/platform/sphinx/sphinx_listen"
start_listen_probe "$listen" 600 "open file" "close window" "next page"
sleep 1 # a freshly connected recording stream delivers silence for its first moments

# Each recording: 0.3 s of quiet, the speech, 1.5 s of quiet.
sox -t raw -r 16000 -e signed-integer -b 16 -c 1 /usr/share/pocketsphinx/test/data/goforward.raw \
  "$work/0.wav" pad 0.3 1.5
texts=("go forward ten meters (goforward.raw)" "open file" "the weather is nice today" "close window"
  "my brother lives in a small town" "next page")
i=1
for text in "${texts[@]:1}"; do
  espeak-ng -v en-us -w "$work/tts.wav" "$text"
  sox -R "$work/tts.wav" -r 16000 -c 1 -b 16 "$work/$i.wav" pad 0.3 1.5
  i=$((i + 1))
done

echo
echo "== End of speech to the recognized handler, through the virtual microphone"
printf '%-38s %-34s %9s\n' "played" "recognized" "latency"
latencies=()
for n in 0 1 2 3 4 5; do
  file="$work/$n.wav"
  lines_before=$(wc -l <"$work/out")
  speech_end=$("$listen" --speech-end "$file")
  duration=$(soxi -D "$file")
  paplay --device=micsink "$file"
  played_end=$(date +%s.%N)
  wait_for 10 "nothing recognised for $file" bash -c "[ \$(wc -l <'$work/out') -gt $lines_before ]"
  line=$(sed -n "$((lines_before + 1))p" "$work/out")
  heard_at=${line%% *}
  phrase=${line#* }
  latency=$(awk -v h="$heard_at" -v p="$played_end" -v d="$duration" -v e="$speech_end" \
    'BEGIN { printf "%.3f", h - (p - (d - e)) }')
  latencies+=("$latency")
  printf '%-38s %-34s %8.3fs\n' "${texts[$n]}" "$phrase" "$latency"
  # let a late second phrase of the same recording show up before the next one starts
  sleep 0.5
done
printf '%s\n' "${latencies[@]}" | sort -n | awk '{a[NR]=$1} END {printf "latency: min %.3f s, median %.3f s, max %.3f s (target: at most 0.5 s)\n", a[1], a[int((NR+1)/2)], a[NR]}'
median_ms=$(printf '%s\n' "${latencies[@]}" | sort -n | awk '{a[NR]=$1} END {printf "%.0f", 1000 * (NR % 2 ? a[(NR+1)/2] : (a[NR/2]+a[NR/2+1])/2)}')
printf 'ROW\tend of speech to recognized, ms (no anchor; aim 500)\t%s\t-\t%s\n' "$median_ms" "${#latencies[@]}" >&3
