#!/usr/bin/env bash
# What --gif costs as a replay grows: a replay made here that flips between the title menu and the
# credits page K times (K = 500, 2000, 10000), drawn headless by the real binary; for each, the peak
# resident memory, the time taken and the GIF's size. Figures only: bash bench/gif_memory_bench.sh BUILD_DIR
# (With the frames kept until the run's end, these were 241 MB, 938 MB and an abort out of memory.)
set -euo pipefail
build=$(cd "${1:?usage: gif_memory_bench.sh BUILD_DIR}" && pwd)
scratch=$(mktemp -d "${TMPDIR:-/tmp}/glimmerquake-gif-bench-XXXXXX")
trap 'rm -rf "$scratch"' EXIT

source "$(dirname "$0")/../tests/release/flips_replay.bash"

printf '%8s %12s %14s %10s %12s %5s\n' flips 'replay (KB)' 'peak RSS (MB)' 'time (s)' 'GIF (MB)' exit
for k in 500 2000 10000; do
  flips_replay "$k" >"$scratch/flips.replay"
  # The peak resident set as the kernel counted it for the game's process (GNU time's wait4).
  code=0
  /usr/bin/time -o "$scratch/usage" -f '%M %e' "$build/glimmerquake" --replay "$scratch/flips.replay" \
    --gif "$scratch/flips.gif" || code=$?
  read -r rss seconds <"$scratch/usage"
  gif_mb=$(awk -v b="$(stat -c %s "$scratch/flips.gif" 2>/dev/null || echo 0)" 'BEGIN { printf "%.1f", b / 1048576 }')
  printf '%8d %12d %14.1f %10s %12s %5d\n' "$k" $(($(stat -c %s "$scratch/flips.replay") / 1024)) \
    "$(awk -v k="$rss" 'BEGIN { print k / 1024 }')" "$seconds" "$gif_mb" "$code"
  rm -f "$scratch/flips.gif"
done
