#!/usr/bin/env bash
# A successful mission in the real binary, recorded: 0 writes a fresh record file and asks again; a
# flight at level 2 and speed 50 lands at once through the hidden key A and takes off; q; the terminal
# shows the success line and the play time, asks the name, lists the table with Ann on top, and the
# record file has grown by one record holding exactly that table.
set -euo pipefail
here=$(dirname "$0")
source "$here/support/xvfb.bash"
source "$here/support/game_terminal.bash"

record_size=1813
play_time_line='^ You have played the game at level 2 for 00 minute\(s\) [0-5][0-9] second\(s\)$'
records="$gq_work/mission/quarvel.dat"

# byte N: the byte of value N (0 to 255).
byte() {
  # shellcheck disable=SC2059 # the format is the byte's octal escape
  printf "\\$(printf %03o "$1")"
}

# table_record FILE NAME LEVEL SPEED...: one record of the file as the game lays it out, for a table of
# seven entries given as name, level and speed each: names in 256-byte slots led by their length (the
# unused bytes zeros), then the seven levels, then the seven speeds as little-endian 16-bit numbers.
table_record() {
  local file=$1 levels="" speeds=()
  shift
  : >"$file"
  while (($# > 0)); do
    local name=$1 level=$2 speed=$3
    shift 3
    { byte ${#name}; printf %s "$name"; head -c $((255 - ${#name})) /dev/zero; } >>"$file"
    levels+=$level
    speeds+=("$speed")
  done
  printf %s "$levels" >>"$file"
  for speed in "${speeds[@]}"; do
    { byte $((speed & 255)); byte $(((speed >> 8) & 255)); } >>"$file"
  done
}

# expect_record NUMBER WHAT FILE: record NUMBER of the record file must equal FILE byte for byte.
expect_record() {
  local number=$1 what=$2 expected=$3
  head -c $((number * record_size)) "$records" | tail -c "$record_size" >"$gq_work/record.bin"
  if ! cmp -s "$expected" "$gq_work/record.bin"; then
    echo "record $number differs from $what; offset in the record (from 0), expected byte, seen byte:" >&2
    { cmp -l "$expected" "$gq_work/record.bin" || true; } | head -n 12 | while read -r offset wanted seen; do
      printf '  %5d  %3d  %3d\n' $((offset - 1)) $((8#$wanted)) $((8#$seen)) >&2
    done
    fail "record $number of quarvel.dat is not $what"
  fi
}

fresh=("N\\A" 0 0)
table_record "$gq_work/fresh.bin" "${fresh[@]}" "${fresh[@]}" "${fresh[@]}" "${fresh[@]}" "${fresh[@]}" \
  "${fresh[@]}" "${fresh[@]}"
table_record "$gq_work/ann.bin" Ann 2 50 "${fresh[@]}" "${fresh[@]}" "${fresh[@]}" "${fresh[@]}" \
  "${fresh[@]}" "${fresh[@]}"

start_xvfb 1600x1200x24
start_game "$gq_work/mission" "DISPLAY=$DISPLAY" SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy

# ---- 0: a fresh record file, and the dialogue again ----
answer "$sound_prompt" N
answer "$speed_prompt" 50
answer "$level_prompt" 0
wait_prompt "$sound_prompt"
[ "$(stat -c %s "$records")" = $((7 * record_size)) ] ||
  fail "the fresh quarvel.dat has $(stat -c %s "$records") bytes, not 7 x $record_size"
expect_record 7 "the fresh table" "$gq_work/fresh.bin"
answer "$sound_prompt" N
answer "$speed_prompt" 50
answer "$level_prompt" 2

# ---- A flight that lands at once, and the take-off ----
open_game_window
expect_text "the title menu" 233 139 2 14 "GLIMMERQUAKE"
# At speed 50 the craft reaches the ground in about 2 s: A goes with b, and the first tick reads it.
press b shift+a

landed_or_crashed() {
  if shows_text 178 239 2 15 "YOU HAVE CRASHED!!"; then
    crashed=1
    return 0
  fi
  shows_text 83 239 2 15 "HOUSTON, THE EAGLE HAS LANDED!!"
}
crashed=0
wait_for 15 landed_or_crashed || fail "neither the landing nor the crash message showed after b and A"
[ "$crashed" = 0 ] ||
  fail "the flight crashed: the key A (Shift+a), sent right after b, did not reach the flight before the ground"
expect_text "the landing screen's last line" 218 259 1 15 "(Press enter to continue)"

# 29 climbing steps of 50 ms, the Enter already typed, 500 ms more, and the menu is back. (The landing
# message is not looked for in black: the menu line drawn over its row soon after would race the look.)
press Return
expect_text "the title menu after the take-off" 233 139 2 14 "GLIMMERQUAKE"

# ---- The record steps in the terminal ----
press q
wait_for 20 window_gone || fail "the window stayed open after q"
wait_prompt "$name_prompt"
screen=$(screen_text)
if [ "$(head -n 1 <<<"$screen")" != " You successfully completed the mission!" ] ||
  ! grep -Eq "$play_time_line" <<<"$(sed -n 2p <<<"$screen")"; then
  fail "after q the terminal shows:
$screen
expected the success line and a line matching $play_time_line"
fi
echo "terminal: $(sed -n 2p <<<"$screen")"
answer "$name_prompt" Ann
wait_prompt "$closing_prompt"

# A row: the label, the name right-aligned in 12, four blanks, the level, four blanks, the speed in 4.
row() {
  printf ' %s %12s    %s    %4s\n' "$@"
}
[ "$(row 1 Ann 2 50)" = " 1          Ann    2      50" ] || fail "the expected row is built wrongly: \"$(row 1 Ann 2 50)\""
expected=$(
  sed -n 1,2p <<<"$screen"
  printf '%s\n' "" "${name_prompt}Ann" "" "       NAME      LEVEL  SPEED" "   ============  =====  ====="
  row 1 Ann 2 50
  for place in 2 3 4 5 6 7; do
    row "$place" "N\\A" 0 0
  done
  printf '%s\n' "" " Glimmerquake (Tzk)" " Thankyou for using this product!!" "$closing_prompt"
)
screen=$(screen_text)
[ "$screen" = "$expected" ] || fail "the record steps show a different screen:
$(diff <(echo "$expected") <(echo "$screen") | sed 's/^/  /')"

[ "$(stat -c %s "$records")" = $((8 * record_size)) ] ||
  fail "quarvel.dat has $(stat -c %s "$records") bytes after the success, not 8 x $record_size"
expect_record 7 "the fresh table" "$gq_work/fresh.bin"
expect_record 8 "the table with Ann on top" "$gq_work/ann.bin"

type_line ""
wait_game_end 20
[ "$gq_exit_code" = 0 ] || fail "the game ended with $gq_exit_code after Enter, not 0"
echo "PASS"
