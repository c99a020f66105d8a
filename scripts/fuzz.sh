#!/usr/bin/env bash
# Builds the fuzz targets (clang's libFuzzer, with ASan and UBSan) and runs each for the given number
# of seconds from its seed corpus in fuzz/corpus, growing a working corpus under build/fuzz/corpus.
# A finding stops the run with the target's report and a crash-* file to reproduce it with.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-60}"
jobs="$(nproc)"
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j "$jobs"
for target in records look preferences settings schedule tuning shopdata scriptline catalogue; do
  work="build/fuzz/corpus/$target"
  mkdir -p "$work"
  cp -n fuzz/corpus/"$target"/* "$work"/ 2>/dev/null || true
  log="build/fuzz/$target.log"
  if ! (cd build/fuzz && ASAN_OPTIONS=detect_leaks=0 ./fuzz/fuzz_"$target" -max_total_time="$seconds" \
        -max_len=65536 -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 "corpus/$target") >"$log" 2>&1; then
    tail -n 40 "$log"
    echo "fuzz_$target found a fault (log: $log)"
    exit 1
  fi
  echo "fuzz_$target: $(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$') runs in ${seconds} s, nothing found"
done
