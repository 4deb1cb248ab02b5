#!/usr/bin/env bash
# End-to-end checks of the desktop host under a private X server, with a private home folder.
#   e2e.sh SCENARIO VELMORA PROBE WORKDIR
# SCENARIO: window (the real program); bridge, downloads, storage, print, links (the probe with its
# test pages).
set -uo pipefail
scenario=$1 velmora=$2 probe=$3 work=$4/$1
rm -rf "$work" && mkdir -p "$work"

export HOME=$work/home
export XDG_CONFIG_HOME=$HOME/.config XDG_DATA_HOME=$HOME/.local/share XDG_CACHE_HOME=$HOME/.cache
mkdir -p "$XDG_CONFIG_HOME"
# WebKit needs no session bus here and would wait for one; GTK should not look for a Wayland display.
export DBUS_SESSION_BUS_ADDRESS=disabled: NO_AT_BRIDGE=1 GDK_BACKEND=x11
unset WAYLAND_DISPLAY
downloads=$HOME/Downloads

status=0
fail() {
  echo "FAIL: $*"
  status=1
}
pass() { echo "ok: $*"; }

pids=()
# shellcheck source=xserver.sh
source "$(dirname "$0")/xserver.sh"

# Waits up to $2 seconds for process $1 to end; sets rc to its exit status (or "running").
wait_exit() {
  local pid=$1 secs=$2
  rc=running
  for _ in $(seq $((secs * 10))); do
    if ! kill -0 "$pid" 2>/dev/null; then
      rc=0
      wait "$pid" || rc=$?
      return
    fi
    sleep 0.1
  done
}

# Runs the probe on page $1 until it quits by itself; output in $work/$2.out.
run_probe() {
  local rc=0
  ensure_xserver
  timeout 90 "$probe" "$1" >"$work/$2.out" 2>"$work/$2.err" || rc=$?
  [[ $rc -eq 0 ]] || fail "probe $1 ended with status $rc ($(tail -n3 "$work/$2.err"))"
}

expect_passes() {
  local out=$1
  shift
  for name in "$@"; do
    if grep -qx "PASS $name" "$out"; then pass "$name"; else fail "$name: $(grep "FAIL $name" "$out" || echo 'no result')"; fi
  done
}

# The program's main window, once it is shown.
find_window() {
  timeout 30 xdotool search --sync --onlyvisible --class velmora 2>/dev/null | head -n1
}

case $scenario in
window)
  # A session bus of our own, so that the application's identifier is registered on it.
  bus=$(dbus-daemon --session --fork --print-address=1 --print-pid=1)
  export DBUS_SESSION_BUS_ADDRESS=$(sed -n 1p <<<"$bus")
  pids+=("$(sed -n 2p <<<"$bus")")

  rc=0
  env -u DISPLAY timeout 30 "$velmora" >/dev/null 2>"$work/nodisplay.err" || rc=$?
  if [[ $rc -eq 101 && -s $work/nodisplay.err ]]; then pass "no display: status 101 and a message"; else
    fail "no display: status $rc, message '$(cat "$work/nodisplay.err")'"
  fi

  "$velmora" >"$work/velmora.out" 2>"$work/velmora.err" &
  first=$!
  pids+=("$first")
  win=$(find_window)
  if [[ -z $win ]]; then
    fail "no window appeared ($(tail -n3 "$work/velmora.err"))"
    exit 1
  fi
  info=$(xwininfo -id "$win")
  width=$(awk '/Width:/ {print $2}' <<<"$info")
  height=$(awk '/Height:/ {print $2}' <<<"$info")
  [[ $width == 1280 && $height == 840 ]] && pass "window is 1280 x 840" || fail "window is $width x $height"
  hints=$(xprop -id "$win" WM_NORMAL_HINTS WM_CLASS WM_NAME)
  grep -q "program specified minimum size: 360 by 560" <<<"$hints" && pass "minimum size hint 360 x 560" ||
    fail "size hints: $hints"
  grep -q 'WM_CLASS(STRING) = "velmora", "Velmora"' <<<"$hints" && pass "window class velmora" || fail "class: $hints"
  grep -q 'WM_NAME(STRING) = "Velmora"' <<<"$hints" && pass "title Velmora" || fail "title: $hints"

  # The page is drawn: a blank view has one or two colours.
  colours=0
  for _ in $(seq 60); do
    import -window "$win" "$work/window.png" 2>/dev/null && colours=$(convert "$work/window.png" -format %k info:)
    ((colours > 64)) && break
    sleep 0.5
  done
  ((colours > 64)) && pass "screenshot shows the page ($colours colours)" ||
    fail "screenshot looks blank ($colours colours, see $work/window.png)"

  rc=0
  timeout 30 "$velmora" >/dev/null 2>"$work/second.err" || rc=$?
  [[ $rc -eq 0 ]] && pass "second launch ends at once" || fail "second launch: status $rc"
  count=$(xdotool search --onlyvisible --class velmora | wc -l)
  [[ $count -eq 1 ]] && pass "still one window" || fail "$count windows after a second launch"
  kill -0 "$first" 2>/dev/null && pass "first instance still runs" || fail "first instance ended"

  kill -TERM "$first"
  wait_exit "$first" 20
  [[ $rc == 0 ]] && pass "SIGTERM ends the program with status 0" || fail "after SIGTERM: $rc"

  "$velmora" >/dev/null 2>"$work/again.err" &
  again=$!
  pids+=("$again")
  if [[ -n $(find_window) ]]; then
    kill -INT "$again"
    wait_exit "$again" 20
    [[ $rc == 0 ]] && pass "SIGINT ends the program with status 0" || fail "after SIGINT: $rc"
  else
    fail "no window on the second start"
  fi

  # The web view's process dies once the page is up: the program reports it and ends with status 101.
  "$velmora" >/dev/null 2>"$work/crash.err" &
  crash=$!
  pids+=("$crash")
  win=$(find_window)
  if [[ -n $win ]]; then
    for _ in $(seq 60); do
      import -window "$win" "$work/crash.png" 2>/dev/null && (($(convert "$work/crash.png" -format %k info:) > 64)) && break
      sleep 0.5
    done
    web=$(pgrep -P "$crash" -f WebKitWebProcess)
    if [[ -n $web ]]; then
      kill -KILL $web
      wait_exit "$crash" 20
      [[ $rc == 101 && -s $work/crash.err ]] && pass "a dead web view ends the program with status 101" ||
        fail "after the web process died: status $rc, '$(cat "$work/crash.err")'"
    else
      fail "no web process found under the program"
    fi
  else
    fail "no window on the third start"
  fi

  # The web view's process dies as it starts: WebKit stops on a fatal error; the program still ends
  # with status 101 and says so.
  "$velmora" >/dev/null 2>"$work/early.err" &
  early=$!
  pids+=("$early")
  web=
  for _ in $(seq 1000); do web=$(pgrep -P "$early" -f WebKitWebProcess) && break; sleep 0.01; done
  if [[ -n $web ]]; then
    kill -KILL $web
    wait_exit "$early" 20
    [[ $rc == 101 ]] && grep -q '^velmora: ' "$work/early.err" && pass "a web view that cannot start ends the program with status 101" ||
      fail "after the starting web process died: status $rc, '$(cat "$work/early.err")'"
  else
    fail "no web process appeared"
  fi
  ;;

bridge)
  run_probe /__test/bridge.html bridge
  expect_passes "$work/bridge.out" bridge-object save-download unknown-command malformed-arguments \
    message-without-token frames-get-no-bridge content-security-policy-header served-files \
    font-face-loads app-font-in-document-fonts foreign-frame-refused page-downloads-take-free-names \
    top-navigation-refused
  grep -q '^DONE$' "$work/bridge.out" || fail "the bridge page did not finish"
  # The exact bytes the page sent: 0..255 then 255..0.
  for i in $(seq 0 255) $(seq 255 -1 0); do printf "\\$(printf %03o "$i")"; done >"$work/expected.bin"
  for f in "probe.bin" "probe (2).bin"; do
    grep -qxF "SAVED $downloads/$f" "$work/bridge.out" || fail "path of $f not returned"
    cmp -s "$downloads/$f" "$work/expected.bin" && pass "$f holds the exact bytes" || fail "$f differs"
  done
  # Downloads the page starts itself get free names too.
  [[ $(cat "$downloads/dl.txt" 2>/dev/null) == "first download" ]] && pass "page download saved as dl.txt" ||
    fail "dl.txt: $(ls "$downloads")"
  [[ $(cat "$downloads/dl (2).txt" 2>/dev/null) == "second download" ]] && pass "second one as dl (2).txt" ||
    fail "dl (2).txt: $(ls "$downloads")"
  n=$(find "$downloads" -type f | wc -l)
  [[ $n -eq 4 ]] && pass "nothing else was saved" || fail "$n files in Downloads: $(ls "$downloads")"
  ;;

downloads)
  # A Downloads folder whose name is not valid UTF-8, already holding every numbered full.txt.
  raw=$HOME/$'Downl\xffoads'
  shown=$HOME/$'Downl\xef\xbf\xbdoads'
  mkdir -p "$raw"
  printf 'XDG_DOWNLOAD_DIR="$HOME/Downl\xffoads"\n' >"$XDG_CONFIG_HOME/user-dirs.dirs"
  : >"$raw/full.txt"
  for n in $(seq 2 999); do : >"$raw/full ($n).txt"; done
  run_probe /__test/downloads.html downloads
  expect_passes "$work/downloads.out" page-download-keeps-the-real-folder \
    save-download-shows-the-folder-as-text refused-page-download-says-so oversized-arguments-refused
  grep -q '^DONE$' "$work/downloads.out" || fail "the downloads page did not finish"
  [[ $(cat "$raw/raw.txt" 2>/dev/null) == "page download" ]] && pass "the page download is in the real folder" ||
    fail "raw.txt: $(ls "$raw" | grep -v full)"
  [[ $(cat "$raw/bridge.txt" 2>/dev/null) == "hi" ]] && pass "save_download wrote into the real folder" ||
    fail "bridge.txt: $(ls "$raw" | grep -v full)"
  [[ ! -e $shown ]] && pass "nothing went to a folder named after the shown text" || fail "$(ls "$shown")"
  n=$(find "$HOME" -name 'raw.txt' -o -name 'bridge.txt' -o -name 'big.bin' | wc -l)
  [[ $n -eq 2 ]] && pass "nothing else was saved" || fail "$(find "$HOME" -name 'raw.txt' -o -name 'bridge.txt' -o -name 'big.bin')"
  n=$(find "$raw" -name 'full*' | wc -l)
  [[ $n -eq 999 ]] && pass "the refused download left the full folder alone" || fail "$n full.txt files"
  ;;

storage)
  value="kept-$$-$RANDOM"
  run_probe "/__test/storage.html?write=$value" write
  expect_passes "$work/write.out" storage-write
  run_probe /__test/storage.html read
  grep -qx "STORED $value" "$work/read.out" && pass "value survives a restart" ||
    fail "after restart: $(cat "$work/read.out")"
  [[ -n $(ls -A "$XDG_DATA_HOME/velmora" 2>/dev/null) ]] && pass "profile under XDG_DATA_HOME/velmora" ||
    fail "no profile in $XDG_DATA_HOME/velmora"

  # No session bus to hand over to: a second instance must not open the same profile.
  "$probe" /__test/blank.html >/dev/null 2>"$work/first.err" &
  first=$!
  pids+=("$first")
  if [[ -n $(find_window) ]]; then
    rc=0
    timeout 30 "$probe" /__test/blank.html >/dev/null 2>"$work/second.err" || rc=$?
    [[ $rc -eq 101 ]] && grep -q 'already open' "$work/second.err" && pass "a second instance on the same profile stops" ||
      fail "second instance: status $rc, '$(cat "$work/second.err")'"
    kill -TERM "$first"
    wait_exit "$first" 20
    [[ $rc == 0 ]] || fail "first instance after SIGTERM: $rc"
  else
    fail "no window for the first instance"
  fi
  ;;

print)
  "$probe" /__test/print.html >"$work/print.out" 2>"$work/print.err" &
  p=$!
  pids+=("$p")
  for _ in $(seq 300); do grep -q '^PRINT returned' "$work/print.out" && break; sleep 0.1; done
  grep -q '^PRINT returned' "$work/print.out" && pass "print() returns to the page" || fail "print() did not return"
  if timeout 10 xdotool search --sync --onlyvisible --name '^Print$' >/dev/null 2>&1; then
    pass "the print dialog is on the screen"
  else
    fail "no print dialog window"
  fi
  wait_exit "$p" 40
  grep -q '^DIALOG shown' "$work/print.out" && pass "the dialog was open when the window closed" ||
    fail "the dialog was not shown: $(cat "$work/print.out")"
  grep -q '^CLOSING' "$work/print.out" || fail "the page did not close the window"
  [[ $rc == 0 ]] && pass "closing the window with the dialog open ends the program" || fail "after closing: $rc"
  ;;

links)
  # A stand-in system browser that writes down what it is asked to open.
  mkdir -p "$XDG_DATA_HOME/applications"
  cat >"$XDG_DATA_HOME/applications/probe-browser.desktop" <<DESKTOP
[Desktop Entry]
Type=Application
Name=Probe browser
Exec=sh -c 'echo "\$1" >>"$work/browser.log"' sh %u
MimeType=x-scheme-handler/http;x-scheme-handler/https;
DESKTOP
  printf '[Default Applications]\nx-scheme-handler/https=probe-browser.desktop\nx-scheme-handler/http=probe-browser.desktop\n' \
    >"$XDG_CONFIG_HOME/mimeapps.list"
  : >"$work/browser.log"
  "$probe" /__test/links.html >"$work/links.out" 2>"$work/links.err" &
  p=$!
  pids+=("$p")
  for _ in $(seq 300); do grep -q '^READY' "$work/links.out" && break; sleep 0.1; done
  win=$(find_window)
  if [[ -z $win ]] || ! grep -q '^READY' "$work/links.out"; then
    fail "the links page did not come up"
  else
    xdotool mousemove --window "$win" 400 300 click 1
    wait_exit "$p" 30
    [[ $rc == 0 ]] || fail "links probe: $rc"
    for _ in $(seq 50); do grep -q followed-link "$work/browser.log" && break; sleep 0.1; done
    grep -qx 'https://example.org/followed-link' "$work/browser.log" && pass "a clicked web link opens in the browser" ||
      fail "browser got: $(cat "$work/browser.log")"
    grep -q 'script-' "$work/browser.log" && fail "opened without a click: $(cat "$work/browser.log")" ||
      pass "web addresses opened by script alone are refused"
    grep -qx 'STILL velmora://app/__test/links.html' "$work/links.out" && pass "the page stays in the app" ||
      fail "page: $(grep STILL "$work/links.out")"
  fi
  ;;

*)
  echo "unknown scenario $scenario" >&2
  exit 2
  ;;
esac
exit $status
