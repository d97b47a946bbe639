#!/usr/bin/env bash
# The page's benchmark (bench/web_bench.mjs) against the site `make web` built: bash bench/web_bench.sh BUILD_DIR
# Beside bench/run-all.sh, which hands it the desktop's flight figures of the same run, it prints the
# desktop's own: flight_bench from BUILD_DIR in an Xvfb of its own, once a way of presenting, right before
# the page's flights. GQ_WEB_BENCH=pace runs only the flights of both.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/web_site.bash"
build=${1:+$(cd "$1" && pwd)}
if [ -z "${GQ_DESKTOP_FLIGHT:-}" ] && [ -n "$build" ] && [ -x "$build/bench/flight_bench" ] && command -v Xvfb >/dev/null; then
  source "$here/../tests/real/support/xvfb.bash"
  start_xvfb 1600x1200x24
  for present in renderer surface; do
    echo "== flight_bench ($present)"
    (cd "$gq_work" && SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy GLIMMERQUAKE_PRESENT=$present \
      "$build/bench/flight_bench") | tee -a "$gq_work/flight_bench.txt"
  done
  export GQ_DESKTOP_FLIGHT=$gq_work/flight_bench.txt
fi
GQ_WEB_SITE=$web_build/site GQ_WEB_NODE_MODULES=$web_build/npm/node_modules GQ_DOCS=$here/../docs \
  node "$here/web_bench.mjs"
