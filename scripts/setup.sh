#!/usr/bin/env bash
# Installs the Debian packages the game needs (only those missing), as root or through sudo.
set -euo pipefail
packages=(build-essential cmake pkg-config libgtest-dev libgmock-dev libbenchmark-dev libsqlite3-dev
  libsdl2-dev libglm-dev nlohmann-json3-dev libcpp-httplib-dev libcurl4-openssl-dev
  librecast-dev libstb-dev libgl-dev libopengl-dev libegl-dev libgl1-mesa-dri
  fonts-dejavu-core fonts-wqy-microhei xvfb xauth sox libtweeny-dev)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  as_root=()
  [ "$(id -u)" -eq 0 ] || as_root=(sudo)
  "${as_root[@]}" apt-get update -q
  DEBIAN_FRONTEND=noninteractive "${as_root[@]}" apt-get install -y -q "${missing[@]}"
fi
