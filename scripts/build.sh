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
# As many jobs as cores, but no more than one for each 2 GB of free memory: a sanitizer build's
# links take over 1.5 GB each, and many at once run the machine out of memory.
jobs=$(nproc)
mem_jobs=$(awk '/^MemAvailable:/ { print int($2 / 2097152) }' /proc/meminfo 2>/dev/null || echo "$jobs")
if [ "${mem_jobs:-0}" -ge 1 ] && [ "$mem_jobs" -lt "$jobs" ]; then jobs=$mem_jobs; fi
cmake --build "$root/$dir" -j "$jobs" "${target[@]}"
