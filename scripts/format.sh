#!/usr/bin/env bash
# clang-format over the C++ of src, tests, bench and tools with the repository's .clang-format.
#   scripts/format.sh           rewrites the files in place (make format)
#   scripts/format.sh --check   changes nothing; lists what differs and fails (make test, CI)
set -euo pipefail
cd "$(dirname "$0")/.."
# The style is Debian 12's clang-format 14: another version formats some constructs differently.
clang_format=$(command -v clang-format-14 || command -v clang-format || true)
if [ -z "$clang_format" ]; then
  echo "clang-format is missing: bash scripts/setup-deps.sh test" >&2
  exit 2
fi
mapfile -d '' files < <(find src tests bench tools \( -name '*.cpp' -o -name '*.h' \) -print0 | sort -z)
if [ "${1:-}" = --check ]; then
  if ! "$clang_format" --dry-run -Werror "${files[@]}"; then
    echo "clang-format: the files above are not formatted; make format rewrites them" >&2
    exit 1
  fi
else
  "$clang_format" -i "${files[@]}"
fi
