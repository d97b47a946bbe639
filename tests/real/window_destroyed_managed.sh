#!/usr/bin/env bash
# The real binary under a window manager (openbox) when another program destroys its window: in the title
# menu, in mid-air, on the landing screen and during the take-off. The game must not wait for news of a
# window that is gone: each run goes on in the terminal, with the win recorded after a landing, and ends
# with 0. A destruction races the game's own drawing, so each moment is played several times
# (GQ_DESTROY_RUNS, 3 unless told); GQ_DESTROY_MOMENTS may name fewer moments.
set -euo pipefail
here=$(dirname "$0")
source "$here/support/xvfb.bash"
source "$here/support/game_terminal.bash"

runs=${GQ_DESTROY_RUNS:-3}
moments=${GQ_DESTROY_MOMENTS:-menu flight landing takeoff}
record_size=1813

start_xvfb 1600x1200x24
openbox --config-file /dev/null >"$gq_work/openbox.out" 2>&1 &
gq_pids+=($!)
manager_named() {
  xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'
}
wait_for 15 manager_named || fail "openbox does not name itself on the root window"

# play DIR: the dialogue answered (no sound, speed 500, level 2), the window open with the title menu.
play() {
  start_game "$1" "DISPLAY=$DISPLAY" SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy
  answer "$sound_prompt" N
  answer "$speed_prompt" 500
  answer "$level_prompt" 2
  open_game_window
  expect_text "the title menu" 233 139 2 14 "GLIMMERQUAKE"
}

terminal_shows_play_time() {
  terminal_text | grep -q '^ You have played the game at level'
}

# destroy WHAT: another program destroys the window; the terminal must show the play time soon after.
destroy() {
  xdotool windowclose "$gq_window"
  wait_for 10 terminal_shows_play_time ||
    fail "$1: the game did not go on in the terminal after its window was destroyed; it shows:
$(terminal_text | tail -n 25)"
}

# finish DIR WON: the name prompt after a win (Ann, on top of the listing), the closing message, exit 0.
finish() {
  if [ "$2" = won ]; then
    answer "$name_prompt" Ann
    wait_prompt "$closing_prompt"
    screen_text | grep -Eqx " 1          Ann    2 +[0-9]+" || fail "Ann is not on top: $(screen_text)"
  else
    wait_prompt "$closing_prompt"
    ! screen_text | grep -q "successfully" || fail "a success line without a win"
  fi
  type_line ""
  wait_game_end 20
  [ "$gq_exit_code" = 0 ] || fail "the game ended with $gq_exit_code, not 0"
  if [ "$2" = won ]; then
    [ "$(stat -c %s "$1/quarvel.dat")" = $((8 * record_size)) ] ||
      fail "quarvel.dat has $(stat -c %s "$1/quarvel.dat") bytes, not 8 records"
  fi
}

for ((run = 1; run <= runs; ++run)); do
  # A moment's own delay differs from run to run, so that the destruction meets the game at different
  # points of its frame.
  fraction=$(printf '%02d' $((run * 37 % 100)))
  for moment in $moments; do
    dir="$gq_work/$moment-$run"
    play "$dir"
    case $moment in
    menu)
      sleep "0.$fraction"
      destroy "$moment"
      finish "$dir" lost
      ;;
    flight)
      press b
      sleep "1.$fraction"
      destroy "$moment"
      finish "$dir" lost
      ;;
    landing)
      press b shift+a
      expect_text "the landing screen" 218 259 1 15 "(Press enter to continue)"
      sleep "0.$fraction"
      destroy "$moment"
      finish "$dir" won
      ;;
    takeoff)
      press b shift+a
      expect_text "the landing screen" 218 259 1 15 "(Press enter to continue)"
      press Return
      sleep "1.$fraction"
      destroy "$moment"
      finish "$dir" won
      ;;
    esac
    echo "$moment, run $run: the run went on in the terminal and ended with 0"
  done
done
echo "PASS"
