#!/usr/bin/env bash
# Installs what is missing, builds and starts the game. Extra arguments go to the game.
# Only the game's program is built; the tests and benchmarks stay as the build tree has them
# (switched on by default), so the test command after this one still builds and runs them all.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh"
"$root/scripts/build.sh" build --target woodcutter -DCMAKE_BUILD_TYPE=RelWithDebInfo -DWC_SANITIZE=OFF -DWC_MODULES=
exec "$root/build/app/woodcutter" "$@"
