#!/bin/bash
# The memory the real program holds with the largest session (65,535 segments)
# open: starts it offscreen on the session, waits for its load line and 2 s more,
# and prints the high-water mark of its resident memory (VmHWM) and what it holds
# then (VmRSS). Two sessions: ordinary segments (the layout LargeV2Image writes)
# and segments whose every field differs (the most distinct texts to show).
# usage: bench/peak-memory.sh [path/to/lumacraft] [runs]
set -euo pipefail
program=${1:-build/bin/lumacraft}
runs=${2:-3}
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
python3 - "$dir" <<'PY'
import random, struct, sys
n = 65535
for name in ("ordinary", "spread"):
    img = bytearray(12 + 24 * n)
    struct.pack_into('<HHxxH', img, 0, n, 7, 2)
    rng = random.Random(1)
    for i in range(n):
        b = 12 + 24 * i
        if name == "ordinary":
            struct.pack_into('<HH', img, b, 100 + i % 900, 1000 + i % 3000)
            for k in range(8, 24):
                img[b + k] = (i + k) % 6
        else:
            for k in range(12):
                struct.pack_into('<H', img, b + 2 * k, rng.randrange(65536))
    open(sys.argv[1] + "/" + name + ".osn", "wb").write(img)
PY
for name in ordinary spread; do
  for ((r = 0; r < runs; ++r)); do
    "$program" "$dir/$name.osn" 2>"$dir/log" &
    pid=$!
    for ((i = 0; i < 600; ++i)); do grep -q "successfully loaded" "$dir/log" && break; sleep 0.05; done
    sleep 2
    echo "$name $(grep -E '^(VmHWM|VmRSS):' /proc/$pid/status | tr -s ' \t' ' ' | tr '\n' ' ')"
    kill "$pid"
    wait "$pid" 2>/dev/null || true
  done
done
