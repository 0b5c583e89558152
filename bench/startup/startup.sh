#!/usr/bin/env bash
# Exec to main window mapped under Xvfb, and peak RSS, for marqeth beside a minimal Qt window.
# Prints two ROW lines (ours, then the minimal window as the anchor): median start-up in ms over N runs
# and median peak RSS in MB.
set -euo pipefail
marqeth=$1 minimal=$2 runs=${3:-10}
source "$(dirname "$0")/../../tests/support/xvfb.sh"
start_xvfb >&2
trap stop_xvfb EXIT

measure() { # program -> "ms rss_kb"
  local dir; dir=$(mktemp -d)
  cp "$1" "$dir/"
  local exe="$dir/$(basename "$1")"
  local t0 t1 pid rss
  t0=$(date +%s%N)
  PULSE_SERVER=unix:/nonexistent "$exe" >/dev/null 2>&1 &
  pid=$!
  local deadline=$((SECONDS + 20))
  while ! xdotool search --onlyvisible --name '^Marqeth$' >/dev/null 2>&1; do
    if [ $SECONDS -ge $deadline ]; then
      echo "$1 mapped no window within 20 s" >&2
      kill "$pid"
      return 1
    fi
    sleep 0.002
  done
  t1=$(date +%s%N)
  sleep 0.5 # idle memory: after the first paint has settled
  rss=$(awk '/VmHWM/ {print $2}' "/proc/$pid/status")
  kill "$pid"; wait "$pid" 2>/dev/null || true
  rm -rf "$dir"
  echo "$(( (t1 - t0) / 1000000 )) $rss"
}

median() { sort -n | awk '{a[NR]=$1} END {print (NR%2 ? a[(NR+1)/2] : (a[NR/2]+a[NR/2+1])/2)}'; }

declare -A ms mb
for name in marqeth minimal; do
  exe=${!name}
  results=$(for _ in $(seq "$runs"); do measure "$exe"; done)
  ms[$name]=$(echo "$results" | awk '{print $1}' | median)
  kb=$(echo "$results" | awk '{print $2}' | median)
  mb[$name]=$(awk -v k="$kb" 'BEGIN {printf "%.1f", k/1024}')
done
printf 'ROW\texec to main window mapped under Xvfb, ms (minimal Qt window)\t%s\t%s\t%s\n' "${ms[marqeth]}" "${ms[minimal]}" "$runs"
printf 'ROW\tidle peak RSS, MB (minimal Qt window)\t%s\t%s\t%s\n' "${mb[marqeth]}" "${mb[minimal]}" "$runs"
