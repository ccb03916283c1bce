#!/usr/bin/env bash
# Builds everything with AddressSanitizer and UndefinedBehaviorSanitizer in
# build-asan and runs the unit and integration tests there (not the end-to-end
# ones, which are labelled e2e), with leak checking on. Suppressed leaks are
# third-party libraries' own only: see tests/lsan.supp.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
build=${ASAN_BUILD:-build-asan}
jobs=${JOBS:-$(nproc)}

cmake -S . -B "$build" -DOLV_SANITIZE=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j"$jobs"

export ASAN_OPTIONS="detect_leaks=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export LSAN_OPTIONS="suppressions=$root/tests/lsan.supp:print_suppressions=0"
cd "$build"
ctest --output-on-failure -j"$jobs" -LE e2e
