#!/usr/bin/env bash
# The page's benchmark as a phone's app (bench/web_pocket_bench.mjs) against the site `make web` built:
#   bash bench/web_pocket_bench.sh BUILD_DIR
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/web_site.bash"
GQ_WEB_SITE=$web_build/site GQ_WEB_NODE_MODULES=$web_build/npm/node_modules GQ_DOCS=$here/../docs \
  node "$here/web_pocket_bench.mjs"
