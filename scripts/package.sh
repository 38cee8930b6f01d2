#!/usr/bin/env bash
# Installs what is missing, builds Zorvane (Release) and makes its Debian
# package with CPack in build-package/. Install it with
#   sudo apt-get install ./build-package/zorvane_*.deb
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake -S . -B build-package -G Ninja -DCMAKE_BUILD_TYPE=Release -DZORVANE_HARDEN=ON -DZORVANE_TESTS=OFF -DZORVANE_BENCH=OFF
cmake --build build-package
(cd build-package && cpack -G DEB)
ls build-package/zorvane_*.deb
# What the suite's debian_package_lintian asks too: no error and no warning.
lintian --fail-on error,warning build-package/zorvane_*.deb
