#!/usr/bin/env bash
# Installs what is missing, builds, runs every test, then runs them again under
# AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh"
jobs=$(nproc)
"$root/scripts/build.sh" build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DWC_WERROR=ON
ctest --test-dir "$root/build" --output-on-failure -j "$jobs"
"$root/scripts/build.sh" build-asan -DCMAKE_BUILD_TYPE=Debug -DWC_WERROR=ON -DWC_SANITIZE=ON -DWC_BENCH=OFF
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
# Tests that draw load the system's OpenGL driver, which is opened and closed at run time and
# leaves allocations the leak checker cannot attribute; they run with every check but that one.
gl_tests='RenderImage|BootImage|LevelImage|DesktopHost'
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 ctest --test-dir "$root/build-asan" --output-on-failure -j "$jobs" -E "$gl_tests"
ASAN_OPTIONS=detect_leaks=0:abort_on_error=1 ctest --test-dir "$root/build-asan" --output-on-failure -j "$jobs" -R "$gl_tests"
echo "All tests passed."
