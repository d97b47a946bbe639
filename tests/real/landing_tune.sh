#!/usr/bin/env bash
# The landing tune from the real speaker: SDL's disk audio driver writes what the speaker plays to a
# file, one 5 ms buffer and then a sleep of 5 ms, so slower than the clock, the more so on a busy
# machine; the speaker places every change of tone on its own sample all the same, so each tone's
# length is counted in samples at 48 kHz, exact to a sample. A landing at speed 500 with sound on: b and the hidden
# key A, so that no thrust key flashes the flame and no 830 Hz tone sounds. Enter is pressed as soon as
# the landing screen shows; the screen reads it only after its whole tune. The take-off (29 steps of
# 500 ms, then 5 s) is silent. Then q, the name prompt and the closing message, exit 0; the capture must
# hold the tune's 13 tones and nothing else.
set -euo pipefail
here=$(dirname "$0")
source "$here/support/window_flight.bash"

start_xvfb 1600x1200x24
capture="$gq_work/speaker.raw"

start_game "$gq_work/tune" SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=disk "SDL_DISKAUDIOFILE=$capture"
answer_setup Y 500 0
wait_for 10 test -s "$gq_work/tune/quarvel.dat" || fail "the level answer 0 wrote no record file"
answer_setup Y 500 1
open_game_window
expect_screen tune-menu 20 menu
press b shift+a
# The first tick lasts 500 ms; the tune then takes 12 x 625 ms + 1500 ms.
expect_screen tune-landing 20 landing
press Return
# The take-off begins when the tune has ended.
expect_screen tune-take-off 20 take-off
expect_screen tune-after 40 bare-ground menu
press q
expect_terminal " You successfully completed the mission!"
answer " Please type in your name: " "Tune Test"
answer " Press enter to continue...." ""
expect_exit 0 20

[ -s "$capture" ] || fail "the disk audio driver wrote nothing to $capture"
if ! "$GQ_BUILD_DIR/tests/real/landing_tune_check" "$capture" 500; then
  fail "the speaker did not play the landing tune"
fi
echo "PASS"
