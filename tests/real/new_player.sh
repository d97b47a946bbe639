#!/usr/bin/env bash
# A new player's first run of the real binary: the three answers in the terminal, the title menu in the
# window (yellow title, the same stars every run), the credits and back, q, the play time and the closing
# message in the terminal, Enter, exit code 0. Without a display the game ends with code 1 after the
# dialogue and prints nothing more.
set -euo pipefail
here=$(dirname "$0")
source "$here/support/xvfb.bash"
source "$here/support/game_terminal.bash"

play_time_line='^ You have played the game at level 1 for 00 minute\(s\) [0-5][0-9] second\(s\)$'

# ---- No display: code 1 and one line on standard error, before any question ----
mkdir -p "$gq_work/piped"
status=0
printf 'N\n500\n1\n' |
  (cd "$gq_work/piped" && env -u DISPLAY SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy "$GQ_BIN") \
    >"$gq_work/piped.out" 2>"$gq_work/piped.err" || status=$?
[ "$status" = 1 ] || fail "without a display the game ended with $status, not 1"
[ ! -s "$gq_work/piped.out" ] || fail "without a display the game asked: $(head -c 300 "$gq_work/piped.out")"
grep -qx 'glimmerquake: cannot open the game window: .*' "$gq_work/piped.err" && [ "$(wc -l <"$gq_work/piped.err")" = 1 ] ||
  fail "without a display standard error holds: $(cat "$gq_work/piped.err")"

start_game "$gq_work/headless" -u DISPLAY SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy
wait_game_end 20
[ "$gq_exit_code" = 1 ] || fail "without a display the game in the terminal ended with $gq_exit_code, not 1"
[ "$(terminal_text)" = "$(cat "$gq_work/piped.err")" ] ||
  fail "without a display the terminal shows more than the one line:
$(terminal_text | tail -n 5)"
[ ! -e "$gq_work/headless/quarvel.dat" ] || fail "without a display a record file was written"
echo "no display: exit code 1 before the first question"

# ---- With a display ----
start_xvfb 1600x1200x24
start_game "$gq_work/player" "DISPLAY=$DISPLAY" SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy
answer "$sound_prompt" N
answer "$speed_prompt" 500
answer "$level_prompt" 1

open_game_window
expect_text "the title menu" 233 139 2 14 "GLIMMERQUAKE"
read -r scale left top < <("$gq_probe" scale)
echo "window: the game's picture at scale $scale, its top-left corner at ($left, $top)"
# The second star of every run; it lies in a blank column of the "s" of "Press", so the menu leaves it.
star=$("$gq_probe" pixel 197 343) || fail "the star at (197, 343) is not one colour: $star"
[ "$star" = FFFFFF ] || fail "the star at (197, 343) shows $star, not white"
shows_text 203 189 2 15 "Press b to begin" || fail "the menu line \"Press b to begin\" is not white"

press c
expect_text "the credits" 190 50 2 14 "CREDITS & DETAILS"
expect_text "the credits' first line" 25 100 2 2 "    Original Concept: Glimmerquake"
press Return
expect_text "the credits heading after Enter" 190 50 2 0 "CREDITS & DETAILS"
expect_text "the title menu after the credits" 233 139 2 14 "GLIMMERQUAKE"

press q
wait_for 20 window_gone || fail "the window stayed open after q"
wait_prompt "$closing_prompt"
screen=$(screen_text)
expected_rest=$(printf '%s\n' "" " Glimmerquake (Tzk)" " Thankyou for using this product!!" "$closing_prompt")
if ! grep -Eq "$play_time_line" <<<"$(head -n 1 <<<"$screen")" || [ "$(tail -n +2 <<<"$screen")" != "$expected_rest" ]; then
  fail "after q the terminal shows:
$screen
expected a line matching $play_time_line, then:$expected_rest"
fi
echo "terminal: $(head -n 1 <<<"$screen")"

type_line ""
wait_game_end 20
[ "$gq_exit_code" = 0 ] || fail "the game ended with $gq_exit_code after Enter, not 0"
echo "PASS"
