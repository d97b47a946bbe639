#!/usr/bin/env bash
# The SDL back end in a real X window under Xvfb: no display means graphics code 1 and no output; the
# window opens at the largest comfortable whole scale and shows the framebuffer pixel for pixel in the
# palette's colours, also after resizes; X keys arrive as PC codes on an idle page and during pauses;
# Alt+Enter toggles fullscreen without a key; Ctrl+C in the window ends with 130, while Ctrl+C in the
# terminal keeps its ordinary action; the close button ends the graphics (the probe has no run to finish
# and ends with 0).
set -euo pipefail
source "$(dirname "$0")/support/xvfb.bash"

probe="$GQ_BUILD_DIR/tests/real/window_probe"
check="$GQ_BUILD_DIR/tests/real/x11_window_check"
export SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy

# ---- No display: the graphics start fails quietly ----
(cd "$gq_work" && env -u DISPLAY "$probe" "$gq_work/none.fb" menu >"$gq_work/none.out" 2>"$gq_work/none.err") ||
  fail "the probe failed without a display"
[ "$(cat "$gq_work/none.out")" = "graphicsStart 1" ] || fail "without a display: $(cat "$gq_work/none.out")"
[ ! -s "$gq_work/none.err" ] || fail "the failed graphics start printed: $(cat "$gq_work/none.err")"

start_xvfb 1600x1200x24

# Starts the probe in a mode and waits until its picture is drawn and its window found.
start_probe() {
  local name=$1 mode=$2
  start_background "$name" "$probe" "$gq_work/$name.fb" "$mode"
  probe_pid=$gq_last_pid
  wait_for 30 grep -qx ready "$gq_work/$name.out" ||
    fail "$name probe not ready: $(cat "$gq_work/$name.out" "$gq_work/$name.err")"
  wait_for 15 find_window || fail "no window named Glimmerquake"
  timeout 10 xdotool windowfocus --sync "$window" || fail "cannot give the window the focus"
}

find_window() {
  window=$(xdotool search --onlyvisible --name '^Glimmerquake$' 2>/dev/null | head -n 1)
  [ -n "$window" ]
}

# The screen must come to match the framebuffer at the scale (a resize takes a moment to show).
expect_picture() {
  local name=$1 scale=$2
  if ! wait_for 15 "$check" compare "$gq_work/$name.fb" "$scale" >"$gq_work/compare.out"; then
    cat "$gq_work/compare.out" >&2
    fail "$name: the window does not show the framebuffer at scale $scale"
  fi
  echo "picture: $(tail -n 1 "$gq_work/compare.out")"
}

# The probe's lines after "ready" must come to be exactly the expected ones.
expect_lines() {
  local name=$1
  shift
  local expected
  expected=$(printf '%s\n' "$@")
  if ! wait_for 15 lines_are "$name" "$expected"; then
    echo "expected: $(echo "$expected" | tr '\n' ' ')" >&2
    echo "got:      $(lines_after_ready "$name" | tr '\n' ' ')" >&2
    fail "$name: wrong key codes"
  fi
}

lines_after_ready() {
  awk 'seen { print } /^ready$/ { seen = 1 }' "$gq_work/$1.out"
}

lines_are() {
  [ "$(lines_after_ready "$1")" = "$2" ]
}

# ---- An idle page: the picture, the keys, resizes, Alt+Enter, Ctrl+C ----
start_probe menu menu
grep -qx "SIGINT default" "$gq_work/menu.out" || fail "SDL took over Ctrl+C: $(head -n 1 "$gq_work/menu.out")"
# The window paints its own surface on X11 unless GLIMMERQUAKE_PRESENT asks for the renderer.
grep -qx "present ${GLIMMERQUAKE_PRESENT:-surface}" "$gq_work/menu.out" ||
  fail "asked for ${GLIMMERQUAKE_PRESENT:-surface}: $(grep '^present' "$gq_work/menu.out")"
geometry=$("$check" geometry)
[ "$geometry" = "160 120 1280 960" ] || fail "the first window is at $geometry, not 1280x960 centred"
expect_picture menu 2

xdotool key --delay 40 a shift+a Return KP_Enter Up Left Right Down F1 F10 F12 Home End Prior Next \
  Insert Delete Escape BackSpace Tab ctrl+b space 7 KP_Up KP_Home
keys=(97 65 13 13 0 72 0 75 0 77 0 80 0 59 0 68 0 134 0 71 0 79 0 73 0 81 0 82 0 83 27 8 9 2 32 55 0 72 0 71)
expect_lines menu "${keys[@]}"

xdotool windowmove "$window" 0 0 windowsize "$window" 1000 800
expect_picture menu 1
xdotool windowsize "$window" 1600 1200
expect_picture menu 2

# Held down, Alt+Enter toggles once and its Enter never repeats into the queue.
xdotool keydown Alt_L keydown Return sleep 0.6 keyup Return keyup Alt_L
xdotool key alt+Return
# The probe sees the window's state only when it looks, so Enter waits until it has seen the change:
# on a busy machine the key could otherwise be read first.
expect_lines menu "${keys[@]}" "fullscreen 1" "fullscreen 0"
xdotool key Return
expect_lines menu "${keys[@]}" "fullscreen 1" "fullscreen 0" 13

xdotool key ctrl+c
wait_exit "$probe_pid" 20
[ "$gq_exit_code" = 130 ] || fail "Ctrl+C in the window ended with $gq_exit_code, not 130"
[ ! -s "$gq_work/menu.err" ] || fail "the probe printed: $(cat "$gq_work/menu.err")"

# ---- Keys typed while the program pauses wait in the queue; the close button ends the graphics ----
start_probe pausing pausing
xdotool key --delay 40 a b c Up Down
expect_lines pausing 97 98 99 0 72 0 80
"$check" close || fail "cannot ask the window to close"
wait_exit "$probe_pid" 20
[ "$gq_exit_code" = 0 ] || fail "closing the window ended with $gq_exit_code, not 0"
echo "PASS"
