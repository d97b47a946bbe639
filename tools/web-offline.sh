#!/usr/bin/env bash
# Writes the page's service worker into a built site: web/sw-template.js with the list of the site's files
# and a hash of their names and bytes, so that each build that changes a byte gets a cache of its own.
#   web-offline.sh <site folder>
set -euo pipefail

site=${1:?usage: web-offline.sh <site folder>}
source_dir=$(cd "$(dirname "$0")/.." && pwd)

cd "$site"
mapfile -t files < <(find . -type f ! -name sw.js -printf '%P\n' | LC_ALL=C sort)
hash=$(sha256sum -- "${files[@]}" | sha256sum | cut -c1-16)
list=$(printf '"%s",' "${files[@]}")
list="[${list%,}]"
sed -e "s|@FILES@|$list|" -e "s|@HASH@|$hash|" "$source_dir/web/sw-template.js" > sw.js.new
mv sw.js.new sw.js
echo "sw.js keeps ${#files[@]} files offline, cache $hash"
