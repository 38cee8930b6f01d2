#!/usr/bin/env bash
# Inside a session bus of its own: the accessibility bus, an X server, a data
# folder with a few items and the window on it, then the reader.
set -euo pipefail
zorvane=$1
cli=$2
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
/usr/libexec/at-spi-bus-launcher --launch-immediately &
pids+=($!)
exec {displayfd}<> <(:)
Xvfb -displayfd "$displayfd" -screen 0 1280x1024x24 -nolisten tcp -noreset >"$work/xvfb.log" 2>&1 &
pids+=($!)
read -r -t 20 display <&"$displayfd" || { echo "atspi: Xvfb did not start" >&2; exit 1; }
export DISPLAY=":$display"
export XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/share" XDG_RUNTIME_DIR="$work/run"
mkdir -p "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
export LC_ALL=C.UTF-8 LANG=C.UTF-8 LANGUAGE=
export QT_QPA_PLATFORM=xcb QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 QT_ACCESSIBILITY=1
# The suite's sanitizers report the system libraries' own leaks at exit.
export ASAN_OPTIONS=detect_leaks=0
data="$work/data"
"$zorvane" --data-dir "$data" >"$work/zorvane.log" 2>&1 &
pids+=($!)
status=0
/usr/bin/python3 "$here/atspi_screens.py" "$cli" "$data" || status=$?
if [ "$status" != 0 ]; then
  echo "--- the window's output" >&2
  cat "$work/zorvane.log" >&2
fi
exit "$status"
