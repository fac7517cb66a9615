#!/usr/bin/env bash
# Makes the build's Wine prefix ($WINEPREFIX) once per build folder: the first
# start of a prefix takes many seconds, later ones reuse it. Every test that
# runs a Windows program shares it.
# Environment: WINEPREFIX, DRAVEL_WINE, DRAVEL_WINESERVER, and DRAVEL_XVFB_RUN
# when there is one (the prefix is made on a display, as the scenarios that
# open windows will use it).
set -eu
marker=$WINEPREFIX/dravel-prefix-ready
[ -e "$marker" ] && exit 0
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
if [ -n "${DRAVEL_XVFB_RUN:-}" ] && [ -z "${DRAVEL_ON_DISPLAY:-}" ]; then
  DRAVEL_ON_DISPLAY=1 exec "$DRAVEL_XVFB_RUN" -a -s "-screen 0 1280x1024x24" "$0"
fi
trap '"$DRAVEL_WINESERVER" -k 2>/dev/null || true' EXIT
# A prefix without the marker was left half made.
rm -rf "$WINEPREFIX"
timeout 240 "$DRAVEL_WINE" wineboot -i
# Without a window manager Wine waits for one each time a managed window hides.
# Programs without windows do not read it.
timeout 60 "$DRAVEL_WINE" reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /t REG_SZ /d N /f
timeout 60 "$DRAVEL_WINESERVER" -w
touch "$marker"
