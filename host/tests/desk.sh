#!/usr/bin/env bash
# The desktop workspace in the program's window under a private X server, with a private home folder.
#   desk.sh SCENARIO VELMORA PROBE WORKDIR
# SCENARIO:
#   workspace  the real program's window shows the workspace; keys typed on the keyboard (xdotool) into
#              the Latin source appear as glyphs and in the stored document, also after a restart;
#              Export readable page saves through the bridge into Downloads and the status slot shows
#              the path; Share answers in the slot
#   chooser    the Boox import's button opens the system file chooser with a ".note" filter that
#              matches the extension in any letter case, beside "All files"; the chosen file is read
#   exports    the image export saves its PNG through saveFile into Downloads with the exact bytes, a
#              second save numbered, a save into an unusable Downloads folder says so; the 3D stage
#              saves a GLB into Downloads that the glTF validator passes
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
scenario=$1 velmora=$2 probe=$3 work=$4/desk-$1
rm -rf "$work" && mkdir -p "$work"

export HOME=$work/home
export XDG_CONFIG_HOME=$HOME/.config XDG_DATA_HOME=$HOME/.local/share XDG_CACHE_HOME=$HOME/.cache
mkdir -p "$XDG_CONFIG_HOME"
export DBUS_SESSION_BUS_ADDRESS=disabled: NO_AT_BRIDGE=1 GDK_BACKEND=x11
unset WAYLAND_DISPLAY
downloads=$HOME/Downloads
# The Downloads folder as the user-dirs file names it; the host reads the file at every save.
set_downloads() { printf 'XDG_DOWNLOAD_DIR="%s"\n' "$1" >"$XDG_CONFIG_HOME/user-dirs.dirs"; }
set_downloads "$downloads"

status=0
fail() {
  echo "FAIL: $*"
  status=1
}
pass() { echo "ok: $*"; }

pids=()
# shellcheck source=xserver.sh
source "$(dirname "$0")/xserver.sh"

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

# Runs the probe on test page $2 (default: the workspace page at step $1) in the background; output in
# $work/$1.out.
start_probe() {
  ensure_xserver
  "$probe" "${2:-/__test/desk.html?step=$1}" >"$work/$1.out" 2>"$work/$1.err" &
  probe_pid=$!
  pids+=("$probe_pid")
}
finish_probe() {
  for _ in $(seq 600); do kill -0 "$probe_pid" 2>/dev/null || break; sleep 0.1; done
  kill -0 "$probe_pid" 2>/dev/null && { fail "probe $1 did not end"; kill -9 "$probe_pid"; }
  grep -q '^DONE$' "$work/$1.out" || fail "page $1 did not finish ($(tail -n3 "$work/$1.err"))"
}

# Does what the page of step $1 asks, line by line, until it is done: CLICK name x y clicks there;
# DOWNLOADS unusable points the Downloads setting below a plain file, DOWNLOADS home back.
serve_page() {
  local out=$work/$1.out served=0 line
  for _ in $(seq 1200); do
    while line=$(grep -E '^(CLICK|DOWNLOADS) ' "$out" 2>/dev/null | sed -n "$((served + 1))p") && [[ -n $line ]]; do
      served=$((served + 1))
      read -r what a x y <<<"$line"
      if [[ $what == CLICK ]]; then
        xdotool mousemove --window "$(find_window)" "$x" "$y" click 1
      elif [[ $a == unusable ]]; then
        : >"$HOME/not-a-folder"
        set_downloads "$HOME/not-a-folder/Downloads"
      else
        set_downloads "$downloads"
      fi
    done
    grep -q '^DONE$' "$out" && break
    sleep 0.1
  done
}

case $scenario in
workspace)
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

  start_probe save
  serve_page save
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
  ;;

exports)
  start_probe exports /__test/exports.html
  serve_page exports
  finish_probe exports
  expect_passes "$work/exports.out" menu-open-exportImage opened-exportImage glyph-font-ready \
    image-saved-first image-saved-second image-save-failure-shown image-overlay-closed \
    menu-open-solid opened-solid solid-type-built glb-saved
  base=$(sed -n 's/^BASE //p' "$work/exports.out")
  for copy in first second; do
    sed -n "s/^PNG $copy //p" "$work/exports.out" | base64 -d >"$work/$copy.png" 2>/dev/null
  done
  for f in "$base.png" "$base (2).png"; do
    [[ -s $work/first.png ]] && cmp -s "$downloads/$f" "$work/first.png" && pass "$f holds the picture's exact bytes" ||
      fail "$f: not the canvas's PNG (Downloads: $(ls "$downloads" 2>&1))"
  done
  cmp -s "$work/first.png" "$work/second.png" || fail "the canvas encoded differently the second time"
  [[ -e $HOME/not-a-folder/Downloads ]] && fail "something was saved below the plain file"
  glb=$(sed -n 's/^STATUS glb saved to //p' "$work/exports.out")
  glb=${glb/#\~/$HOME}
  if [[ -n $glb && -f $glb && $(dirname "$glb") == "$downloads" && $glb == *.glb ]]; then
    pass "GLB saved as $(basename "$glb")"
    # kua mbote: three zitas, one solid each.
    if report=$(node "$here/validate-glb.mjs" "$glb" 3 2>&1); then pass "the GLB validates: $report"; else
      fail "the GLB does not validate: $report"
    fi
  else
    fail "GLB: status '$(grep '^STATUS glb' "$work/exports.out")', Downloads: $(ls "$downloads" 2>&1)"
  fi
  n=$(find "$downloads" -type f | wc -l)
  [[ $n -eq 3 ]] && pass "nothing else was saved" || fail "$n files in Downloads: $(ls "$downloads")"
  ;;

chooser)
  # A file whose name ends in ".NOTE" but which holds no notebook.
  printf 'not a notebook' >"$HOME/Book.NOTE"
  start_probe chooser "/__test/chooser.html?file=$HOME/Book.NOTE"
  serve_page chooser
  finish_probe chooser
  expect_passes "$work/chooser.out" file-menu-open boox-screen chooser-offers-note-and-all-files \
    note-filter-chosen note-in-any-letter-case chosen-file-is-read
  ;;

*)
  echo "unknown scenario $scenario" >&2
  exit 2
  ;;
esac
exit $status
