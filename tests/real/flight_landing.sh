#!/usr/bin/env bash
# The real binary in flight, played through its terminal and its window under Xvfb. A landing at speed
# 50: a fresh record file first, b and the hidden key A, Enter on the landing screen, the take-off, the
# title menu again, q, the success line and the name prompt, exit 0. Then a fall at speed 3000 seen in
# screenshots: the ground band, the frame, the panel and the craft at the height of the tick shown, the
# top border cut by the craft in the first tick and whole after it; q in mid-air ends the run, exit 0.
set -euo pipefail
here=$(dirname "$0")
source "$here/support/window_flight.bash"

start_xvfb 1600x1200x24

# ---- A landing ----
start_game "$gq_work/landing" SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy
answer_setup N 50 0
wait_for 10 test -s "$gq_work/landing/quarvel.dat" || fail "the level answer 0 wrote no record file"
# The dialogue starts again on a cleared screen.
answer_setup N 50 1
open_game_window
expect_screen landing-menu 20 menu
press b shift+a
expect_screen landing-screen 20 landing
press Return
# 29 climbing steps of 50 ms and a pause of 500 ms; then the ground is gone and the menu is back.
expect_screen landing-after 20 bare-ground menu
press q
expect_terminal " You successfully completed the mission!"
answer " Please type in your name: " "Flight Test"
expect_terminal "Flight Test"
answer " Press enter to continue...." ""
expect_exit 0 20
echo "landing: exit code 0"

# ---- The fall, seen in the window ----
start_game "$gq_work/fall" SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy
answer_setup N 3000 1
open_game_window
expect_screen fall-menu 20 menu
press b
# Each tick shows the craft for 3 s: the first at craftY 2, reaching over the top border.
expect_screen fall-first 10 fall:0
expect_screen fall-later 10 fall:1
# q in mid-air ends the flight after its tick and with it the title menu loop: the game leaves graphics.
press q
answer " Press enter to continue...." ""
expect_exit 0 20
if terminal_shows "successfully completed"; then
  fail "a flight left in mid-air counted as a success"
fi
echo "fall: exit code 0"
echo "PASS"
