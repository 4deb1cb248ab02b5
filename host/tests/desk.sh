#!/usr/bin/env bash
# The desktop workspace in the program's window under a private X server, with a private home folder:
# the real program's window shows the workspace; keys typed on the keyboard (xdotool) into the Latin
# source appear as glyphs and in the stored document, also after a restart; Export readable page saves
# through the bridge into Downloads and the status slot shows the path; Share answers in the slot.
#   desk.sh VELMORA PROBE WORKDIR
set -uo pipefail
velmora=$1 probe=$2 work=$3/desk
rm -rf "$work" && mkdir -p "$work"

export HOME=$work/home
export XDG_CONFIG_HOME=$HOME/.config XDG_DATA_HOME=$HOME/.local/share XDG_CACHE_HOME=$HOME/.cache
mkdir -p "$XDG_CONFIG_HOME"
export DBUS_SESSION_BUS_ADDRESS=disabled: NO_AT_BRIDGE=1 GDK_BACKEND=x11
unset WAYLAND_DISPLAY
downloads=$HOME/Downloads

status=0
fail() {
  echo "FAIL: $*"
  status=1
}
pass() { echo "ok: $*"; }

Xvfb -displayfd 3 -screen 0 1600x1000x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb=$!
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill -9 "$p" 2>/dev/null; done
  kill "$xvfb" 2>/dev/null
}
trap cleanup EXIT
for _ in $(seq 100); do [[ -s $work/display ]] && break; sleep 0.1; done
[[ -s $work/display ]] || { echo "FAIL: Xvfb did not start"; exit 1; }
export DISPLAY=:$(head -n1 "$work/display")

find_window() { timeout 30 xdotool search --sync --onlyvisible --class velmora 2>/dev/null | head -n1; }

# Waits up to $3 seconds for a line matching $2 in file $1; prints it.
wait_line() {
  local file=$1 pattern=$2 secs=${3:-60}
  for _ in $(seq $((secs * 10))); do
    grep -m1 -E "$pattern" "$file" 2>/dev/null && return 0
    sleep 0.1
  done
  return 1
}

expect_passes() {
  local out=$1
  shift
  for name in "$@"; do
    if grep -qx "PASS $name" "$out"; then pass "$name"; else fail "$name: $(grep "FAIL $name" "$out" || echo 'no result')"; fi
  done
}

# The real program: its window at 1280 x 840 shows the workspace, whose menu bar is the dark strip at
# the top (the narrow layout has the paper colour there).
"$velmora" >/dev/null 2>"$work/velmora.err" &
app=$!
pids+=("$app")
win=$(find_window)
if [[ -z $win ]]; then
  fail "no window appeared ($(tail -n3 "$work/velmora.err"))"
else
  info=$(xwininfo -id "$win")
  w=$(awk '/Width:/ {print $2}' <<<"$info") h=$(awk '/Height:/ {print $2}' <<<"$info")
  [[ $w == 1280 && $h == 840 ]] && pass "window is 1280 x 840" || fail "window is $w x $h"
  dark=0
  for _ in $(seq 60); do
    if import -window "$win" "$work/window.png" 2>/dev/null; then
      # Mean brightness of the menu bar row and of the area under it.
      bar=$(convert "$work/window.png" -crop 1280x30+0+4 -colorspace gray -format '%[fx:mean]' info:)
      below=$(convert "$work/window.png" -crop 1280x200+0+300 -colorspace gray -format '%[fx:mean]' info:)
      awk -v b="$bar" -v u="$below" 'BEGIN { exit !(b < 0.2 && u > 0.5) }' && { dark=1; break; }
    fi
    sleep 0.5
  done
  ((dark)) && pass "the window shows the workspace's menu bar" || fail "no menu bar (bar $bar, below $below; see $work/window.png)"
  kill -TERM "$app"
  for _ in $(seq 100); do kill -0 "$app" 2>/dev/null || break; sleep 0.1; done
fi

# Runs the probe on the workspace page in the background; output in $work/$1.out.
start_probe() {
  "$probe" "/__test/desk.html?step=$1" >"$work/$1.out" 2>"$work/$1.err" &
  probe_pid=$!
  pids+=("$probe_pid")
}
finish_probe() {
  for _ in $(seq 600); do kill -0 "$probe_pid" 2>/dev/null || break; sleep 0.1; done
  kill -0 "$probe_pid" 2>/dev/null && { fail "probe $1 did not end"; kill -9 "$probe_pid"; }
  grep -q '^DONE$' "$work/$1.out" || fail "page $1 did not finish ($(tail -n3 "$work/$1.err"))"
}

start_probe type
if wait_line "$work/type.out" '^TYPE-NOW$' 60 >/dev/null; then
  win=$(find_window)
  xdotool windowfocus --sync "$win" 2>/dev/null
  xdotool type --delay 120 'kua mbote'
else
  fail "the workspace did not come up ($(tail -n3 "$work/type.err"))"
fi
finish_probe type
expect_passes "$work/type.out" workspace-shown typed-into-latin-source glyphs-on-the-page stored-document

start_probe restart
finish_probe restart
expect_passes "$work/restart.out" workspace-shown text-after-restart glyphs-after-restart

# Clicks where the page asks (CLICK name x y), until the page is done.
start_probe save
done_clicks=0
for _ in $(seq 600); do
  lines=$(grep -c '^CLICK ' "$work/save.out" 2>/dev/null)
  while ((done_clicks < lines)); do
    done_clicks=$((done_clicks + 1))
    read -r _ name x y < <(grep '^CLICK ' "$work/save.out" | sed -n "${done_clicks}p")
    win=$(find_window)
    xdotool mousemove --window "$win" "$x" "$y" click 1
  done
  grep -q '^DONE$' "$work/save.out" && break
  sleep 0.1
done
finish_probe save
expect_passes "$work/save.out" workspace-shown file-menu-open-exportPage clicked-exportPage file-menu-open-share clicked-share
saved=$(sed -n 's/^STATUS exportPage saved to //p' "$work/save.out")
if [[ -n $saved && -f $saved && $(dirname "$saved") == "$downloads" ]] && grep -q 'kua mbote' "$saved"; then
  pass "readable page saved through the bridge as $(basename "$saved"), the slot shows its path"
else
  fail "readable page: slot '$(grep '^STATUS exportPage' "$work/save.out")', Downloads: $(ls "$downloads" 2>&1)"
fi
share=$(sed -n 's/^STATUS share //p' "$work/save.out")
[[ $share == Copied ]] && pass "Share copied the text and says so" || fail "Share: slot '$share'"
exit $status
