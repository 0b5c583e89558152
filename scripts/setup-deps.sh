#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing need; does nothing when all are there.
set -euo pipefail

packages=(
  # build
  build-essential cmake pkg-config qt6-base-dev qt6-base-dev-tools qt6-base-private-dev libgl1-mesa-dev
  libx11-dev libxtst-dev libxcb1-dev libgtest-dev libgmock-dev libbenchmark-dev
  # speech and recognition
  libespeak-ng-dev espeak-ng-data espeak-ng libpulse-dev pulseaudio pulseaudio-utils
  libpocketsphinx-dev libsphinxbase-dev pocketsphinx-en-us pocketsphinx-testdata sox
  sphinxtrain sphinxbase-utils pocketsphinx
  # fonts and input methods for Chinese text
  fonts-noto-cjk
  # headless display and the tools the end-to-end tests drive it with
  xvfb xauth x11-utils xdotool xclip imagemagick
  # fuzzing (libFuzzer ships with clang) and the fault tests
  clang libclang-rt-14-dev strace util-linux
  # make bench: the look-up anchor (pinyin-pro) is installed with npm at bench time
  nodejs
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing missing packages: ${missing[*]}"
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
