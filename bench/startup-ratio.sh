#!/bin/bash
# Start-up of Lumacraft to a painted 20-segment session against a bare Qt
# window, timed from outside: runs startup_driver in both modes interleaved
# (so a change in the machine's load hits both alike) and prints the medians.
# usage: bench/startup-ratio.sh [path/to/startup_driver] [runs]
set -euo pipefail
driver=${1:-build/bin/startup_driver}
runs=${2:-40}
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
session=$(mktemp --suffix=.osn)
trap 'rm -f "$session"' EXIT
# A version-2 session of 20 ordinary segments (the layout LargeV2Image writes).
python3 - "$session" <<'PY'
import struct, sys
n = 20
img = bytearray(12 + 24 * n)
struct.pack_into('<HHxxH', img, 0, n, 7, 2)
for i in range(n):
    b = 12 + 24 * i
    struct.pack_into('<HH', img, b, 100 + i % 900, 1000 + i % 3000)
    for k in range(8, 24):
        img[b + k] = (i + k) % 6
open(sys.argv[1], 'wb').write(img)
PY
"$driver" lumacraft "$session" >/dev/null 2>&1 || { echo "startup_driver failed" >&2; exit 1; }
for ((i = 0; i < runs; ++i)); do
  s=$(date +%s%N); "$driver" bare >/dev/null 2>&1; e=$(date +%s%N); echo "bare $(((e - s) / 1000))"
  s=$(date +%s%N); "$driver" lumacraft "$session" >/dev/null 2>&1; e=$(date +%s%N); echo "lumacraft $(((e - s) / 1000))"
done | python3 -c '
import statistics, sys
t = {"bare": [], "lumacraft": []}
for line in sys.stdin:
    k, v = line.split()
    t[k].append(int(v) / 1000)
b, l = statistics.median(t["bare"]), statistics.median(t["lumacraft"])
print("bare %.1f ms, lumacraft %.1f ms (medians of %d): %.2f times" % (b, l, len(t["bare"]), l / b))
'
