#!/usr/bin/env bash
# `cmake --install` into a DESTDIR gives exactly the expected files, each with its expected kind: the
# binary executable, the icons PNGs of their size with clear black, the compressed manual, the documents
# as they are in the sources.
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
check_icons "$root/share"
gzip -t "$root/share/man/man6/glimmerquake.6.gz" || fail "the manual is not gzip"
for document in README.md LICENSE CHANGELOG.md; do
  cmp -s "$root/share/doc/glimmerquake/$document" "$GQ_SOURCE_DIR/$document" || fail "the installed $document is not the $document"
done
grep -q "<release version=\"$GQ_VERSION\"" "$root/share/metainfo/org.glimmerquake.Glimmerquake.metainfo.xml" ||
  fail "the metainfo's release is not $GQ_VERSION"
zcat "$root/share/man/man6/glimmerquake.6.gz" | grep -q "\"Glimmerquake $GQ_VERSION\"" || fail "the manual's version is not $GQ_VERSION"
finish
