#!/usr/bin/env bash
# Runs every benchmark against an already built tree and prints its figures: bash bench/run-all.sh BUILD_DIR
# Builds nothing; starts its own Xvfb for the ones that need a window. Figures only, no pass or fail.
set -euo pipefail
build=$(cd "${1:?usage: run-all.sh BUILD_DIR}" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../tests/real/support/xvfb.bash"

start_xvfb 1600x1200x24
export SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy

# One benchmark a line: the program in the build's bench/ folder.
benchmarks=(
  pause_bench
  idle_bench
  flight_bench
  record_bench
)

for name in "${benchmarks[@]}"; do
  echo "==== $name"
  (cd "$gq_work" && "$build/bench/$name")
done

# Benchmarks that play the real binary as a player would: scripts that start their own Xvfb and terminal.
for script in "$here"/*_bench.sh; do
  echo "==== $(basename "$script" .sh)"
  bash "$script" "$build"
done
