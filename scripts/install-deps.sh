#!/usr/bin/env bash
# Installs the Debian packages that building, playing and testing need.
# Skips apt entirely when every package is already there; uses sudo only when not root.
set -euo pipefail

PACKAGES=(
  # build
  cmake g++ make pkg-config python3
  libglfw3-dev libois-dev libopenal-dev libogg-dev libvorbis-dev libtheora-dev libstb-dev
  libwxgtk3.2-dev libgtk-3-dev libx11-dev libgtest-dev libgmock-dev
  # tests, tools and benchmarks
  xvfb xauth xdotool libxdamage-dev libxfixes-dev mesa-utils libgl1-mesa-dri libopenal1 clang libclang-rt-14-dev
  libpugixml-dev libbenchmark-dev liblua5.4-dev imagemagick fonts-dejavu-core
)

missing=()
for package in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$package")
  fi
done

if [ "${#missing[@]}" -eq 0 ]; then
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then
  SUDO="sudo"
fi

export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update
$SUDO apt-get install -y --no-install-recommends "${missing[@]}"
