#!/usr/bin/env bash
# The real binary when its window goes away: closed by the player, destroyed by another program, or its
# X server gone. The graphics part ends wherever the game was and the run goes on in the terminal as
# after q: the play time, the name prompt and the table after a win (the win is recorded, also into a
# record file that did not exist yet), the closing message, exit code 0. Without any display the game
# says so on standard error before its first question and ends with 1.
set -euo pipefail
here=$(dirname "$0")
source "$here/support/xvfb.bash"
source "$here/support/game_terminal.bash"

check="$GQ_BUILD_DIR/tests/real/x11_window_check"
record_size=1813

# ---- No display at all: one line on standard error, no question, code 1 ----
set +e
env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=x11 "$GQ_BIN" </dev/null >"$gq_work/none.out" 2>"$gq_work/none.err"
code=$?
set -e
[ "$code" = 1 ] || fail "without a display the game ended with $code, not 1"
[ ! -s "$gq_work/none.out" ] || fail "without a display the game wrote: $(cat "$gq_work/none.out")"
[ "$(wc -l <"$gq_work/none.err")" = 1 ] && grep -q '^glimmerquake: cannot open the game window: .' "$gq_work/none.err" ||
  fail "without a display standard error holds: $(cat "$gq_work/none.err")"
echo "no display: $(cat "$gq_work/none.err")"

start_xvfb 1600x1200x24

# play DIR SPEED: the dialogue answered (no sound, level 2), the window open with the title menu.
play() {
  start_game "$1" "DISPLAY=$DISPLAY" SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy
  answer "$sound_prompt" N
  answer "$speed_prompt" "$2"
  answer "$level_prompt" 2
  open_game_window
  expect_text "the title menu" 233 139 2 14 "GLIMMERQUAKE"
}

# A flight that lands at once through the hidden key A; the landing screen waits for Enter.
land() {
  press b shift+a
  expect_text "the landing screen" 218 259 1 15 "(Press enter to continue)"
}

# lose_window HOW MOMENT: the window goes away as HOW says; prints the time until the terminal shows the
# play time (a figure, not a test: it includes tmux's own delay).
lose_window() {
  local started=$EPOCHREALTIME
  case $1 in
  close) "$check" close || fail "cannot ask the window to close" ;;
  destroy) xdotool windowclose "$gq_window" ;;
  server) kill "$gq_xvfb_pid" ;;
  esac
  local deadline=$((SECONDS + 10))
  until terminal_shows_play_time; do
    ((SECONDS < deadline)) || fail "after the window went away ($1) the terminal shows:
$(terminal_text | tail -n 25)"
    sleep 0.005
  done
  local ended=$EPOCHREALTIME
  echo "$1 ($2): play time shown $(((${ended/./} - ${started/./}) / 1000)) ms after the window went away"
}

terminal_shows_play_time() {
  terminal_text | grep -q '^ You have played the game at level'
}

# finish_won DIR: the name prompt, Ann, the listing with Ann on top, the closing message, exit 0, and a
# record file of the fresh table and the one with Ann.
finish_won() {
  screen_text | grep -qx " You successfully completed the mission!" || fail "no success line: $(screen_text)"
  answer "$name_prompt" Ann
  wait_prompt "$closing_prompt"
  screen_text | grep -Eqx " 1          Ann    2 +[0-9]+" || fail "Ann is not on top: $(screen_text)"
  type_line ""
  wait_game_end 20
  [ "$gq_exit_code" = 0 ] || fail "the game ended with $gq_exit_code, not 0"
  [ "$(stat -c %s "$1/quarvel.dat")" = $((8 * record_size)) ] ||
    fail "quarvel.dat has $(stat -c %s "$1/quarvel.dat") bytes, not 8 records"
}

# finish_lost: no success line, straight to the closing message, exit 0.
finish_lost() {
  wait_prompt "$closing_prompt"
  ! screen_text | grep -q "successfully" || fail "a success line without a win"
  type_line ""
  wait_game_end 20
  [ "$gq_exit_code" = 0 ] || fail "the game ended with $gq_exit_code, not 0"
}

# ---- Each way the window goes, at each moment of a run ----
# in the menu and in flight without a win; during the take-off and back in the menu after one (the
# record file does not exist yet: the win is recorded into a fresh one).
for how in close destroy server; do
  for moment in menu flight takeoff afterwin; do
    dir="$gq_work/$how-$moment"
    case $moment in
    menu)
      play "$dir" 500
      lose_window "$how" "$moment"
      finish_lost
      ;;
    flight)
      play "$dir" 500
      press b
      sleep 1
      lose_window "$how" "$moment"
      finish_lost
      ;;
    takeoff)
      # At speed 500 the upper stage climbs for 14.5 s after the Enter.
      play "$dir" 500
      land
      press Return
      sleep 1
      lose_window "$how" "$moment"
      finish_won "$dir"
      ;;
    afterwin)
      play "$dir" 50
      land
      press Return
      expect_text "the title menu after the take-off" 233 139 2 14 "GLIMMERQUAKE"
      lose_window "$how" "$moment"
      finish_won "$dir"
      ;;
    esac
    # The X server is gone with the game's window; the next game gets a new one.
    [ "$how" != server ] || start_xvfb 1600x1200x24
  done
done
echo "PASS"
