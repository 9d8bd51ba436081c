#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test: the normal build,
# the same tests under AddressSanitizer and UndefinedBehaviorSanitizer, Flashwell for
# Windows cross-built with MinGW-w64 and tested under wine, and a bounded fuzz run of
# the session reader. Set FUZZ_SECONDS to change the fuzz time (0 skips it).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
jobs=$(nproc)
export QT_QPA_PLATFORM=offscreen

echo "== build and test"
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DLUMA_WERROR=ON >/dev/null
cmake --build build -j "$jobs"
ctest --test-dir build --output-on-failure -j "$jobs"
# Fresh heap memory filled with a pattern: bytes a rebuild forgot to set would show.
MALLOC_PERTURB_=165 ctest --test-dir build --output-on-failure -R '^session_(model|split)_tests$'

echo "== sanitizers"
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DLUMA_SANITIZE=ON -DLUMA_BENCHMARKS=OFF >/dev/null
cmake --build build-asan -j "$jobs"
ASAN_OPTIONS=detect_leaks=0 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --test-dir build-asan --output-on-failure -j "$jobs"

echo "== Windows build (MinGW-w64), tests under wine"
cmake -S src/updater/win32 -B build-win -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DLUMA_WERROR=ON \
  -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/mingw-w64-x86_64.cmake" >/dev/null
cmake --build build-win -j "$jobs"
ctest --test-dir build-win --output-on-failure

fuzz_seconds=${FUZZ_SECONDS:-60}
if [ "$fuzz_seconds" -gt 0 ]; then
  echo "== fuzz (${fuzz_seconds}s)"
  cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DLUMA_MODEL_ONLY=ON \
    -DCMAKE_CXX_COMPILER=clang++ >/dev/null
  cmake --build build-fuzz -j "$jobs"
  corpus=build-fuzz/corpus
  rm -rf "$corpus" && build-fuzz/bin/session_fuzz_seeds "$corpus"
  build-fuzz/bin/session_fuzz -max_total_time="$fuzz_seconds" -max_len=4096 -print_final_stats=1 \
    -artifact_prefix=build-fuzz/ "$corpus" 2>build-fuzz/fuzz.log || { tail -n 60 build-fuzz/fuzz.log; exit 1; }
  grep -E 'stat::number_of_executed_units|Done' build-fuzz/fuzz.log | tail -n 2
fi
echo "all tests passed"
