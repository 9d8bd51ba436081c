#!/usr/bin/env bash
# Prepares one run of the Windows tests: a fresh wine prefix, an X server of its own for the
# windows (on a free display; its number and process id are kept in the prefix's parent folder
# for wine-run.sh and wine-stop.sh), and folders mapped as drives M: to R:, which the tests
# use as device volumes. A drive's label is the text of ".windows-label" in its folder; wine
# reads it when it first meets the drive, so the labels are written here, before any test
# runs, and stay as they are.
# Usage: wine-prefix.sh WINE PREFIX DRIVES_FOLDER
set -euo pipefail
wine=$1 prefix=$2 drives=$3
state=$(dirname "$prefix")
wineserver="$(dirname "$wine")/wineserver"
[ -x "$wineserver" ] || wineserver=wineserver
export WINEPREFIX="$prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="

bash "$(dirname "$0")/wine-stop.sh" "$wineserver" "$prefix"
rm -rf "$prefix" "$drives"

# The X server: Xvfb picks a free display and writes its number to the file descriptor given.
displayfile="$state/xvfb.display"
rm -f "$displayfile"
setsid Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$displayfile" </dev/null >/dev/null 2>&1 &
echo $! >"$state/xvfb.pid"
for _ in $(seq 100); do [ -s "$displayfile" ] && break; sleep 0.1; done
[ -s "$displayfile" ] || { echo "Xvfb did not start" >&2; exit 1; }
export DISPLAY=":$(tr -d '\n' <"$displayfile")"

# The run's servers end with the run, also when it stops before its cleanup test
# (ctest --stop-on-failure): a watcher waits for ctest, this script's parent, to end, and
# then stops them, unless a later run has taken the prefix over meanwhile.
setsid bash -c 'while kill -0 "$1" 2>/dev/null; do sleep 1; done
                [ "$(cat "$2/xvfb.pid" 2>/dev/null)" = "$3" ] && bash "$4" "$5" "$6"' \
  watcher "$PPID" "$state" "$(cat "$state/xvfb.pid")" "$(dirname "$0")/wine-stop.sh" "$wineserver" "$prefix" \
  </dev/null >/dev/null 2>&1 &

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
# A Windows program cannot make a symbolic link under wine: the link to the old firmware on
# drive O: that the tests pick (dangling until a test writes O:\firmware.bin) is made here.
ln -sfn "$drives/o/firmware.bin" "$prefix/drive_c/o-firmware-link.bin"
# A name that is no device's name but leads to one, as a link can: the null device.
ln -sfn /dev/null "$prefix/drive_c/null-link.bin"
