#!/usr/bin/env bash
# Installs what is missing, builds Zorvane and starts it on the default data
# directory (created on the first start with the lists "Home" and "Work").
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake -S . -B build-release -G Ninja -DCMAKE_BUILD_TYPE=Release -DZORVANE_TESTS=OFF -DZORVANE_BENCH=OFF
cmake --build build-release --target zorvane
data_dir="${ZORVANE_DATA_DIR:-${XDG_DATA_HOME:-$HOME/.local/share}/Zorvane}"
exec build-release/bin/zorvane --data-dir "$data_dir" "$@"
