#!/usr/bin/env bash
# Installs what the build and the tests need on a Debian machine (run as root). Installs only
# what is missing, so a second run costs nothing.
set -euo pipefail
packages=(
  cmake ninja-build ccache clang-format python3 python3-numpy python3-mido
  python3-pil fonts-dejavu-core
  python3-scipy python3-soundfile
  sox sndfile-programs
  g++ clang g++-mingw-w64-x86-64-posix mingw-w64-tools binutils-mingw-w64-x86-64
  wine wine64 fonts-wine
  libboost-dev googletest
  xvfb xauth imagemagick xdotool
  pulseaudio pulseaudio-utils
  liblo-tools python3-liblo iproute2
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
