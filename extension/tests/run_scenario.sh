#!/usr/bin/env bash
# Runs one quillet scenario, sketchup.exe <scenario> [arguments...], from a
# layout folder of the Windows build, under Wine on a private Xvfb display at
# the given logical pixels per inch, with a time limit.
# usage: run_scenario.sh <layout folder> <dpi> <scenario> [arguments...]
# Environment: WINEPREFIX (made by cmake/prepare_wine_prefix.sh), DRAVEL_WINE,
# DRAVEL_WINESERVER, and QUILLET_SCREENSHOT (a .png path) for "screenshot".
set -u
folder=$1
dpi=$2
shift 2
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
if [ -z "${QUILLET_ON_DISPLAY:-}" ]; then
  QUILLET_ON_DISPLAY=1 exec xvfb-run -a -s "-screen 0 1280x1024x24" "$0" "$folder" "$dpi" "$@"
fi

# The prefix is shared with the programs' tests, whose server may still be
# waiting to exit, started without this display: a fresh one starts here.
# The old server is waited for: a Wine program started while it is still
# going away can fail at once, without a word.
stop_server() {
  "$DRAVEL_WINESERVER" -k 2>/dev/null
  "$DRAVEL_WINESERVER" -w 2>/dev/null
}
stop_server
# Nothing of the prefix may outlive this display, least of all a hung program.
trap stop_server EXIT

# Read by every Wine process when it starts. A second try after a fresh
# server: the first program of a display has been seen to fail so on a
# loaded machine.
for attempt in 1 2; do
  timeout 60 "$DRAVEL_WINE" reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD \
    /d "$dpi" /f >/dev/null && break
  if [ "$attempt" = 2 ]; then
    echo "could not set the display's pixels per inch"
    exit 1
  fi
  stop_server
done

cd "$folder" || exit 1
if [ "$1" = screenshot ]; then
  exchange=$(mktemp -d)
  timeout 60 "$DRAVEL_WINE" ./sketchup.exe screenshot "Z:${exchange//\//\\}\\box-open" \
    "Z:${exchange//\//\\}\\shot-taken" &
  program=$!
  for _ in $(seq 300); do
    [ -e "$exchange/box-open" ] || ! kill -0 "$program" 2>/dev/null && break
    sleep 0.1
  done
  if [ -e "$exchange/box-open" ]; then
    import -window root "${QUILLET_SCREENSHOT:-quillet-box.png}" || echo "no screenshot taken"
  fi
  touch "$exchange/shot-taken"
  wait "$program"
  status=$?
  rm -rf "$exchange"
else
  timeout 60 "$DRAVEL_WINE" ./sketchup.exe "$@"
  status=$?
fi
[ "$status" = 124 ] && echo "timed out"
exit "$status"
