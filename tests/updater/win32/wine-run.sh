#!/usr/bin/env bash
# Runs a Windows test program under wine on the run's X server. Usage: wine-run.sh WINE PREFIX PROGRAM [ARGS]
wine=$1 prefix=$2
shift 2
state=$(dirname "$prefix")
[ -s "$state/xvfb.display" ] && export DISPLAY=":$(tr -d '\n' <"$state/xvfb.display")"
export WINEPREFIX="$prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
exec "$wine" "$@"
