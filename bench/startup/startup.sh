#!/usr/bin/env bash
# Exec to main window mapped under Xvfb and resident memory half a second later, for marqeth beside
# two anchors, plain Qt programs: a window of the main window's size with one label of 输入汉字 at
# 56 px in the CJK face, and the same window empty. A private sound server runs, as on a desktop: our
# speech engine connects to it during the start.
# The three are started in turn within each round, the order rotating from round to round, so that
# a change in the machine's load falls on all of them alike. A first round, not counted, makes each start
# once: ours deploys its skin engine into its fresh folder at its first start, and the copies are read
# from disk. Usage: startup.sh build-dir rounds
set -euo pipefail
build=$1 rounds=${2:-20}
here=$(dirname "$0")
source "$here/../stats.sh"
source "$here/../../tests/support/xvfb.sh"
source "$here/../../tests/support/pulse.sh"
start_xvfb >&2
work=$(mktemp -d)
trap 'stop_pulse; stop_xvfb; rm -rf "$work"' EXIT
start_pulse >/dev/null

# Copied alone into a folder of its own, as a copied executable is used: its run directory is that folder.
mkdir "$work/ours" "$work/anchor"
cp "$build/src/marqeth" "$work/ours/"
cp "$build/bench/startup/bench_plain_window" "$work/anchor/"
probe=$build/bench/startup/bench_startup_probe
programs=("$work/ours/marqeth" "$work/anchor/bench_plain_window" "$work/anchor/bench_plain_window bare")
names=(ours cjk bare)

for round in $(seq -1 $((rounds - 1))); do
  for step in 0 1 2; do
    i=$(((round + 3 + step) % 3))
    # shellcheck disable=SC2086 # the program and its argument
    if ! result=$("$probe" Marqeth ${programs[$i]} 2>&1 >"$work/out"); then
      echo "start-up round $round of ${names[$i]} failed: $result" >&2
      exit 1
    fi
    if [ "$round" -lt 0 ]; then
      echo "warm-up ${names[$i]} $(cat "$work/out")" >&2
      continue
    fi
    echo "$round ${names[$i]} $(cat "$work/out")" | tee -a "$work/all" >&2
  done
done

# columns of $work/all: round name ms vmrss_kb vmhwm_kb
pairs() { # anchor column scale -> "ours anchor" per round
  awk -v anchor="$1" -v column="$2" -v scale="$3" '
    { value[$1, $2] = $column / scale; round[$1] = 1 }
    END { for (r in round) print value[r, "ours"], value[r, anchor] }' "$work/all"
}
pairs cjk 3 1 | pair_row "exec to main window mapped under Xvfb, ms (plain Qt, one CJK label)" 1
pairs bare 3 1 | pair_row "exec to main window mapped under Xvfb, ms (plain Qt, empty window)" 1
pairs cjk 4 1024 | pair_row "VmRSS 0.5 s after mapping, MB (plain Qt, one CJK label)" 1
pairs cjk 5 1024 | pair_row "peak RSS (VmHWM) 0.5 s after mapping, MB (plain Qt, one CJK label)" 1
