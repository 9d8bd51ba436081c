#!/usr/bin/env bash
# Makes a fresh wine prefix for one test run and maps folders as drives M: to R:, which the
# tests use as device volumes. A drive's label is the text of ".windows-label" in its folder;
# wine reads it when it first meets the drive, so the labels are written here, before any
# test runs, and stay as they are. Usage: wine-prefix.sh WINE PREFIX DRIVES_FOLDER
set -euo pipefail
wine=$1 prefix=$2 drives=$3
wineserver="$(dirname "$wine")/wineserver"
[ -x "$wineserver" ] || wineserver=wineserver
export WINEPREFIX="$prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
"$wineserver" -k 2>/dev/null || true
rm -rf "$prefix" "$drives"
"$wine" wineboot -i >/dev/null 2>&1
# No crash dialog: a crashing test must fail, not wait for a click.
"$wine" reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f >/dev/null 2>&1
"$wineserver" -w
declare -A labels=([m]="ZVR Update" [n]="" [o]="ZVR-Update" [p]="ZUVA Update" [q]="Oriven AVS"
                   [r]="Ger\xc3\xa4t \xe2\x82\xac")
for letter in "${!labels[@]}"; do
  mkdir -p "$drives/$letter"
  [ -n "${labels[$letter]}" ] && printf "${labels[$letter]}" >"$drives/$letter/.windows-label"
  ln -sfn "$drives/$letter" "$prefix/dosdevices/$letter:"
done
