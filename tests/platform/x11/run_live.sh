#!/usr/bin/env bash
# Runs the X11 test program under a private Xvfb: run_live.sh TEST_PROGRAM RIVAL_PROGRAM
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
# shellcheck source=../../support/xvfb.sh
source "$here/../../support/xvfb.sh"
trap stop_xvfb EXIT
start_xvfb
export QT_QPA_PLATFORM=xcb X11_RIVAL="$2"
"$1"
