# The Debian python3 that python3-pyatspi installs into, whatever python3 the PATH finds first.
#!/usr/bin/env bash
# The screens as a screen reader reads them: the real window on an X server of
# its own (Xvfb), on a session bus of its own (dbus-run-session) with the
# accessibility bus and its registry (at-spi2-core), read with pyatspi by
# atspi_screens.py. Skipped (exit 77) only where that bus cannot be had, and
# never under CI, where scripts/setup.sh installs it.
# Usage: atspi_bus.sh ZORVANE ZORVANE_CLI
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
skip() {
  if [ "${CI:-}" = true ]; then
    echo "atspi: $1, and CI must have it (scripts/setup.sh installs it)" >&2
    exit 1
  fi
  echo "atspi: skipped: $1"
  exit 77
}
command -v dbus-run-session >/dev/null || skip "no dbus-run-session (package dbus)"
[ -x /usr/bin/python3 ] || skip "no /usr/bin/python3 (package python3)"
command -v Xvfb >/dev/null || skip "no Xvfb (package xvfb)"
[ -x /usr/libexec/at-spi-bus-launcher ] || skip "no AT-SPI bus launcher (package at-spi2-core)"
/usr/bin/python3 -c "import pyatspi" 2>/dev/null || skip "no pyatspi (package python3-pyatspi)"
exec dbus-run-session -- bash "$here/atspi_session.sh" "$@"
