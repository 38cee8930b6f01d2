#!/bin/sh
# Builds the benchmarks in Release (build-bench beside this folder) and runs them.
# With arguments, runs only the benchmarks named: bench/run.sh listtext
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build-bench"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DZORVANE_SANITIZE=OFF \
      -DZORVANE_TESTS=OFF -DZORVANE_BENCH=ON >/dev/null
if [ $# -gt 0 ]; then
  targets=""
  for name in "$@"; do targets="$targets bench_$name"; done
else
  targets=$(ninja -C "$build" -t targets all | sed -n 's/^\(bench_[A-Za-z0-9_]*\): phony$/\1/p' |
            grep -v '_autogen' | sort -u)
fi
[ -n "$targets" ] || { echo "no benchmarks found" >&2; exit 1; }
ninja -C "$build" -j8 $targets
export QT_QPA_PLATFORM=offscreen
for target in $targets; do
  echo "== $target"
  "$build/bench/$target"
done
