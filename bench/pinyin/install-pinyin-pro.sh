#!/usr/bin/env bash
# Installs the anchor both pinyin rows compare with, pinyin-pro at a fixed version, into a folder of
# the build's own (npm_dir), unless that version is there already.
set -euo pipefail
npm_dir=$1
version=3.29.5
package=$npm_dir/node_modules/pinyin-pro/package.json
if [ ! -f "$package" ] || [ "$(node -p "require('$(realpath "$package")').version")" != "$version" ]; then
  echo "installing pinyin-pro $version into $npm_dir" >&2
  mkdir -p "$npm_dir"
  npm install --prefix "$npm_dir" --no-audit --no-fund --silent "pinyin-pro@$version" >&2
fi
