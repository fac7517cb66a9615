#!/usr/bin/env bash
# Makes the scenarios' own Wine prefix ($WINEPREFIX) once per build folder:
# the first start of a prefix takes many seconds, later ones reuse it.
# Environment: WINEPREFIX, QUILLET_WINE, QUILLET_WINESERVER.
set -eu
marker=$WINEPREFIX/quillet-prefix-ready
[ -e "$marker" ] && exit 0
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
if [ -z "${QUILLET_ON_DISPLAY:-}" ]; then
  QUILLET_ON_DISPLAY=1 exec xvfb-run -a -s "-screen 0 1280x1024x24" "$0"
fi
trap '"$QUILLET_WINESERVER" -k 2>/dev/null || true' EXIT
rm -rf "$WINEPREFIX"
timeout 240 "$QUILLET_WINE" wineboot -i
# Without a window manager Wine waits for one each time a managed window hides.
timeout 60 "$QUILLET_WINE" reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /t REG_SZ /d N /f
timeout 60 "$QUILLET_WINESERVER" -w
touch "$marker"
