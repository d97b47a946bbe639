#!/usr/bin/env bash
# Builds the Debian package with dpkg-buildpackage from a fresh copy of the sources, so that the checkout
# keeps none of debhelper's files, and leaves the .deb files, the .buildinfo and the .changes in OUT_DIR.
#   build-package.sh OUT_DIR           the player's configuration: the game only, no test built or run
#   build-package.sh OUT_DIR --check   as a Debian build machine does it: the tests built, the game's run
# JOBS sets the number of parallel jobs (all processors by default).
set -euo pipefail
source_dir="$(cd "$(dirname "$0")/.." && pwd)"
[ $# -ge 1 ] || { echo "usage: $0 OUT_DIR [--check]" >&2; exit 64; }
mkdir -p "$1"
out_dir="$(cd "$1" && pwd)"
mode=${2:-}

version=$(dpkg-parsechangelog -l "$source_dir/debian/changelog" -S Version)
copy="$out_dir/glimmerquake-$version"
rm -rf "$copy" "$out_dir"/glimmerquake_* "$out_dir"/glimmerquake-dbgsym_* "$out_dir"/glimmerquake-hall_* \
  "$out_dir"/glimmerquake-hall-dbgsym_*
mkdir "$copy"

# The sources without the version control, build folders (any with a CMake cache, and the one this
# package goes to) or what a package build in the checkout would have left.
entries=()
for entry in "$source_dir"/* "$source_dir"/.[!.]*; do
  name=$(basename "$entry")
  case "$name" in .git | obj-* | build*) continue ;; esac
  [ -e "$entry/CMakeCache.txt" ] && continue
  case "$out_dir/" in "$entry"/*) continue ;; esac
  entries+=("$name")
done
tar -C "$source_dir" --exclude=debian/.debhelper --exclude=debian/glimmerquake --exclude=debian/glimmerquake-hall --exclude=debian/tmp \
  --exclude=debian/files --exclude='debian/*.substvars' --exclude='debian/*debhelper*' \
  -cf - "${entries[@]}" | tar -C "$copy" -xf -

options="parallel=${JOBS:-$(nproc)}"
profiles=()
if [ "$mode" != --check ]; then
  options="nocheck $options"
  profiles=(--build-profiles=nocheck)
fi
(cd "$copy" && DEB_BUILD_OPTIONS="$options" dpkg-buildpackage -us -uc -b "${profiles[@]}")
rm -rf "$copy"
ls "$out_dir"/glimmerquake_*.deb "$out_dir"/glimmerquake-hall_*.deb
