#!/usr/bin/env bash
# Builds the libFuzzer targets with clang in build-fuzz and runs each for
# FUZZ_SECONDS (default 60), FUZZ_JOBS of them at a time (default: half the
# cores, at most 6). Each starts from its seed corpus in tests/fuzz/<name>/seeds
# and the corpus grown by earlier runs (build-fuzz/corpus/<name>). Prints the
# executions and findings of every target; fails when any target finds
# something. FUZZ_TARGETS narrows the run to some of the targets below.
set -uo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
build=$root/${FUZZ_BUILD:-build-fuzz}
seconds=${FUZZ_SECONDS:-60}
cores=$(nproc)
jobs=${FUZZ_JOBS:-$(((cores / 2) < 1 ? 1 : (cores / 2) > 6 ? 6 : cores / 2))}
targets=(${FUZZ_TARGETS:-csv_reader default_party enemy_tables party_file_load window_hook channel_receiver})

mkdir -p "$build"
CC=clang CXX=clang++ cmake -S . -B "$build" -DOLV_FUZZ=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo >"$build/fuzz-configure.log" 2>&1 || {
  tail -20 "$build/fuzz-configure.log"
  echo "fuzz: configure failed"
  exit 1
}
cmake --build "$build" -j"${JOBS:-4}" --target fuzz_targets >"$build/fuzz-build.log" 2>&1 || {
  grep -E 'error|Error' "$build/fuzz-build.log" | head -20
  echo "fuzz: build failed (full log: $build/fuzz-build.log)"
  exit 1
}

# The targets' working folders go here and are removed afterwards.
export TMPDIR="$build/tmp"
rm -rf "$TMPDIR" "$build/results" && mkdir -p "$TMPDIR" "$build/results" "$build/logs"
export ASAN_OPTIONS="detect_leaks=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export LSAN_OPTIONS="suppressions=$root/tests/lsan.supp:print_suppressions=0"

run_one() {
  local name=$1
  local corpus="$build/corpus/$name" findings="$build/findings/$name" log="$build/logs/$name.log"
  mkdir -p "$corpus" "$findings"
  rm -f "$findings"/*
  # -timeout: an input that takes this long is a finding (a hang).
  "$build/tests/fuzz/fuzz_$name" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=4096 \
    -print_final_stats=1 -artifact_prefix="$findings/" "$corpus" "$root/tests/fuzz/$name/seeds" >"$log" 2>&1
  local status=$?
  local runs found
  runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$' | tail -1)
  found=$(find "$findings" -type f | wc -l)
  {
    if [[ $status -ne 0 || $found -ne 0 ]]; then
      printf '%-18s executions %-9s findings %s  FAILED (exit %s; log %s)\n' "$name" "${runs:-?}" "$found" "$status" "$log"
      grep -m1 -E 'ERROR: |runtime error|fuzz: ' "$log" | sed 's/^/    /'
      find "$findings" -type f | sed 's/^/    input: /'
    else
      printf '%-18s executions %-9s findings 0\n' "$name" "${runs:-?}"
    fi
  } >"$build/results/$name"
  [[ $status -eq 0 && $found -eq 0 ]]
}

pids=()
failed=0
for name in "${targets[@]}"; do
  if [[ ! -x "$build/tests/fuzz/fuzz_$name" ]]; then
    echo "fuzz: no target named $name"
    exit 1
  fi
  while (($(jobs -rp | wc -l) >= jobs)); do wait -n || failed=1; done
  run_one "$name" &
  pids+=($!)
done
while (($(jobs -rp | wc -l) > 0)); do wait -n || failed=1; done
for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
rm -rf "$TMPDIR"

echo "fuzz: $seconds s per target, $jobs at a time"
for name in "${targets[@]}"; do cat "$build/results/$name"; done
grep -q FAILED "$build/results"/* && failed=1
exit $failed
