#!/usr/bin/env bash
# The SDL back end with a gamepad, under Xvfb: SDL's virtual pads plugged in and out of a real window
# (gamepad_check.cpp).
set -euo pipefail
source "$(dirname "$0")/support/xvfb.bash"
export SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy
start_xvfb 1600x1200x24
"$GQ_BUILD_DIR/tests/real/gamepad_check" || fail "the gamepad checks failed"
