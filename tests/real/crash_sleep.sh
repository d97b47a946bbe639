#!/usr/bin/env bash
# The game sleeps whenever nothing is left to do. A flight at speed 0 with sound off runs its 43 ticks
# straight to the crash screen: nothing in it may wait for an event. A crash at speed 50 with sound on
# (SDL's disk audio driver standing in for the sound card) plays its tune; then the crash screen waits
# for Enter without waking, the speaker's device closes after its silence, and the capture stops
# growing. Enter, q and the closing message end the run with 0.
set -euo pipefail
here=$(dirname "$0")
source "$here/support/window_flight.bash"

start_xvfb 1600x1200x24
capture="$gq_work/speaker.raw"

# The context switches of all the game's threads so far: each sleep that ends is one.
wakeups() {
  cat /proc/"$1"/task/*/status 2>/dev/null |
    awk '/^(voluntary|nonvoluntary)_ctxt_switches:/ { n += $2 } END { print n + 0 }'
}

capture_size() {
  stat -c %s "$capture" 2>/dev/null || echo 0
}

expect_crash_screen() {
  expect_text "$1" 178 239 2 15 "YOU HAVE CRASHED!!"
}

leave_after_crash() {
  press Return
  expect_text "the title menu after the crash" 233 139 2 14 "GLIMMERQUAKE"
  press q
  answer " Press enter to continue...." ""
  expect_exit 0 20
}

# ---- Speed 0: the flight is not held to the display's frames, nor to events ----
start_game "$gq_work/fast" SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy
answer_setup N 0 1
open_game_window
expect_text "the title menu" 233 139 2 14 "GLIMMERQUAKE"
press b
expect_crash_screen "the crash at speed 0"
leave_after_crash
echo "speed 0: the flight ran through to its crash"

# ---- The tune, then sleep ----
start_game "$gq_work/tune" SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=disk "SDL_DISKAUDIOFILE=$capture"
answer_setup Y 50 1
open_game_window
expect_text "the title menu" 233 139 2 14 "GLIMMERQUAKE"
game=$(game_pid)
press b
# 43 ticks of 50 ms, then the tune: 5 tones of 100 ms and one of 300 ms.
expect_crash_screen "the crash with sound"
wait_for 10 test -s "$capture" || fail "the speaker played nothing"
# The device closes 2 s after the tune; the capture stands still from then on.
size_settled() {
  local before
  before=$(capture_size)
  sleep 0.5
  [ "$(capture_size)" = "$before" ]
}
wait_for 20 size_settled || fail "the speaker's device stayed open after the tune"
size=$(capture_size)
before=$(wakeups "$game")
sleep 3
woke=$(($(wakeups "$game") - before))
echo "crash screen after its tune: $woke wake-ups in 3 s, $(ls /proc/"$game"/task | wc -l) threads"
[ "$woke" -le 10 ] || fail "the crash screen does not sleep: its threads woke $woke times in 3 s"
[ "$(capture_size)" = "$size" ] || fail "the speaker went on playing after its device should have closed"
leave_after_crash
echo "PASS"
