#!/usr/bin/env bash
# Regenerates the desktop icons in data/icons (SVG and PNGs), which the windows also take as their icon.
# Run by hand after changing the drawing; the output is committed. Needs a configured build/.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
cmake --build "$build" --target marqeth_icon_generator
rm -rf data/icons/hicolor
QT_QPA_PLATFORM=offscreen "$build/tools/icons/marqeth_icon_generator" data/icons/hicolor
find data/icons/hicolor -type f | sort
