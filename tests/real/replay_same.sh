#!/usr/bin/env bash
# One committed replay (tests/data/landing-tune.replay, recorded on the scripted back end by
# `glimmerquake_pictures tune-replay`: sound on, speed 500, a landing by the hidden key
# A to the landing tune, a take-off, and the title menu left on screen for some 15 s before q) gives the
# same game on the scripted back end and on the real binary: watched in the window at its recorded pace,
# the terminal shows the scripted transcript line for line, PrintScreen on the last menu saves the very
# picture the scripted run shows last (before q erases the menu and the graphics end), and the speaker, captured by SDL's disk audio driver,
# plays the tones of the scripted tone log, each at its frequency (within 2 %) and its length in samples
# at 48 kHz (within a sample, or up to 2 % longer: the player lets a recorded pause pass in 50 ms steps,
# and its own work between them, a look for the viewer's keys, is time the game's back end counts too,
# the more so on a busy machine; or up to 1 ms shorter: the steps are whole milliseconds, and what is
# left of a millisecond at a pause's deadline is owed to the next pause, so an edge may come early by
# that fraction while the run keeps its recorded length).
set -euo pipefail
here=$(dirname "$0")
source "$here/support/window_flight.bash"

start_xvfb 1600x1200x24
replay="$GQ_SOURCE_DIR/tests/data/landing-tune.replay"
pictures="$GQ_BUILD_DIR/tools/glimmerquake_pictures"
capture="$gq_work/speaker.raw"
scripted="$gq_work/scripted"

# ---- The scripted back end: its transcript, its tone log, its last screen ----
"$pictures" play-replay "$replay" "$scripted" || fail "the scripted back end does not play $replay as it says"
[ -s "$scripted/tones" ] || fail "the scripted back end logged no tone"

# ---- The real binary, watching it ----
wrapper="$gq_work/watch-replay"
printf '#!/bin/sh\nexec %q --replay %q "$@"\n' "$GQ_BIN" "$replay" >"$wrapper"
chmod +x "$wrapper"
mkdir -p "$gq_work/watch"
GQ_BIN=$wrapper start_game "$gq_work/watch" SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=disk "SDL_DISKAUDIOFILE=$capture"
open_game_window
expect_screen same-landing 20 landing
expect_screen same-take-off 20 take-off
expect_screen same-menu 40 bare-ground menu
press Print
wait_for 10 test -s "$gq_work/watch/glimmerquake-001.png" || fail "PrintScreen on the last menu saved no picture"
expect_exit 0 30
[ ! -e "$gq_work/watch/quarvel.dat" ] || fail "watching the replay wrote a record file"

# ---- The same transcript ----
grep -v '^<clear>$' "$scripted/transcript" | without_trailing_blanks >"$gq_work/scripted.text"
terminal_text >"$gq_work/window.text"
diff "$gq_work/scripted.text" "$gq_work/window.text" >"$gq_work/transcript.diff" ||
  fail "the terminal differs from the scripted transcript:
$(head -n 20 "$gq_work/transcript.diff")"

# ---- The same last screen ----
"$pictures" compare "$scripted/last-shown.png" "$gq_work/watch/glimmerquake-001.png" ||
  fail "the window's last menu is not the one the scripted run shows last"

# ---- The same tones ----
[ -s "$capture" ] || fail "the disk audio driver wrote nothing to $capture"
"$GQ_BUILD_DIR/tests/real/tone_log_check" "$capture" "$scripted/tones" 0.02 1 ||
  fail "the speaker did not play the scripted tone log"
echo "PASS"
