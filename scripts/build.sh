#!/usr/bin/env bash
# Configures and builds one build tree: scripts/build.sh DIR [--target NAME] [cmake options...]
# Every option the caller relies on is passed on each run: a build tree's cache keeps what an
# earlier command set, so an option left out means "whatever was there before".
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
dir=$1; shift
target=()
if [ "${1:-}" = "--target" ]; then
  target=(--target "$2")
  shift 2
fi
cmake -S "$root" -B "$root/$dir" "$@" >/dev/null
cmake --build "$root/$dir" -j "$(nproc)" "${target[@]}"
