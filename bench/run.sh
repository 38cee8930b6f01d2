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
# Every benchmark prints its own table; the lines that begin "SUMMARY"
# (bench | figure | ratio | goal, the ratio at most the goal) are gathered into
# one table at the end.
summary=$(mktemp)
others=$(mktemp)
trap 'rm -f "$summary" "$others" "$summary.one"' EXIT
for target in $targets; do
  echo "== $target"
  { "$build/bench/$target" || echo "SUMMARY ${target#bench_} | ended with a failure | 1 | 0"; } |
    tee "$summary.one" | grep -v '^SUMMARY ' || true
  if grep -q '^SUMMARY ' "$summary.one"; then
    grep '^SUMMARY ' "$summary.one" >>"$summary"
  else
    # A benchmark without summary lines: its lines that name a goal, as it prints them.
    grep -E 'goal|at most' "$summary.one" | sed "s/^ */${target#bench_}: /" >>"$others" || true
  fi
done
echo
echo "== summary: every figure against its goal (a ratio of runs taken in turns; at most the goal)"
grep '^SUMMARY ' "$summary" | sed 's/^SUMMARY //' | awk -F' [|] ' '
  { ok = ($3 + 0 <= $4 + 0) ? "ok" : "OUT"; if (ok == "OUT") out++
    printf "%-10s %-52s %8s %8s  %s\n", $1, $2, $3, $4, ok }
  BEGIN { printf "%-10s %-52s %8s %8s  %s\n", "bench", "figure", "ratio", "goal", "" }
  END { printf "%d figure(s) out of their goal\n", out + 0; exit out > 0 }' || status=1
if [ -s "$others" ]; then
  echo "and as the other benchmarks print them:"
  cat "$others"
fi
exit "${status:-0}"
