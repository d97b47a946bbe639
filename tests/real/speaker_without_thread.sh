#!/usr/bin/env bash
# The real binary with sound on in a process that may start no more threads (an address space too small
# for another thread's stack, as `ulimit -v` makes it): the speaker cannot start its device's thread, and
# the game plays on without sound. A landing (its tune is the first tone), the take-off, q, the win
# recorded, exit 0.
set -euo pipefail
here=$(dirname "$0")
source "$here/support/xvfb.bash"
source "$here/support/game_terminal.bash"

# A thread's stack is as big as the stack limit says: 1 GB each, in an address space of 256 MB, leaves the
# game all the room it needs and none for a thread.
record_size=1813

start_xvfb 1600x1200x24
limited="$gq_work/limited-game"
printf '#!/bin/sh\nulimit -s 1048576 && ulimit -v 262144 && exec "%s" "$@"\n' "$GQ_BIN" >"$limited"
chmod +x "$limited"

GQ_BIN=$limited start_game "$gq_work/silent" "DISPLAY=$DISPLAY" SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy
answer "$sound_prompt" Y
answer "$speed_prompt" 50
answer "$level_prompt" 2
open_game_window
expect_text "the title menu" 233 139 2 14 "GLIMMERQUAKE"
press b shift+a
expect_text "the landing screen" 218 259 1 15 "(Press enter to continue)"
press Return
expect_text "the title menu after the take-off" 233 139 2 14 "GLIMMERQUAKE"
press q
answer "$name_prompt" Ann
answer "$closing_prompt" ""
wait_game_end 20
[ "$gq_exit_code" = 0 ] || fail "the game ended with $gq_exit_code, not 0; the terminal shows:
$(terminal_text | tail -n 25)"
[ "$(stat -c %s "$gq_work/silent/quarvel.dat")" = $((8 * record_size)) ] ||
  fail "quarvel.dat has $(stat -c %s "$gq_work/silent/quarvel.dat") bytes, not 8 records"
echo "PASS"
