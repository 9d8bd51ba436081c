#!/usr/bin/env bash
# Ends a run of the Windows tests: stops the prefix's wine server and the X server that
# wine-prefix.sh started (by its recorded process id). Usage: wine-stop.sh WINESERVER PREFIX
wineserver=$1 prefix=$2
state=$(dirname "$prefix")
WINEPREFIX="$prefix" "$wineserver" -k 2>/dev/null
if [ -s "$state/xvfb.pid" ]; then
  pid=$(cat "$state/xvfb.pid")
  [ "$(cat "/proc/$pid/comm" 2>/dev/null)" = Xvfb ] && kill "$pid" 2>/dev/null
  rm -f "$state/xvfb.pid" "$state/xvfb.display"
fi
exit 0
