#!/bin/sh
# The zorvane-cli benchmark against Taskwarrior: installs Taskwarrior (the
# Debian package taskwarrior, by scripts/setup.sh --bench) when it is missing,
# then builds and runs bench_cli.
# The tests do not need Taskwarrior; only this benchmark does.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/setup.sh" --bench
exec "$root/bench/run.sh" cli
