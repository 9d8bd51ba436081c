#!/usr/bin/env bash
# Installs what is missing, builds Lumacraft (and Flashwell in its resources) and starts Lumacraft. Arguments (a session file) go to the program.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build --target lumacraft
exec build/bin/lumacraft "$@"
