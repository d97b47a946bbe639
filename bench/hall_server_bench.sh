#!/usr/bin/env bash
# The hall's server benchmarks (bench/hall_server_bench.py): bash bench/hall_server_bench.sh BUILD_DIR.
set -euo pipefail
build=$(cd "${1:?usage: hall_server_bench.sh BUILD_DIR}" && pwd)
if [ ! -x "$build/glimmerquake-hall" ]; then
  echo "no glimmerquake-hall in $build: configured without the hall"
  exit 0
fi
"$build/bench/hall_bench" "$build/glimmerquake-hall-verifier"
python3 "$(dirname "$0")/hall_server_bench.py" "$build"
