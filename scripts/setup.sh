#!/usr/bin/env bash
# Installs what building and testing Zorvane needs on Debian, when it is missing.
# With --bench, also what the benchmarks compare against.
set -euo pipefail
# Qt's own translations (qt6-translations-l10n), which the program loads for
# its languages, come with the build tools. The next line: the validators of
# what the program installs (desktop entry, AppStream metainfo, man page), what
# cpack needs to build the .deb, and lintian, which the suite runs on it. The
# third: clang with libFuzzer for the fuzz targets, and an X server of its own
# with xdotool for the test that counts the program's windows. The fourth: the
# shells whose completions of zorvane-cli the command-line suite runs. The
# fifth: Syncthing, which the suite of two machines sharing the data folder
# starts as a pair on loopback (tests/sync). The sixth: a session bus, the
# accessibility bus with its registry and pyatspi, on which the suite reads
# the screens as a screen reader does (tests/ui/kit/atspi_screens.py). The
# seventh: mkfs.vfat, and fusefat for a kernel without the vfat driver, for the
# backup's crash test on a FAT image mounted by loop (tests/backup).
packages=(cmake g++ ninja-build qt6-base-dev qt6-base-dev-tools libgl-dev fonts-dejavu-core
          libfontconfig-dev clang-format qt6-translations-l10n
          desktop-file-utils appstream man-db groff-base dpkg-dev file lintian
          clang-14 libfuzzer-14-dev libclang-rt-14-dev xvfb xdotool
          bash zsh fish
          syncthing
          dbus at-spi2-core python3 python3-pyatspi
          dosfstools fusefat)
# --bench: Taskwarrior too, which only the zorvane-cli benchmark runs against.
if [ "${1:-}" = "--bench" ]; then
  packages+=(taskwarrior)
fi
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}"
fi
