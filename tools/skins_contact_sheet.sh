#!/usr/bin/env bash
# Builds docs/skins-contact-sheet.png from the screenshots the end-to-end test skins_screens_e2e
# leaves in artifacts/skins (run `ctest -R skins_screens_e2e` first). Run by hand; output committed.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
shots=${1:-$root/artifacts/skins}
out=${2:-$root/docs/skins-contact-sheet.png}
font=$(fc-match -f '%{file}' 'Noto Sans CJK SC')

args=()
for n in $(seq 1 33); do
  shot=$(printf '%s/skin-%02d.png' "$shots" "$n")
  [ -f "$shot" ] || { echo "missing $shot" >&2; exit 1; }
  name=$(sed -n 's/^name = //p' "$(printf '%s/src/skins/data/skin%02d.she.txt' "$root" "$n")")
  args+=(-label "皮肤$n  $name" "$shot")
done
mkdir -p "$(dirname "$out")"
montage -font "$font" -pointsize 15 "${args[@]}" -tile 4x -geometry 330x202+6+6 -background '#f4f4f4' \
  -depth 8 -define png:compression-level=9 "PNG24:$out"
echo "$out: $(identify -format '%wx%h' "$out"), $(stat -c %s "$out") bytes"
