#!/usr/bin/env bash
# Installs the Debian packages the game, its tests and its benchmarks use (only those missing),
# as root or through sudo, without upgrading anything else on the system.
set -euo pipefail
packages=(
  # building
  build-essential cmake pkg-config
  # the sanitizer stage and the fuzzers of the test command build with clang; the test command
  # checks the formatting with clang-format and the include layers with a python3 script
  clang libclang-rt-14-dev clang-format python3
  # libraries the build looks for
  libgtest-dev libgmock-dev libbenchmark-dev libsqlite3-dev libsdl2-dev libglm-dev nlohmann-json3-dev
  libcpp-httplib-dev libcurl4-openssl-dev librecast-dev libstb-dev libtweeny-dev
  # OpenGL through glvnd, drawn by Mesa (llvmpipe where there is no GPU)
  libgl-dev libopengl-dev libegl-dev libgl1-mesa-dri
  # the fonts the text is drawn with
  fonts-dejavu-core fonts-wqy-microhei
  # the window tests under a virtual display
  xvfb xauth
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  as_root=()
  [ "$(id -u)" -eq 0 ] || as_root=(sudo)
  "${as_root[@]}" apt-get update -q
  DEBIAN_FRONTEND=noninteractive "${as_root[@]}" apt-get install -y -q --no-upgrade "${missing[@]}"
fi
