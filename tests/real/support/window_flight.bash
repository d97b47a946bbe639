# The whole vocabulary of a script that flies the real binary in its window: the private Xvfb, the game's
# terminal and the screenshots of its flights, sourced in the order each needs the one before. Source it;
# then call start_xvfb.
# shellcheck shell=bash
gq_support=$(dirname "${BASH_SOURCE[0]}")
source "$gq_support/xvfb.bash"
source "$gq_support/game_terminal.bash"
source "$gq_support/flight_screen.bash"
