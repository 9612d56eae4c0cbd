#!/usr/bin/env bash
# Installs every Debian package the game needs to build, run, test and fuzz.
# One list, kept here only. Safe to run again: apt skips what is installed.
set -euo pipefail

PACKAGES=(
  build-essential cmake pkg-config ccache ninja-build
  libsdl2-dev libsdl2-ttf-dev libsdl2-image-dev libsdl2-mixer-dev
  libbox2d-dev nlohmann-json3-dev
  libvorbis-dev libogg-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  fonts-noto-cjk fonttools python3
  libegl1 libegl-mesa0 libgles2 libgl1-mesa-dri
  xvfb xauth
  clang libclang-rt-dev clang-tidy
  mono-mcs mono-runtime
)

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
