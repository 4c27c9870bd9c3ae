#!/usr/bin/env bash
# Runs a Windows program of the build under 64-bit Wine, in the build tree's own prefix.
#   wine-run.sh PROGRAM [ARGS...]   run a program
#   wine-run.sh --prepare           make a fresh prefix and keep a wine server up for the run
#   wine-run.sh --finish            stop that wine server
# With TESSORN_XVFB_STATE naming the state file of the run's X server (xvfb-run-fixture.sh), programs
# get that server as their display, and the prefix shows every window in a virtual desktop of
# 1280x1024 (the whole screen of that server).
set -u
: "${TESSORN_WINEPREFIX:=$PWD/wineprefix}"
if [ -n "${TESSORN_XVFB_STATE:-}" ] && [ -s "$TESSORN_XVFB_STATE" ]; then
  DISPLAY="$(awk '{print $1}' "$TESSORN_XVFB_STATE")"
  export DISPLAY
fi
export WINEPREFIX="$TESSORN_WINEPREFIX"
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d;winedbg.exe=d"
export TESSORN_HOST_NPROC="$(nproc --all)"  # installed processors, as Windows counts them

# Wine draws the caption buttons (and scroll arrows and check marks) with its "Marlett" font; without
# it they show the letters "0 1 r". Debian's fonts-wine puts the font in /usr/share/wine/fonts, where
# this Wine does not look, while it loads every font in the prefix's C:\windows\Fonts: the prefix
# gets a copy, also one made before the package was installed (at its next run).
provide_marlett() {
  local font=/usr/share/wine/fonts/marlett.ttf fonts="$WINEPREFIX/drive_c/windows/Fonts"
  if [ -f "$font" ] && [ -d "$fonts" ] && [ ! -f "$fonts/marlett.ttf" ]; then
    cp "$font" "$fonts/marlett.ttf"
  fi
}
case "${1:-}" in
  --prepare)
    wineserver -k >/dev/null 2>&1 || true
    rm -rf "$WINEPREFIX"
    mkdir -p "$WINEPREFIX"
    wineboot -i >/dev/null 2>&1 || true
    provide_marlett
    wine reg add 'HKCU\Software\Wine\Explorer' /v Desktop /d Default /f >/dev/null 2>&1 || true
    wine reg add 'HKCU\Software\Wine\Explorer\Desktops' /v Default /d 1280x1024 /f >/dev/null 2>&1 || true
    # The run's own Xvfb has no window manager: windows that Wine lets a window manager manage wait
    # two seconds for it at every hide (closing a dialog, a window, the program), so none are.
    if [ -n "${TESSORN_XVFB_STATE:-}" ]; then
      wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1 || true
    fi
    wineserver -p >/dev/null 2>&1 || true
    exit 0 ;;
  --finish)
    wineserver -k >/dev/null 2>&1 || true
    exit 0 ;;
esac
provide_marlett
exec wine "$@"
