#!/usr/bin/env bash
# The real binary's PrintScreen and window icon: PrintScreen in the title menu saves exactly the picture
# the README shows (same stars every run), as new files beside a player's own file of the first name,
# and the game never sees the key (the menu still answers c at once). The window's icon is the craft,
# filling it on a clear background.
# With --user-records the pictures go to the player's pictures folder.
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

# With --user-records the pictures go to the player's pictures folder, never the hidden data folder: the
# one the desktop names (xdg-user-dir, or the user-dirs.dirs file it reads), else ~/Pictures, made when
# missing.
printf '#!/bin/sh\nexec %q --user-records\n' "$GQ_BIN" >"$gq_work/user-records"
chmod 755 "$gq_work/user-records"
shoot_with_user_records() {
  local home=$1
  GQ_BIN="$gq_work/user-records" start_game "$gq_work/elsewhere" -u XDG_CONFIG_HOME -u XDG_DATA_HOME \
    "DISPLAY=$DISPLAY" SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy "HOME=$home"
  answer " Do you require sound? [Y/N]: " N
  answer " Please type in the required speed: " 500
  answer " Please type in the required difficulty level: " 1
  open_game_window
  expect_text "the title menu" 233 139 2 14 "GLIMMERQUAKE"
  press Print
}
named="$gq_work/named-home"
mkdir -p "$named/.config"
echo 'XDG_PICTURES_DIR="$HOME/Bilder"' >"$named/.config/user-dirs.dirs"
shoot_with_user_records "$named"
wait_for 10 test -s "$named/Bilder/glimmerquake-001.png" ||
  fail "with --user-records PrintScreen saved nothing in the folder user-dirs.dirs names: $(find "$named" -name '*.png')"
quit_without_a_win
plain="$gq_work/plain-home"
mkdir -p "$plain"
shoot_with_user_records "$plain"
wait_for 10 test -s "$plain/Pictures/glimmerquake-001.png" ||
  fail "with --user-records and no pictures folder named PrintScreen saved nothing in ~/Pictures: $(find "$plain" -name '*.png')"
quit_without_a_win
for home in "$named" "$plain"; do
  [ "$(find "$home" -name '*.png' | wc -l)" = 1 ] || fail "the pictures are $(find "$home" -name '*.png')"
done
[ ! -e "$gq_work/elsewhere/glimmerquake-001.png" ] || fail "with --user-records a picture went to the working directory"
"$pictures" compare "$GQ_SOURCE_DIR/docs/title-menu.png" "$plain/Pictures/glimmerquake-001.png" ||
  fail "the picture in ~/Pictures is not the title menu as the game draws it"
echo "PASS"
