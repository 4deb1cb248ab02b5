# A private X server for the window tests, sourced by e2e.sh and desk.sh. Needs $work and a `pids`
# array (processes to kill on exit); sets DISPLAY.
#
# -noreset: the server does not start over each time its last client leaves, so a window opened just
# then is not refused. The server is test equipment: if it dies between two steps, its log is shown
# and a new one takes its place, so the next step tests the program and not the dead server.

start_xserver() {
  : >"$work/display"
  Xvfb -displayfd 3 -screen 0 1600x1000x24 -nolisten tcp -noreset 3>"$work/display" 2>>"$work/xvfb.log" &
  xvfb=$!
  for _ in $(seq 100); do [[ -s $work/display ]] && break; sleep 0.1; done
  [[ -s $work/display ]] || { echo "FAIL: Xvfb did not start ($(tail -n3 "$work/xvfb.log"))"; exit 1; }
  export DISPLAY=:$(head -n1 "$work/display")
}

# Before a step that opens a window: the server must still be there.
ensure_xserver() {
  kill -0 "$xvfb" 2>/dev/null && xdpyinfo >/dev/null 2>&1 && return 0
  echo "note: the test X server stopped before this step; its log: $(tail -n5 "$work/xvfb.log" | tr '\n' ' ')"
  kill -9 "$xvfb" 2>/dev/null
  start_xserver
}

xserver_cleanup() {
  for p in "${pids[@]}"; do kill -9 "$p" 2>/dev/null; done
  kill "$xvfb" 2>/dev/null
}

start_xserver
trap xserver_cleanup EXIT
