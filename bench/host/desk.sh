#!/usr/bin/env bash
# The desktop editor's typing benchmark in the desktop host (WebKitGTK) under a private X server: the
# probe program shows host/tests/pages/desk-bench.html, which starts the app with the benchmark's
# documents; xdotool types on the keyboard; the page prints min / median / p95 per size. Then the same
# keys in a plain text area of the same text in the same web view, without the app: the floor.
#   bench/host/desk.sh PROBE
set -euo pipefail
probe=$1
work=$(mktemp -d /tmp/velmora-deskbench-XXXXXX)
export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config XDG_DATA_HOME=$work/home/.local/share
export XDG_CACHE_HOME=$work/home/.cache DBUS_SESSION_BUS_ADDRESS=disabled: NO_AT_BRIDGE=1 GDK_BACKEND=x11
unset WAYLAND_DISPLAY
mkdir -p "$XDG_CONFIG_HOME"
Xvfb -displayfd 3 -screen 0 1600x1000x24 -nolisten tcp -noreset 3>"$work/display" 2>/dev/null &
xvfb=$!
probe_pid=
trap '[[ -n $probe_pid ]] && kill -9 $probe_pid 2>/dev/null; kill $xvfb 2>/dev/null; rm -rf "$work"' EXIT
for _ in $(seq 100); do [[ -s $work/display ]] && break; sleep 0.1; done
export DISPLAY=:$(head -n1 "$work/display")

KEYS=65
# The keys typed, as in bench/browser/desk.bench.ts (BENCH_KEYS of desk-text.js, repeated).
text='mbote mama nsango kua bantu nini kongo lingala '
while ((${#text} < KEYS)); do text+=$text; done
text=${text:0:KEYS}

# One run of the page (query $1) with K keys typed: prints its lines, or the fallback line $2.
run() {
  local out=$work/run.out
  "$probe" "/__test/desk-bench.html?$1&keys=$KEYS" >"$out" 2>/dev/null &
  probe_pid=$!
  for _ in $(seq 1200); do grep -q -E '^(TYPE-NOW|DONE)$' "$out" && break; sleep 0.1; done
  if grep -q '^TYPE-NOW$' "$out"; then
    win=$(xdotool search --sync --onlyvisible --class velmora | head -n1)
    xdotool windowfocus --sync "$win"
    xdotool type --delay 150 "$text"
  fi
  for _ in $(seq 3000); do kill -0 "$probe_pid" 2>/dev/null || break; sleep 0.1; done
  probe_pid=
  grep -E '^(DESK|BARE|PHASES|FAIL)' "$out" |
    sed 's/^DESK /desk keystroke (WebKitGTK), /; s/^PHASES /  where the time goes, /' |
    sed 's/^BARE \([0-9]*\) /desk baseline (WebKitGTK): a key in a bare text area at \1 characters, /' ||
    echo "$2"
}

for size in 1000 10000 100000; do run "size=$size" "desk keystroke (WebKitGTK), $size: no result"; done
# The floor, in the same web view: the same keys in a plain text area holding the same text, no app.
for size in 1000 100000; do run "size=$size&bare=1" "desk baseline (WebKitGTK), $size: no result"; done
