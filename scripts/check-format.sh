#!/usr/bin/env bash
# Checks that the project's C++ sources are formatted as .clang-format says, changing nothing:
# scripts/check-format.sh [clang-format binary]. Lists every file that differs and exits non-zero
# when there is one. Build trees and anything outside the source folders are left out.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
clang_format=${1:-${CLANG_FORMAT:-clang-format-14}}
if ! command -v "$clang_format" >/dev/null; then
  clang_format=clang-format
fi
dirs=()
for d in framework gameplay services app platform tests bench tools; do
  [ -d "$d" ] && dirs+=("$d")
done
mapfile -d '' files < <(find "${dirs[@]}" -type f \
  \( -name '*.cpp' -o -name '*.cc' -o -name '*.cxx' -o -name '*.h' -o -name '*.hpp' -o -name '*.inl' \) \
  -print0 | sort -z)
differ=()
for f in "${files[@]}"; do
  if ! "$clang_format" --style=file --dry-run --Werror "$f" >/dev/null 2>&1; then
    differ+=("$f")
  fi
done
if [ ${#differ[@]} -gt 0 ]; then
  echo "Not formatted as .clang-format says (${#differ[@]} of ${#files[@]} files):"
  printf '  %s\n' "${differ[@]}"
  exit 1
fi
echo "All ${#files[@]} files are formatted."
