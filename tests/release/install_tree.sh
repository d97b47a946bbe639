#!/usr/bin/env bash
# `cmake --install` into a DESTDIR gives exactly the expected files, each with its expected kind: the
# binary executable, the icons PNGs of their size, the compressed manual and changelog.
source "$(dirname "$0")/support.bash"
install_into_scratch
(cd "$scratch/root" && find . -type f -o -type l | sed 's|^\./||' | LC_ALL=C sort) >"$scratch/tree.txt"
LC_ALL=C sort "$(dirname "$0")/expected-install-tree.txt" >"$scratch/expected.txt"
if ! diff -u "$scratch/expected.txt" "$scratch/tree.txt"; then
  fail "the installed tree differs from tests/release/expected-install-tree.txt (- expected, + installed)"
fi
root="$scratch/root/usr"
[ -x "$root/bin/glimmerquake" ] || fail "bin/glimmerquake is not executable"
[ "$("$root/bin/glimmerquake" --version)" = "glimmerquake $GQ_VERSION" ] || fail "the installed binary's version"
for size in 16 22 24 32 48 64 128 256; do
  icon="$root/share/icons/hicolor/${size}x${size}/apps/glimmerquake.png"
  file -b "$icon" | grep -q "PNG image data, $size x $size, 4-bit colormap" ||
    fail "the ${size}x${size} icon is $(file -b "$icon")"
done
for compressed in share/man/man6/glimmerquake.6.gz share/doc/glimmerquake/changelog.gz; do
  gzip -t "$root/$compressed" || fail "$compressed is not gzip"
done
cmp -s "$root/share/doc/glimmerquake/README.md" "$GQ_SOURCE_DIR/README.md" || fail "the installed README is not the README"
cmp -s "$root/share/doc/glimmerquake/LICENSE" "$GQ_SOURCE_DIR/LICENSE" || fail "the installed LICENSE is not the LICENSE"
grep -q "<release version=\"$GQ_VERSION\"" "$root/share/metainfo/org.glimmerquake.Glimmerquake.metainfo.xml" ||
  fail "the metainfo's release is not $GQ_VERSION"
zcat "$root/share/man/man6/glimmerquake.6.gz" | grep -q "\"Glimmerquake $GQ_VERSION\"" || fail "the manual's version is not $GQ_VERSION"
finish
