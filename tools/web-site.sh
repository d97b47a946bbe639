#!/usr/bin/env bash
# Builds the browser's page into <build>/site/: the game compiled by Debian's emscripten, the page and
# xterm.js from the committed package-lock.json (npm ci into <build>/npm/, which holds the tests' tools too).
#   web-site.sh <build folder> [jobs] [cmake option...]
set -euo pipefail

build=${1:-build-web}
jobs=${2:-$(nproc)}
shift $(( $# < 2 ? $# : 2 ))
source_dir=$(cd "$(dirname "$0")/.." && pwd)
# emcc runs on node and looks for its modules where Debian puts them.
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}

emcmake cmake -S "$source_dir" -B "$build" -DCMAKE_BUILD_TYPE=Release "$@" >/dev/null
cmake --build "$build" -j "$jobs" --target glimmerquake

npm_dir=$build/npm
if ! cmp -s "$source_dir/web/package-lock.json" "$npm_dir/package-lock.json" || [ ! -d "$npm_dir/node_modules" ]; then
  mkdir -p "$npm_dir"
  cp "$source_dir/web/package.json" "$source_dir/web/package-lock.json" "$npm_dir/"
  (cd "$npm_dir" && npm ci --ignore-scripts --no-audit --no-fund --loglevel=error)
fi

site=$build/site
mkdir -p "$site"
cp "$source_dir/web/index.html" "$source_dir/web/record_store.js" "$build/glimmerquake.js" "$build/glimmerquake.wasm" "$site/"
# What makes the page a phone's app: its touch controls and layout, its manifest and icons, and its
# service worker (written last, over every other file).
cp "$source_dir"/web/{touch.js,layout.js,layout.css,offline.js,replays.js,hall.js,manifest.webmanifest} "$site/"
mkdir -p "$site/icons"
cp "$source_dir"/web/icons/icon-*.png "$site/icons/"
cp "$npm_dir/node_modules/@xterm/xterm/lib/xterm.js" "$npm_dir/node_modules/@xterm/xterm/css/xterm.css" "$site/"
bash "$source_dir/tools/web-offline.sh" "$site"
echo "The page is in $site/"
