#!/usr/bin/env bash
# A recorded run ended from outside checks out: under --record in the window, SIGTERM in the title menu
# (143), SIGHUP at the name prompt after a win with a name half typed (129) and Ctrl+C in the window (130)
# each leave a replay that --check plays to the same end (exit 0). Watching a replay in the window ends
# as a played run does when the program is told to end: 143 on SIGTERM, 129 on SIGHUP.
set -euo pipefail
here=$(dirname "$0")
source "$here/support/window_flight.bash"

start_xvfb 1600x1200x24
game=$GQ_BIN

# start_with DIR ARGS...: the game with these arguments in a terminal of its own.
start_with() {
  local dir=$1 wrapper="$gq_work/game-$(( ++gq_wrappers ))"
  shift
  printf '#!/bin/sh\nexec %q' "$game" >"$wrapper"
  printf ' %q' "$@" >>"$wrapper"
  printf '\n' >>"$wrapper"
  chmod +x "$wrapper"
  GQ_BIN=$wrapper start_game "$dir" "DISPLAY=$DISPLAY" SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy
}
gq_wrappers=0

# The game's own process: the wrapper execs it.
signal_game() {
  kill "-$1" "$(game_pid)"
}

# to_the_menu: the dialogue answered (no sound, speed 50, level 2) and the title menu in the window.
to_the_menu() {
  answer "$sound_prompt" N
  answer "$speed_prompt" 50
  answer "$level_prompt" 2
  open_game_window
  expect_text "the title menu" 233 139 2 14 "GLIMMERQUAKE"
}

# checks_out REPLAY CODE WHAT: the replay's end line has the code, and --check plays it to that end.
checks_out() {
  local replay=$1 code=$2 what=$3 result=0
  tail -n 1 "$replay" | grep -qE "^end code $code " || fail "$what: the replay ends with: $(tail -n 2 "$replay")"
  grep -qE '^ending (request|interrupt) ' "$replay" || fail "$what: the replay says nothing of the end: $(tail -n 3 "$replay")"
  "$game" --replay "$replay" --check >"$gq_work/check.out" 2>"$gq_work/check.err" || result=$?
  [ "$result" = 0 ] || fail "$what: --check exits with $result: $(cat "$gq_work/check.err")"
  grep -q "the run ends as the replay says" "$gq_work/check.out" || fail "$what: --check says $(cat "$gq_work/check.out")"
  echo "$what: $(grep '^ending' "$replay"), --check exits 0"
}

# ---- SIGTERM in the title menu ----
menu_replay="$gq_work/menu.replay"
start_with "$gq_work/menu" --record "$menu_replay"
to_the_menu
sleep 1.5
signal_game TERM
expect_exit 143 15
checks_out "$menu_replay" 143 "SIGTERM in the title menu"

# ---- SIGHUP at the name prompt after a win, with a name half typed ----
prompt_replay="$gq_work/prompt.replay"
start_with "$gq_work/prompt" --record "$prompt_replay"
to_the_menu
press b shift+a
expect_text "the landing screen" 218 259 1 15 "(Press enter to continue)"
press Return
expect_text "the title menu after the take-off" 233 139 2 14 "GLIMMERQUAKE"
press q
wait_prompt "$name_prompt"
"${gq_tmux[@]}" send-keys -t "$gq_session" -l "Ann"
wait_for 5 prompt_is "${name_prompt}Ann" || fail "the name does not show: $(last_terminal_line)"
signal_game HUP
expect_exit 129 15
grep -q '^ending request line [0-9]* code 129 ms [0-9]* typed "Ann"$' "$prompt_replay" ||
  fail "the replay does not hold the name typed so far: $(tail -n 3 "$prompt_replay")"
checks_out "$prompt_replay" 129 "SIGHUP at the name prompt"

# ---- Ctrl+C in the window ----
interrupt_replay="$gq_work/interrupt.replay"
start_with "$gq_work/interrupt" --record "$interrupt_replay"
to_the_menu
press ctrl+c
expect_exit 130 15
checks_out "$interrupt_replay" 130 "Ctrl+C in the window"

# ---- Watching, told to end: as a played run ends ----
for how in TERM HUP; do
  code=143
  [ "$how" = TERM ] || code=129
  start_with "$gq_work/watch-$how" --replay "$menu_replay"
  open_game_window
  expect_text "the watched title menu" 233 139 2 14 "GLIMMERQUAKE"
  signal_game "$how"
  expect_exit "$code" 15
  echo "watching, SIG$how: $code"
done
echo "PASS"
