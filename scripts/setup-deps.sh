#!/usr/bin/env bash
# Installs the Debian packages a purpose needs; does nothing when all are there.
#   scripts/setup-deps.sh run       building and running (make run), plus the virtual display that
#                                   make run falls back to when there is no display
#   scripts/setup-deps.sh test      run's packages plus the test tools (make test)
#   scripts/setup-deps.sh bench     test's packages plus the benchmark tools (make bench)
#   scripts/setup-deps.sh package   building plus the packaging tools (make package)
set -euo pipefail

build=(
  build-essential cmake pkg-config qt6-base-dev qt6-base-dev-tools qt6-base-private-dev libgl1-mesa-dev
  libx11-dev libxtst-dev libxcb1-dev libpng-dev libfontconfig-dev libespeak-ng-dev libpulse-dev libpocketsphinx-dev
  libsphinxbase-dev
)
# What the program reads and starts at run time; the package names the same ones (packaging/Package.cmake).
runtime=(
  espeak-ng-data pocketsphinx-en-us fonts-noto-cjk "pulseaudio|pipewire-pulse"
  sphinxtrain sphinxbase-utils pocketsphinx
  # Qt's own texts (standard buttons, context menus) in the user's language
  qt6-translations-l10n
)
# make run without a display: a virtual one, and the tools that wait for the window and take its picture
headless=(xvfb xauth x11-utils xdotool imagemagick)
test_tools=(
  libgtest-dev libgmock-dev
  # speech and recognition fixtures, and a sound server of the tests' own
  espeak-ng pulseaudio pulseaudio-utils pocketsphinx-testdata sox
  # the end-to-end tests drive a private desktop: Xvfb, a window manager and a session bus
  xvfb xauth x11-utils xdotool xclip imagemagick openbox dbus-daemon
  # fuzzing (libFuzzer ships with clang) and the fault tests
  clang libclang-rt-14-dev strace util-linux
  # a test whose folder stays busy names what holds it (fuser)
  psmisc
  # the desktop entry and the AppStream metadata are validated
  desktop-file-utils appstream
  # a Chinese locale made for a test (localedef), with the C library's messages in Chinese
  locales libc-l10n
  # the formatting and clang-tidy gates
  clang-format-14 clang-tidy-14
)
# make bench: the look-up anchor (pinyin-pro) is installed with npm at bench time
bench_tools=(libbenchmark-dev nodejs time)
package_tools=(dpkg-dev file lintian)

# as scripts/run.sh decides whether to fall back to the virtual display
display_answers() { [ -n "${DISPLAY:-}" ] && { ! command -v xdpyinfo >/dev/null || xdpyinfo >/dev/null 2>&1; }; }

purpose=${1:-test}
case "$purpose" in
  run)
    packages=("${build[@]}" "${runtime[@]}")
    display_answers || packages+=("${headless[@]}")
    ;;
  test) packages=("${build[@]}" "${runtime[@]}" "${test_tools[@]}") ;;
  bench) packages=("${build[@]}" "${runtime[@]}" "${test_tools[@]}" "${bench_tools[@]}") ;;
  package) packages=("${build[@]}" "${package_tools[@]}") ;;
  *)
    echo "usage: $0 run|test|bench|package" >&2
    exit 2
    ;;
esac

installed() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q "install ok installed"; }

# "a|b": either one will do; the first is installed when neither is there
missing=()
for entry in "${packages[@]}"; do
  IFS='|' read -r -a choices <<<"$entry"
  found=false
  for p in "${choices[@]}"; do
    installed "$p" && found=true && break
  done
  $found || [[ " ${missing[*]} " == *" ${choices[0]} "* ]] || missing+=("${choices[0]}")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing missing packages: ${missing[*]}"
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
