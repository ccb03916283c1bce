#!/usr/bin/env bash
# Builds the tests where threads, signal handlers and forked processes meet
# with ThreadSanitizer in build-tsan, and runs them: the sound and the music's
# streaming, the error box's end on a signal, and the message channel. CMake's
# target tsan_tests builds them alone, and ctest's label tsan picks them, so
# a new test in their executables is run without a change here. A race report
# fails the test it comes from. Suppressed reports lie wholly inside
# third-party libraries: see tests/tsan.supp.
#
# TSAN_OPTIONS:
# - halt_on_error=1: the first report ends the process with exit code 66.
#   Otherwise a report sets that exit code only as the process exits, which
#   a process ending with std::_Exit skips: the error box's tests end so.
# - report_signal_unsafe and die_after_fork keep their defaults, on. So a
#   signal handler that calls a function unsafe there (malloc, printf) is
#   reported. So is a child forked from a process with threads that starts
#   threads of its own, which ThreadSanitizer cannot follow. The error box's
#   handler and the tests' forked children do neither.
# - ThreadSanitizer runs the handler of a signal sent from outside a little
#   late: once the thread passes through a library call that it watches, or
#   at once when the thread waits in one. A signal that a thread raises at
#   itself, as the error box's tests do, is handled at once.
#
# ThreadSanitizer needs a fixed memory layout. Where the kernel spreads mmap
# further than its runtime expects (a high vm.mmap_rnd_bits), it stops at start
# with "unexpected memory mapping". The tests then run again under
# setarch -R, which turns address randomisation off for them alone and needs
# no root.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
build=${TSAN_BUILD:-build-tsan}
jobs=${JOBS:-$(nproc)}

if [[ "${OLV_TSAN_NO_ASLR:-}" != 1 ]]; then
  cmake -S . -B "$build" -DOLV_TSAN=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  cmake --build "$build" -j"$jobs" --target tsan_tests
  probe=$("$build/tests/kit/kit_box_end_tests" --gtest_list_tests 2>&1 >/dev/null || true)
  if [[ "$probe" == *"unexpected memory mapping"* ]]; then
    echo "test-tsan: ThreadSanitizer cannot start with this address layout; running without randomisation"
    OLV_TSAN_NO_ASLR=1 exec setarch "$(uname -m)" -R "$root/scripts/test-tsan.sh" "$@"
  fi
fi

export TSAN_OPTIONS="halt_on_error=1:suppressions=$root/tests/tsan.supp:print_suppressions=0"
cd "$build"
ctest --output-on-failure -j"$jobs" -L tsan
