#!/usr/bin/env bash
# Whole sentences read in context, ours beside pinyin-pro on the same sentences in the same run: the
# polyphone accuracy over the development split of the CPP benchmark, the time per sentence, the peak
# memory of converting them all from the command line, and the wall time of one short conversion.
# The accuracy is also given for each half: the context model learnt from the sentences on even lines
# (counting from 0), so the odd half, held out from it, is the honest estimate.
# Usage: bench/pinyin/text.sh build-dir rounds. Prints ROW lines on stdout, the rest on stderr.
set -euo pipefail
build=$1 rounds=${2:-10}
here=$(cd "$(dirname "$0")" && pwd)
data=${MARQETH_CPP_DIR:-$here/../../../shared/data/cpp-polyphones}
if [ ! -f "$data/dev.sent" ] || [ ! -f "$data/dev.lb" ]; then
  echo "no CPP development split (dev.sent, dev.lb) in $data; set MARQETH_CPP_DIR" >&2
  exit 1
fi
npm_dir=$build/npm
bash "$here/install-pinyin-pro.sh" "$npm_dir"
cli=$build/src/marqeth-pinyin

read -r ours_right total ours_ns ours_even even_total ours_odd odd_total < <("$build/bench/pinyin/bench_text_readings" "$data/dev.sent" "$data/dev.lb" "$rounds")
read -r anchor_right anchor_total anchor_ns anchor_even _ anchor_odd _ < <(node "$here/pinyin-pro-text.mjs" "$npm_dir" "$data/dev.sent" "$data/dev.lb" "$rounds")
[ "$total" = "$anchor_total" ] || { echo "ours read $total sentences, pinyin-pro $anchor_total" >&2; exit 1; }
echo "CPP development split: ours $ours_right/$total, pinyin-pro $anchor_right/$total polyphones right;" \
  "learnt-from half (even lines) ours $ours_even/$even_total, pinyin-pro $anchor_even/$even_total;" \
  "held-out half (odd lines) ours $ours_odd/$odd_total, pinyin-pro $anchor_odd/$odd_total" >&2

# the sentences without the marks around their polyphone, as a user would feed them
plain=$(mktemp /tmp/marqeth-cpp-plain.XXXXXX)
peak=$(mktemp /tmp/marqeth-cpp-peak.XXXXXX)
trap 'rm -f "$plain" "$peak" "${long:-}"' EXIT
sed 's/\xe2\x96\x81//g' "$data/dev.sent" >"$plain"
# and the same sentences as one line of about 4 MB, which the command line converts in pieces
long=$(mktemp /tmp/marqeth-cpp-long.XXXXXX)
for _ in 1 2 3 4 5 6 7 8 9 10 11 12; do tr -d '\n' <"$plain"; done >"$long"
echo >>"$long"

# the largest peak RSS (MB) of a command over three runs, standard input from a file. GNU time forks
# from a small process: a child forked from Python would report Python's own pages as its peak.
peak_mb() { # input command...
  local input=$1 most=0 kb
  shift
  for _ in 1 2 3; do
    /usr/bin/time -f %M -o "$peak" "$@" <"$input" >/dev/null 2>&1
    kb=$(tail -n 1 "$peak")
    [ "$kb" -gt "$most" ] && most=$kb
  done
  awk -v k="$most" 'BEGIN { printf "%.1f", k / 1024 }'
}
# the median wall time (ms) of a command over some runs, after one not counted
median_ms() { # runs command...
  python3 - "$@" <<'PY'
import statistics, subprocess, sys, time
runs, command = int(sys.argv[1]), sys.argv[2:]
walls = []
for _ in range(runs + 1):
    start = time.perf_counter()
    subprocess.run(command, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, check=True)
    walls.append((time.perf_counter() - start) * 1000)
print(f"{statistics.median(walls[1:]):.2f}")
PY
}
ours_mb=$(peak_mb "$plain" "$cli" --text)
ours_long_mb=$(peak_mb "$long" "$cli" --text)
ours_mb=$(awk -v a="$ours_mb" -v b="$ours_long_mb" 'BEGIN { print (b > a ? b : a) }')
anchor_mb=$(peak_mb "$plain" node "$here/pinyin-pro-text.mjs" "$npm_dir" convert)
ours_ms=$(median_ms 20 "$cli" --text 行长)
anchor_ms=$(median_ms 20 node "$here/pinyin-pro-text.mjs" "$npm_dir" convert 行长)

percent() { awk -v r="$1" -v t="$2" 'BEGIN { printf "%.2f", 100 * r / t }'; }
printf 'ROW\tCPP dev polyphones read right, %% (pinyin-pro 3.29.5)\t%s\t%s\t1\n' \
  "$(percent "$ours_right" "$total")" "$(percent "$anchor_right" "$total")"
printf 'ROW\t  of them the odd lines, held out from the context model, %%\t%s\t%s\t1\n' \
  "$(percent "$ours_odd" "$odd_total")" "$(percent "$anchor_odd" "$odd_total")"
printf 'ROW\t  of them the even lines, which it learnt from, %%\t%s\t%s\t1\n' \
  "$(percent "$ours_even" "$even_total")" "$(percent "$anchor_even" "$even_total")"
printf 'ROW\treading one CPP dev sentence, us (pinyin-pro)\t%s\t%s\t%s\n' \
  "$(awk -v n="$ours_ns" 'BEGIN { printf "%.2f", n / 1000 }')" "$(awk -v n="$anchor_ns" 'BEGIN { printf "%.1f", n / 1000 }')" "$rounds"
echo "peak RSS of --text: $ours_long_mb MB on the sentences as one line of $(wc -c <"$long") bytes" >&2
printf 'ROW\tpeak RSS of --text, CPP dev sentences, MB (node + pinyin-pro)\t%s\t%s\t3\n' "$ours_mb" "$anchor_mb"
printf 'ROW\tmarqeth-pinyin --text 行长, ms wall (node + pinyin-pro)\t%s\t%s\t20\n' "$ours_ms" "$anchor_ms"
