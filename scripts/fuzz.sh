#!/usr/bin/env bash
# Builds the fuzz targets (clang, libFuzzer, AddressSanitizer and UndefinedBehaviorSanitizer,
# every report fatal) in build-fuzz/ and runs each from its seed corpus plus the inputs
# that once failed (fuzz/found/<target>/).
#   FUZZ_SECONDS  time per target (default 60)
#   FUZZ_RUNS     inputs per worker instead of a time (optional)
#   FUZZ_WORKERS  processes per target (default 1)
#   FUZZ_TARGETS  targets to run (default "session_fuzz edit_fuzz")
# A longer run: FUZZ_SECONDS=3600 FUZZ_WORKERS=4 bash scripts/fuzz.sh
# A failing input is written to build-fuzz/<target>-crash-*; once its fault is mended,
# keep it as a seed in fuzz/found/<target>/, where every test run replays it (<target>_replay).
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${FUZZ_SECONDS:-60}
runs=${FUZZ_RUNS:-}
workers=${FUZZ_WORKERS:-1}
targets=${FUZZ_TARGETS:-session_fuzz edit_fuzz}
out=$PWD/build-fuzz

cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DLUMA_MODEL_ONLY=ON \
  -DCMAKE_CXX_COMPILER=clang++ >/dev/null
cmake --build build-fuzz -j "$(nproc)"

export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
for target in $targets; do
  case $target in
    session_fuzz) max_len=4096 seed_kind= ;;
    edit_fuzz) max_len=1024 seed_kind=edit ;;
    *) echo "unknown fuzz target $target"; exit 2 ;;
  esac
  corpus=$out/corpus/$target
  logs=$out/logs/$target
  rm -rf "$corpus" "$logs" && mkdir -p "$logs"
  "$out/bin/session_fuzz_seeds" "$corpus" $seed_kind
  if [ -d "fuzz/found/$target" ]; then cp fuzz/found/"$target"/* "$corpus"/; fi

  limit=(-max_total_time="$seconds") amount="${seconds}s"
  if [ -n "$runs" ]; then limit=(-runs="$runs") amount="$runs inputs"; fi
  echo "== fuzz $target ($amount on each of $workers workers)"
  status=0
  (cd "$logs" && "$out/bin/$target" "${limit[@]}" -jobs="$workers" -workers="$workers" -max_len="$max_len" \
    -timeout=25 -print_final_stats=1 -artifact_prefix="$out/$target-" "$corpus" >"$logs/driver.log" 2>&1) ||
    status=$?
  # Each worker logs to fuzz-N.log; driver.log repeats them at the end.
  if [ "$status" -ne 0 ] || grep -q "runtime error:" "$logs"/*.log; then
    for log in "$logs"/*.log; do
      if grep -qE "runtime error:|ERROR:|edit_fuzz:|deadly signal" "$log"; then tail -n 60 "$log"; fi
    done
    echo "FAILED: fuzz $target (exit $status, logs in $logs)"
    exit 1
  fi
  cat "$logs"/fuzz-*.log | awk '
    /stat::number_of_executed_units/ { runs += $2 }
    /stat::average_exec_per_sec/ { rate += $2; jobs++ }
    /(DONE|INITED) +cov:/ {
      for (i = 1; i <= NF; i++) { if ($i == "cov:" && $(i+1) > cov) cov = $(i+1); if ($i == "ft:" && $(i+1) > ft) ft = $(i+1) }
    }
    END { printf "inputs %d, inputs per second per worker %d, coverage %d edges, %d features\n", runs, (jobs ? rate / jobs : 0), cov, ft }'
done
