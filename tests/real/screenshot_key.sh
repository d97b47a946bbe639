#!/usr/bin/env bash
# The real binary's PrintScreen and window icon: PrintScreen in the title menu saves exactly the picture
# the README shows (same stars every run), as new files beside a player's own file of the first name,
# and the game never sees the key (the menu still answers c at once). The window's icon is the craft,
# filling it on a clear background.
set -euo pipefail
here=$(dirname "$0")
source "$here/support/xvfb.bash"
source "$here/support/game_terminal.bash"
pictures="$GQ_BUILD_DIR/tools/glimmerquake_pictures"

start_xvfb 1600x1200x24
folder="$gq_work/player"
mkdir -p "$folder"
echo mine >"$folder/glimmerquake-001.png"
start_game "$folder" "DISPLAY=$DISPLAY" SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy
answer " Do you require sound? [Y/N]: " N
answer " Please type in the required speed: " 500
answer " Please type in the required difficulty level: " 1
open_game_window
expect_text "the title menu" 233 139 2 14 "GLIMMERQUAKE"

press Print
wait_for 10 test -s "$folder/glimmerquake-002.png" || fail "PrintScreen saved no glimmerquake-002.png"
press shift+Print
wait_for 10 test -s "$folder/glimmerquake-003.png" || fail "a second PrintScreen saved no glimmerquake-003.png"
[ "$(cat "$folder/glimmerquake-001.png")" = mine ] || fail "PrintScreen replaced the player's own file"
for shot in 002 003; do
  file -b "$folder/glimmerquake-$shot.png" | grep -q "PNG image data, 640 x 480, 4-bit colormap" ||
    fail "glimmerquake-$shot.png is $(file -b "$folder/glimmerquake-$shot.png")"
  "$pictures" compare "$GQ_SOURCE_DIR/docs/title-menu.png" "$folder/glimmerquake-$shot.png" ||
    fail "glimmerquake-$shot.png is not the title menu as the game draws it"
done

# Not a key to the game: the next key is the menu's, as if PrintScreen had never been pressed.
press c
expect_text "the credits right after PrintScreen" 190 50 2 14 "CREDITS & DETAILS"
press Return
expect_text "the title menu after the credits" 233 139 2 14 "GLIMMERQUAKE"

# _NET_WM_ICON: width, height, then the pixels as ARGB, row by row: the craft's red and light red on
# clear, the corners clear, and the craft reaching the left and the right edge.
icon=$(xprop -id "$gq_window" -notype 32c _NET_WM_ICON | sed 's/^[^=]*= //; s/,/ /g')
read -ra words <<<"$icon"
[ "${words[0]:-}" = 64 ] && [ "${words[1]:-}" = 64 ] || fail "the window's icon is ${words[0]:-none} x ${words[1]:-none}"
pixels=("${words[@]:2}")
colours=$(printf '%s\n' "${pixels[@]}" | sort -u | tr '\n' ' ')
[ "$colours" = "$(printf '%s\n' 0 $((0xFFAA0000)) $((0xFFFF5555)) | sort -u | tr '\n' ' ')" ] ||
  fail "the window's icon has the colours $colours"
for corner in 0 63 4032 4095; do
  [ "${pixels[$corner]:-}" = 0 ] || fail "the window icon's corner pixel $corner is ${pixels[$corner]:-none}, not clear"
done
for column in 0 63; do
  opaque=0
  for ((row = 0; row < 64; row++)); do
    [ "${pixels[row * 64 + column]:-0}" = 0 ] || opaque=$((opaque + 1))
  done
  [ "$opaque" -gt 0 ] || fail "the craft does not reach the window icon's column $column"
done

quit_without_a_win
[ "$(ls "$folder" | grep -c '^glimmerquake-')" = 3 ] || fail "the folder holds $(ls "$folder")"
echo "PASS"
