#!/usr/bin/env bash
# Replays on the real binary: a whole mission recorded in the window under Xvfb (a crash, then a landing
# that takes off, at speed 500) plays the same on the scripted back end (--check: the same flights, the
# same number of key tests and reads, the same end), and watched in the window at full speed it plays
# the same on the SDL back end too, showing the same dialogue and reports in the terminal and saying that
# a replay records nothing. The committed mission (tests/data/mission-500.replay) watched in the window
# shows in the terminal exactly the transcript it plays to on the scripted back end. Watched at its own pace, q in the window stops it, and so does closing the
# window. No record file is written by a replay.
set -euo pipefail
here=$(dirname "$0")
source "$here/support/window_flight.bash"

start_xvfb 1600x1200x24
game=$GQ_BIN
replay="$gq_work/mission.replay"

# with_options ARGS...: a program that runs the game with these arguments, for start_game.
with_options() {
  local wrapper
  wrapper="$gq_work/game-$(( ++gq_wrappers ))"
  printf '#!/bin/sh\nexec %q' "$game" >"$wrapper"
  printf ' %q' "$@" >>"$wrapper"
  printf ' "$@"\n' >>"$wrapper"
  chmod +x "$wrapper"
  echo "$wrapper"
}
gq_wrappers=0

# ---- A mission recorded in the window ----
GQ_BIN=$(with_options --record "$replay") start_game "$gq_work/record" SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy
answer_setup N 500 1
open_game_window
expect_screen record-menu 20 menu
# The hidden keys: C puts the craft below the ground line (a crash), A on it (a landing).
press b shift+c
# While the run goes its replay is written as FILE.part, renamed to FILE at the run's end.
wait_for 10 grep -q '^flight crashed' "$replay.part" || fail "the replay notes no crash: $(tail -n 3 "$replay.part")"
press Return
expect_screen record-menu-again 20 menu
press b shift+a
expect_screen record-landing 20 landing
press Return
# 29 climbing steps of 500 ms and a pause of 5 s; then the menu is back.
expect_screen record-after 40 bare-ground menu
press q
expect_terminal " You successfully completed the mission!"
answer "$name_prompt" "Replay Test"
answer "$closing_prompt" ""
expect_exit 0 20
recorded_terminal=$(terminal_text)
[ -s "$gq_work/record/quarvel.dat" ] || fail "the recorded run wrote no record file"
tail -n 1 "$replay" | grep -qE '^end code 0 mission succeeded tests [0-9]+ reads [0-9]+$' ||
  fail "the replay does not end with its end line: $(tail -n 1 "$replay")"
grep -q '^line "Replay Test"$' "$replay" || fail "the replay does not hold the name typed"
echo "recorded: $(grep -c '^key' "$replay") keys, $(tail -n 1 "$replay")"

# ---- Checked on the scripted back end ----
code=0
start=$(date +%s%N)
"$game" --replay "$replay" --check >"$gq_work/check.out" 2>"$gq_work/check.err" || code=$?
echo "check: $(( ($(date +%s%N) - start) / 1000000 )) ms wall time"
[ "$code" -eq 0 ] || fail "--check of the recorded mission exits with $code: $(cat "$gq_work/check.err")"
expected_check="flight 1: crashed, 0 litres of fuel left
flight 2: landed, 3000 litres of fuel left, took off again
mission succeeded; the run ends as the replay says"
[ "$(sed 's/crashed, [0-9]* litres/crashed, 0 litres/; s/landed, [0-9]* litres/landed, 3000 litres/' "$gq_work/check.out")" = "$expected_check" ] ||
  fail "--check says: $(cat "$gq_work/check.out")"

# ---- Watched in the window at full speed: the SDL back end plays the same run ----
rm -f "$gq_work/watch/quarvel.dat"
GQ_BIN=$(with_options --replay "$replay" --speed 0) start_game "$gq_work/watch" SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy
expect_exit 0 60
watched_terminal=$(terminal_text)
[ ! -e "$gq_work/watch/quarvel.dat" ] || fail "watching a replay wrote a record file"
grep -qF " The name typed was Replay Test; a replay records nothing." <<<"$watched_terminal" ||
  fail "the watched replay's record steps: $(tail -n 8 <<<"$watched_terminal")"
# The same dialogue and reports, up to the name prompt.
until_name() { sed -n "1,/^${name_prompt}/p"; }
[ "$(until_name <<<"$recorded_terminal")" = "$(until_name <<<"$watched_terminal")" ] ||
  fail "the watched terminal differs from the recorded one:
$(diff <(until_name <<<"$recorded_terminal") <(until_name <<<"$watched_terminal") | head -n 20)"

# ---- The committed mission, watched in the window: the terminal shows what the scripted back end wrote ----
committed="$GQ_SOURCE_DIR/tests/data/mission-500.replay"
GQ_BIN=$(with_options --replay "$committed" --speed 0) start_game "$gq_work/committed" SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy
expect_exit 0 60
# The transcript's clears are no lines of the terminal, whose cleared screens scroll into its history.
grep -v '^<clear>$' "$GQ_SOURCE_DIR/tests/data/mission-500.transcript" | without_trailing_blanks >"$gq_work/scripted.text"
terminal_text >"$gq_work/window.text"
diff "$gq_work/scripted.text" "$gq_work/window.text" >"$gq_work/committed.diff" ||
  fail "watched in the window, the committed mission's terminal differs from its scripted transcript:
$(head -n 20 "$gq_work/committed.diff")"

# ---- Watched at its pace: keys are ignored but q, which stops it ----
GQ_BIN=$(with_options --replay "$replay") start_game "$gq_work/watch" SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy
open_game_window
expect_screen watch-menu 20 menu
press b 9
# The replay's b comes when the player pressed it; the viewer's b and 9 do nothing, q stops it.
sleep 0.3
press q
expect_exit 0 5
if terminal_shows "a replay records nothing"; then
  fail "q did not stop watching: the replay played to its end"
fi
[ ! -e "$gq_work/watch/quarvel.dat" ] || fail "watching a replay wrote a record file"

# ---- Watched at its pace: the viewer's closing the window stops it too ----
GQ_BIN=$(with_options --replay "$replay") start_game "$gq_work/watch" SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy
open_game_window
expect_screen watch-menu-close 20 menu
xdotool windowclose "$gq_window"
expect_exit 0 5
if terminal_shows "a replay records nothing"; then
  fail "closing the window did not stop watching: the replay played to its end"
fi
echo "PASS"
