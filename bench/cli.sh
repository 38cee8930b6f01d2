#!/bin/sh
# The zorvane-cli benchmark against Taskwarrior: installs Taskwarrior (the
# Debian package taskwarrior, by scripts/setup.sh --bench) when it is missing,
# then builds and runs bench_cli, which also times `list --page` on lists of
# 100, 100,000 and 1,000,000 lines against the one of 100.
# The tests do not need Taskwarrior; only this benchmark does.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/setup.sh" --bench
exec "$root/bench/run.sh" cli
