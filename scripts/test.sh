#!/usr/bin/env bash
# Installs what is missing, builds, runs every test with GCC (RelWithDebInfo, warnings as errors),
# then builds everything again with clang under AddressSanitizer and UndefinedBehaviorSanitizer,
# runs every test there and fuzzes each libFuzzer target for a short fixed time (WC_FUZZ_SECONDS,
# 20 s by default). Each stage sets every option it relies on, so a build tree left by another
# command (the play command switches tests off) is brought back; a stage that runs no test fails.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh"
# The include arrows follow the layers, and every source is formatted as .clang-format says.
"$root/scripts/check-layers.sh"
"$root/scripts/check-format.sh"
jobs=$(nproc)
# Every run writes its tests' scratch files under a temp folder of its own, so two runs on one
# machine never share a file.
TMPDIR=$(mktemp -d "${TMPDIR:-/tmp}/woodcutter-tests-XXXXXX")
export TMPDIR
trap 'rm -rf "$TMPDIR"' EXIT
fuzz_seconds=${WC_FUZZ_SECONDS:-20}
# A compiler cache, where there is one, keeps the second compiler's build short.
launcher=()
if command -v ccache >/dev/null; then
  launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi

# configure DIR CC CXX [cmake options...]: CMake keeps the compiler of a tree's first
# configuration, so a tree made with another compiler (the play command's, say) starts afresh.
configure() {
  local name=$1 dir=$root/$1 cc=$2 cxx=$3
  shift 3
  local compiler=(-DCMAKE_C_COMPILER="$cc" -DCMAKE_CXX_COMPILER="$cxx")
  if [ -f "$dir/CMakeCache.txt" ]; then
    local cached
    cached=$(sed -n 's/^CMAKE_CXX_COMPILER:[A-Z]*=//p' "$dir/CMakeCache.txt")
    if [ "$(readlink -f "$cached")" = "$(readlink -f "$(command -v "$cxx")")" ]; then
      compiler=()
    else
      rm -rf "$dir/CMakeCache.txt" "$dir/CMakeFiles"
    fi
  fi
  CC=$cc CXX=$cxx "$root/scripts/build.sh" "$name" "${compiler[@]}" "${launcher[@]}" \
    -DWC_WERROR=ON -DWC_TESTS=ON -DWC_BENCH=ON -DWC_MODULES= "$@"
}

configure build gcc g++ -DCMAKE_BUILD_TYPE=RelWithDebInfo -DWC_SANITIZE=OFF -DWC_FUZZ=OFF
ctest --test-dir "$root/build" --output-on-failure --no-tests=error -j "$jobs"

configure build-asan clang clang++ -DCMAKE_BUILD_TYPE=Debug -DWC_SANITIZE=ON -DWC_FUZZ=ON \
  -DWC_FUZZ_SECONDS="$fuzz_seconds"
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
# Tests that draw load the system's OpenGL driver, which is opened and closed at run time and
# leaves allocations the leak checker cannot attribute; they run with every check but that one.
gl_tests='RenderImage|BootImage|TermsAlertImage|LevelImage|DialogImage|RewardImage|DesktopHost'
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 ctest --test-dir "$root/build-asan" --output-on-failure \
  --no-tests=error -j "$jobs" -E "$gl_tests"
ASAN_OPTIONS=detect_leaks=0:abort_on_error=1 ctest --test-dir "$root/build-asan" --output-on-failure \
  --no-tests=error -j "$jobs" -R "$gl_tests"
echo "All tests passed."
