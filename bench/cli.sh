#!/bin/sh
# The zorvane-cli benchmark against Taskwarrior: installs Taskwarrior (the
# Debian package taskwarrior) when it is missing, then builds and runs bench_cli.
# The tests do not need Taskwarrior; only this benchmark does.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
if ! command -v task >/dev/null 2>&1; then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq taskwarrior
fi
exec "$root/bench/run.sh" cli
