#!/usr/bin/env bash
# The host benchmark under a private X server with a private home folder; prints its figures.
#   bench/host/run.sh BUILD_DIR WEB_DIR
set -euo pipefail
build=$1 web=$2
work=$(mktemp -d /tmp/velmora-bench-XXXXXX)
export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config XDG_DATA_HOME=$work/home/.local/share
export XDG_CACHE_HOME=$work/home/.cache DBUS_SESSION_BUS_ADDRESS=disabled: NO_AT_BRIDGE=1 GDK_BACKEND=x11
unset WAYLAND_DISPLAY
mkdir -p "$XDG_CONFIG_HOME"
Xvfb -displayfd 3 -screen 0 1600x1000x24 -nolisten tcp -noreset 3>"$work/display" 2>/dev/null &
xvfb=$!
trap 'kill $xvfb 2>/dev/null; rm -rf "$work"' EXIT
for _ in $(seq 100); do [[ -s $work/display ]] && break; sleep 0.1; done
export DISPLAY=:$(head -n1 "$work/display")
"$build/bench/host/velmora-bench-driver" "$build/bench/host/velmora-bench-host" \
  "$build/bench/host/velmora-bench-bare" "$web" "$HOME/Downloads"
