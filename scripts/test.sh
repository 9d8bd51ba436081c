#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test: the normal build,
# the same tests under AddressSanitizer and UndefinedBehaviorSanitizer, Flashwell for
# Windows cross-built with MinGW-w64 and tested under wine, and a bounded fuzz run of
# each fuzz target (scripts/fuzz.sh). Set FUZZ_SECONDS to change the fuzz time per
# target (0 skips it).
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
# Every report is fatal in this build; the log is searched as well, so a report
# from anything that still recovers fails the run too.
status=0
ASAN_OPTIONS=detect_leaks=0 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir build-asan --output-on-failure -V -j "$jobs" >build-asan/ctest.log 2>&1 || status=$?
if [ "$status" -ne 0 ] || grep -q "runtime error:" build-asan/ctest.log; then
  grep -n -B 5 -A 30 "runtime error:" build-asan/ctest.log | head -n 200 || true
  tail -n 80 build-asan/ctest.log
  echo "FAILED: tests under the sanitizers (exit $status, log build-asan/ctest.log)"
  exit 1
fi
grep -E "tests passed|tests failed" build-asan/ctest.log

echo "== Windows build (MinGW-w64), tests under wine"
cmake -S src/updater/win32 -B build-win -G Ninja -DCMAKE_BUILD_TYPE=Release -DLUMA_WERROR=ON \
  -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/mingw-w64-x86_64.cmake" >/dev/null
cmake --build build-win -j "$jobs"
ctest --test-dir build-win --output-on-failure

fuzz_seconds=${FUZZ_SECONDS:-60}
if [ "$fuzz_seconds" -gt 0 ]; then
  FUZZ_SECONDS=$fuzz_seconds bash scripts/fuzz.sh
fi
echo "all tests passed"
