#!/usr/bin/env bash
# Runs a Windows program of the build under 64-bit Wine, in the build tree's own prefix.
#   wine-run.sh PROGRAM [ARGS...]   run a program
#   wine-run.sh --prepare           make a fresh prefix and keep a wine server up for the run
#   wine-run.sh --finish            stop that wine server
set -u
: "${TESSORN_WINEPREFIX:=$PWD/wineprefix}"
export WINEPREFIX="$TESSORN_WINEPREFIX"
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
export TESSORN_HOST_NPROC="$(nproc --all)"  # installed processors, as Windows counts them
case "${1:-}" in
  --prepare)
    wineserver -k >/dev/null 2>&1 || true
    rm -rf "$WINEPREFIX"
    mkdir -p "$WINEPREFIX"
    wineboot -i >/dev/null 2>&1 || true
    wineserver -p >/dev/null 2>&1 || true
    exit 0 ;;
  --finish)
    wineserver -k >/dev/null 2>&1 || true
    exit 0 ;;
esac
exec wine "$@"
