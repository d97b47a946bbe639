# For the flight scripts: screenshots of the game's window (xwd) checked by flight_screen_check, and the
# set-up answers. Source it after xvfb.bash and game_terminal.bash; needs xwd (package x11-apps).
# shellcheck shell=bash disable=SC2154 # gq_work, gq_window and gq_exit_code come from those two

flight_screen_check="$GQ_BUILD_DIR/tests/real/flight_screen_check"

# answer_setup SOUND SPEED LEVEL: the three set-up questions, each once its prompt shows.
answer_setup() {
  answer " Do you require sound? [Y/N]: " "$1"
  answer " Please type in the required speed: " "$2"
  answer " Please type in the required difficulty level: " "$3"
}

terminal_shows() {
  terminal_text | grep -qF -- "$1"
}

# expect_terminal TEXT: the terminal must come to show a line holding the text.
expect_terminal() {
  wait_for 20 terminal_shows "$1" || fail "the terminal does not show \"$1\"; it shows:
$(terminal_text | tail -n 25)"
}

# screen_is NAME EXPECTATION...: one screenshot of the window meets the expectations of
# flight_screen_check; the shot is $gq_work/NAME.xwd and the check's report $gq_work/NAME.screen. It
# counts its shots in gq_shots and keeps in gq_last_shot when the window last gave one, for
# expect_screen's report.
screen_is() {
  local name=$1
  shift
  ((++gq_shots))
  xwd -silent -id "$gq_window" >"$gq_work/$name.xwd" 2>/dev/null || return 1
  gq_last_shot=$SECONDS
  "$flight_screen_check" "$gq_work/$name.xwd" "$@" >"$gq_work/$name.screen" 2>&1
}

# expect_screen NAME SECONDS EXPECTATION...: screenshots until one meets the expectations; prints what
# the check found, and when it does not come, how often the window was looked at and whether the game
# was still there.
expect_screen() {
  local name=$1 seconds=$2 started=$SECONDS game=running
  shift 2
  gq_shots=0 gq_last_shot=$SECONDS
  if ! wait_for "$seconds" screen_is "$name" "$@"; then
    cat "$gq_work/$name.screen" >&2
    game_ended && game="ended with code $(cat "$gq_work/game.rc")"
    fail "$name: the window does not come to show $* ($gq_shots screenshots in $((SECONDS - started)) s, \
the last the window gave $((gq_last_shot - started)) s in; the game $game)"
  fi
  grep -E '^(fall: the craft|.*pixels wrong)' "$gq_work/$name.screen" | sed "s/^/$name: /"
}

# expect_exit CODE SECONDS: the game must end with the code.
expect_exit() {
  wait_game_end "$2"
  [ "$gq_exit_code" = "$1" ] || fail "the game ended with code $gq_exit_code, not $1; the terminal shows:
$(terminal_text | tail -n 25)"
}
