#!/usr/bin/env bash
# Installs what is missing, builds and starts the game. Extra arguments go to the game.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh"
"$root/scripts/build.sh" build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DWC_TESTS=OFF -DWC_BENCH=OFF
exec "$root/build/app/woodcutter" "$@"
