#!/usr/bin/env bash
# The window in every state, on an X server without a window manager and then with one (openbox): made
# smaller than 640 x 480 it comes back to 640 x 480; Alt+Enter shows the whole picture centred on the
# full screen, and a second Alt+Enter brings the window back where it was, the picture whole again;
# covered by another window and uncovered, it shows its picture again, also while nothing is drawn.
set -euo pipefail
source "$(dirname "$0")/support/xvfb.bash"

probe="$GQ_BUILD_DIR/tests/real/window_probe"
check="$GQ_BUILD_DIR/tests/real/x11_window_check"
export SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy

start_xvfb 1600x1200x24

find_window() {
  window=$(xdotool search --onlyvisible --name '^Glimmerquake$' 2>/dev/null | head -n 1)
  [ -n "$window" ]
}

# The screen must come to match the framebuffer at the scale, and the window to stand where expected.
expect_state() {
  local what=$1 scale=$2 geometry=$3
  if ! wait_for 15 geometry_is "$geometry"; then
    fail "$what: the window stands at $("$check" geometry), not at $geometry"
  fi
  if ! wait_for 15 "$check" compare "$gq_work/$name.fb" "$scale" >"$gq_work/compare.out"; then
    cat "$gq_work/compare.out" >&2
    fail "$what: the window does not show the framebuffer at scale $scale"
  fi
  echo "$what: $(tail -n 1 "$gq_work/compare.out")"
}

manager_named() {
  xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'
}

geometry_is() {
  [ "$("$check" geometry)" = "$1" ]
}

# window_states NAME: one probe run through every state; the window's first place is what the X server
# (or the window manager) made of a centred 1280 x 960 window.
window_states() {
  name=$1
  start_background "$name" "$probe" "$gq_work/$name.fb" menu
  local pid=$gq_last_pid
  wait_for 30 grep -qx ready "$gq_work/$name.out" ||
    fail "$name probe not ready: $(cat "$gq_work/$name.out" "$gq_work/$name.err")"
  wait_for 15 find_window || fail "no window named Glimmerquake"
  timeout 10 xdotool windowfocus --sync "$window" || fail "cannot give the window the focus"
  wait_for 15 "$check" compare "$gq_work/$name.fb" 2 >"$gq_work/compare.out" ||
    fail "$name: no first picture: $(tail -n 3 "$gq_work/compare.out"), the window at $("$check" geometry)"
  local first
  first=$("$check" geometry)
  read -r x y _ _ <<<"$first"

  xdotool windowsize "$window" 500 400
  expect_state "$name, made 500 x 400" 1 "$x $y 640 480"
  xdotool windowsize "$window" 1280 960
  expect_state "$name, 1280 x 960 again" 2 "$first"

  xdotool key alt+Return
  expect_state "$name, fullscreen" 2 "0 0 1600 1200"
  xdotool key alt+Return
  expect_state "$name, fullscreen and back" 2 "$first"

  "$check" cover 300 || fail "cannot cover the window"
  expect_state "$name, covered and uncovered" 2 "$first"

  kill "$pid"
  wait_exit "$pid" 20
}

window_states no-manager

openbox --config-file /dev/null >"$gq_work/openbox.out" 2>&1 &
gq_pids+=($!)

wait_for 15 manager_named || fail "openbox does not name itself on the root window"
window_states openbox
echo "PASS"
