#!/usr/bin/env bash
# Installs what is missing, builds the test build (AddressSanitizer,
# LeakSanitizer and UndefinedBehaviorSanitizer) and runs every test suite
# offscreen, then the fuzz targets for a bounded time (scripts/fuzz.sh).
# ZORVANE_CRASH_KILLS sets the crash test's kills (300), ZORVANE_FUZZ_SECONDS
# the time of each fuzz target (60); ZORVANE_FUZZ_SECONDS=0 leaves fuzzing out.
set -euo pipefail
cd "$(dirname "$0")/.."
# A run leaves the work tree as it found it: what it adds or changes there
# (a trash, a data folder, a file written beside the sources) fails it.
treeBefore=$(git status --porcelain 2>/dev/null || true)
bash scripts/setup.sh
cmake -S . -B build-test -G Ninja -DCMAKE_BUILD_TYPE=Debug -DZORVANE_SANITIZE=ON
cmake --build build-test
export QT_QPA_PLATFORM=offscreen
# A leak fails the suite; tests/lsan.supp names the system libraries' own
# one-time allocations (CTest sets it for every suite as well).
export ASAN_OPTIONS=detect_leaks=1
export LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp:print_suppressions=0"
ctest --test-dir build-test --output-on-failure -j "$(nproc)"
# What the proofs ran: kills, failing steps, simultaneous starts.
grep -hoE "(crash test|I/O-error injection|single instance|stale locks): .*" \
  build-test/Testing/Temporary/LastTest.log || true
if [ "${ZORVANE_FUZZ_SECONDS:-60}" != 0 ]; then
  bash scripts/fuzz.sh
fi
treeAfter=$(git status --porcelain 2>/dev/null || true)
if [ "$treeAfter" != "$treeBefore" ]; then
  echo "test.sh: the run left the work tree changed:" >&2
  diff <(echo "$treeBefore") <(echo "$treeAfter") >&2 || true
  exit 1
fi
