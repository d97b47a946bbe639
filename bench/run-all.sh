#!/usr/bin/env bash
# Runs every benchmark against an already built tree and prints its figures: bash bench/run-all.sh BUILD_DIR
# Builds nothing; starts its own Xvfb for the ones that need a window. Each window benchmark runs once
# for each way of presenting, side by side: SDL's renderer (as the game presented before) and the
# window's own surface. Figures only, no pass or fail.
set -euo pipefail
build=$(cd "${1:?usage: run-all.sh BUILD_DIR}" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../tests/real/support/xvfb.bash"

presents=(renderer surface)
export SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy

# run_each NAME [ARGUMENT...]: the program in the build's bench/ folder, once a way of presenting.
run_each() {
  local present
  for present in "${presents[@]}"; do
    echo "==== $* ($present)"
    (cd "$gq_work" && GLIMMERQUAKE_PRESENT=$present "$build/bench/$@")
  done
}

start_xvfb 1600x1200x24
run_each pause_bench
run_each idle_bench
# Kept for the page's benchmark, which prints the desktop's tick period beside its own.
run_each flight_bench | tee "$gq_work/flight_bench.txt"
export GQ_DESKTOP_FLIGHT=$gq_work/flight_bench.txt

# Windows up to scale 3 fit this screen; fullscreen takes a common desktop's 1920 x 1080.
start_xvfb 1920x1440x24
run_each present_bench windowed
start_xvfb 1920x1080x24
run_each present_bench fullscreen

echo "==== record_bench"
(cd "$gq_work" && "$build/bench/record_bench")

echo "==== replay_bench"
(cd "$gq_work" && "$build/bench/replay_bench" "$here/..")

echo "==== audio_bench"
(cd "$gq_work" && "$build/bench/audio_bench")

echo "==== tune_bench"
(cd "$gq_work" && "$build/bench/tune_bench")

# Benchmarks that play the real binary as a player would: scripts that start their own Xvfb and terminal.
for script in "$here"/*_bench.sh; do
  echo "==== $(basename "$script" .sh)"
  bash "$script" "$build"
done
