#!/usr/bin/env bash
# Installs what is missing, builds the Windows program and starts it under Wine:
#   start.sh [ENSEMBLE-FILE]
# The file opens as the program's ensemble (start.sh tests/data/sine-note.ens: a sine instrument
# that the computer keyboard's keys play).
# The program runs on $DISPLAY, or on an Xvfb display of its own when there is none, in the prefix
# build/win/program-prefix, with a PulseAudio null sink as its audio device.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$here"
bash tools/setup.sh
cmake -S . -B build/win -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake -DCMAKE_BUILD_TYPE=Release
cmake --build build/win --target tessorn_program -j "$(nproc)"

export TESSORN_WINEPREFIX="$here/build/win/program-prefix"
if [ -z "${DISPLAY:-}" ]; then
  export TESSORN_XVFB_STATE="$here/build/win/program-xvfb/state"
  bash tools/xvfb-run-fixture.sh --start "$TESSORN_XVFB_STATE"
  trap 'bash tools/xvfb-run-fixture.sh --stop "$TESSORN_XVFB_STATE"' EXIT
  echo "Display: $(awk '{print $1}' "$TESSORN_XVFB_STATE")"
fi
if ! pactl info >/dev/null 2>&1; then
  pulseaudio --daemonize=yes --exit-idle-time=-1 -n -L "module-null-sink sink_name=nullout" \
    -L module-native-protocol-unix >/dev/null 2>&1 || echo "No PulseAudio: the program starts without an audio device"
fi
[ -d "$TESSORN_WINEPREFIX" ] || bash tools/wine-run.sh --prepare
file=()
if [ $# -gt 0 ]; then
  file=("Z:$(realpath "$1" | tr / '\\')")
fi
bash tools/wine-run.sh build/win/src/App/program/tessorn.exe "${file[@]}"
