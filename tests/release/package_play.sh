#!/usr/bin/env bash
# A played run of the packaged game: the binary unpacked from the .deb into a clean root and started
# from its /usr/games in a terminal under Xvfb, as tests/real/ play the built one: a fresh record file,
# a flight that lands at once through the hidden key A and takes off, q, a name, the win in the table
# and in the record file, and code 0.
set -euo pipefail
here=$(dirname "$0")
source "$here/../real/support/xvfb.bash"
source "$here/../real/support/game_terminal.bash"

deb=$(ls "$GQ_BUILD_DIR/release-package"/glimmerquake_*.deb)
dpkg -x "$deb" "$gq_work/root"
GQ_BIN="$gq_work/root/usr/games/glimmerquake"
records="$gq_work/player/quarvel.dat"
record_size=1813

start_xvfb 1600x1200x24
start_game "$gq_work/player" "DISPLAY=$DISPLAY" SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy
answer "$sound_prompt" N
answer "$speed_prompt" 50
answer "$level_prompt" 0
answer "$sound_prompt" N
answer "$speed_prompt" 50
answer "$level_prompt" 2
open_game_window
[ "$(readlink "/proc/$(game_pid)/exe")" = "$GQ_BIN" ] || fail "the game playing is not the packaged binary"
expect_text "the title menu" 233 139 2 14 "GLIMMERQUAKE"

# At speed 50 the craft reaches the ground in about 2 s: A goes with b, and the first tick reads it.
press b shift+a
wait_for 15 shows_text 83 239 2 15 "HOUSTON, THE EAGLE HAS LANDED!!" ||
  fail "the landing message did not show after b and A"
press Return
expect_text "the title menu after the take-off" 233 139 2 14 "GLIMMERQUAKE"
press q
wait_for 20 window_gone || fail "the window stayed open after q"
answer "$name_prompt" Deb
wait_prompt "$closing_prompt"
screen_text | grep -Eq '^ 1 +Deb +2 +50$' || fail "the table does not show Deb on top:
$(screen_text)"
[ "$(stat -c %s "$records")" = $((8 * record_size)) ] ||
  fail "quarvel.dat has $(stat -c %s "$records") bytes after the win, not 8 x $record_size"
type_line ""
wait_game_end 20
[ "$gq_exit_code" = 0 ] || fail "the game ended with $gq_exit_code after Enter, not 0"
echo "PASS"
