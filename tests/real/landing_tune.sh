#!/usr/bin/env bash
# The landing tune from the real speaker: SDL's disk audio driver writes what the speaker plays to a
# file, one 5 ms buffer and then a sleep of 5 ms, so a little slower than the clock; how many samples a
# second it really wrote while the tune played is measured from the file's growth, and the tones'
# lengths are counted in samples at that rate. A landing at speed 500 with sound on: b and the hidden
# key A, so that no thrust key flashes the flame and no 830 Hz tone sounds. Enter is pressed as soon as
# the landing screen shows; the screen reads it only after its whole tune. The take-off (29 steps of
# 500 ms, then 5 s) is silent. Then q, the name prompt and the closing message, exit 0; the capture must
# hold the tune's 13 tones and nothing else.
set -euo pipefail
here=$(dirname "$0")
source "$here/support/xvfb.bash"
source "$here/support/game_terminal.bash"
source "$here/support/flight_screen.bash"

start_xvfb 1600x1200x24
capture="$gq_work/speaker.raw"

# mark_capture NAME: the time and the capture's size at one instant, in $gq_work/NAME.mark. The speaker
# opens its device, and the driver its file, only at the tune's first tone.
mark_capture() {
  echo "$(date +%s.%N) $(stat -c %s "$capture" 2>/dev/null || echo 0)" >"$gq_work/$1.mark"
}

# Samples a second written between two marks.
capture_rate() {
  read -r t1 s1 <"$gq_work/$1.mark"
  read -r t2 s2 <"$gq_work/$2.mark"
  awk -v t1="$t1" -v s1="$s1" -v t2="$t2" -v s2="$s2" 'BEGIN { printf "%.0f", (s2 - s1) / 2 / (t2 - t1) }'
}

start_game "$gq_work/tune" SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=disk "SDL_DISKAUDIOFILE=$capture"
answer_setup Y 500 0
wait_for 10 test -s "$gq_work/tune/quarvel.dat" || fail "the level answer 0 wrote no record file"
answer_setup Y 500 1
open_game_window
expect_screen tune-menu 20 menu
press b shift+a
# The first tick lasts 500 ms; the tune then takes 12 x 625 ms + 1500 ms.
expect_screen tune-landing 20 landing
mark_capture tune-start
press Return
# The take-off begins when the tune has ended.
expect_screen tune-take-off 20 take-off
mark_capture tune-end
expect_screen tune-after 40 bare-ground menu
press q
expect_terminal " You successfully completed the mission!"
answer " Please type in your name: " "Tune Test"
answer " Press enter to continue...." ""
expect_exit 0 20

[ -s "$capture" ] || fail "the disk audio driver wrote nothing to $capture"
rate=$(capture_rate tune-start tune-end)
if ! "$GQ_BUILD_DIR/tests/real/landing_tune_check" "$capture" 500 "$rate"; then
  fail "the speaker did not play the landing tune"
fi
echo "PASS"
