#!/usr/bin/env bash
# Runs one of the page's test files under node's test runner; 77 (skipped) only when chromium cannot
# start on this machine at all.
set -euo pipefail
here=$(dirname "$0")
if [ ! -f "$GQ_WEB_SITE/index.html" ] || [ ! -d "$GQ_WEB_NODE_MODULES/puppeteer-core" ]; then
  echo "The page is not built: run make web (make test does)." >&2
  exit 1
fi
if ! node "$here/browser_check.mjs"; then
  echo "chromium cannot start here: the page's tests are skipped." >&2
  exit 77
fi
# TAP, one line a check and every failure with its reason.
exec node --test --test-reporter=tap "$1"
