#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (AddressSanitizer and
# UndefinedBehaviorSanitizer) and runs each for a bounded time, from the seed
# corpus in tests/data/fuzz/. ZORVANE_FUZZ_SECONDS sets the time per target (60).
# Prints what each ran; fails when a target finds a crash, a leak or a broken
# property (the input is left in build-fuzz/findings/).
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${ZORVANE_FUZZ_SECONDS:-60}"
clang="$(command -v clang++-14 || command -v clang++ || true)"
if [ -z "$clang" ]; then
  echo "fuzz: no clang++ found; scripts/setup.sh installs clang-14" >&2
  exit 1
fi
cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_COMPILER="$clang" \
      -DZORVANE_SANITIZE=ON -DZORVANE_FUZZ=ON -DZORVANE_TESTS=OFF -DZORVANE_BENCH=OFF > /dev/null
cmake --build build-fuzz --target fuzzers
export LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp:print_suppressions=0"
mkdir -p build-fuzz/findings
# The targets' data directories: in memory where there is a tmpfs, removed at the end.
scratch="$(mktemp -d "$( [ -w /dev/shm ] && echo /dev/shm || echo "${TMPDIR:-/tmp}")/zorvane-fuzz-XXXXXX")"
trap 'rm -rf "$scratch"' EXIT
export TMPDIR="$scratch"
targets=(listtext projecttable languagefile viewerinput)
jobs="$(nproc)"
run_one() {
  local name="$1" corpus="build-fuzz/corpus/$1"
  rm -rf "$corpus" && mkdir -p "$corpus"
  cp tests/data/fuzz/"$name"/* "$corpus"/
  # A data file is at most a few hundred kilobytes; the inputs stay small to keep the runs fast.
  build-fuzz/tests/fuzz/fuzz_"$name" "$corpus" -max_total_time="$seconds" -max_len=8192 \
    -timeout=20 -rss_limit_mb=2048 -print_final_stats=1 \
    -artifact_prefix="build-fuzz/findings/$name-" > "build-fuzz/fuzz_$name.log" 2>&1
}
pids=()
status=0
for name in "${targets[@]}"; do
  run_one "$name" &
  pids+=($!)
  if [ ${#pids[@]} -ge "$jobs" ]; then
    wait "${pids[0]}" || status=1
    pids=("${pids[@]:1}")
  fi
done
for pid in "${pids[@]}"; do wait "$pid" || status=1; done
for name in "${targets[@]}"; do
  log="build-fuzz/fuzz_$name.log"
  runs="$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)"
  cover="$(grep -o 'cov: [0-9]*' "$log" | tail -1 || true)"
  echo "fuzz_$name: ${runs:-?} executions in ${seconds} s, ${cover:-cov: ?}, corpus $(ls "build-fuzz/corpus/$name" | wc -l) inputs"
  if grep -qE "ERROR: (AddressSanitizer|LeakSanitizer|libFuzzer)|runtime error:|fuzz property broken" "$log"; then
    echo "fuzz_$name found a fault:" >&2
    grep -E -A25 "ERROR:|runtime error:|fuzz property broken" "$log" | head -60 >&2
    status=1
  fi
done
exit "$status"
