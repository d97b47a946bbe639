#!/usr/bin/env bash
# lintian at its strictest, with the experimental and informational tags shown, finds nothing at all in
# the built packages and their .changes: the hardening it counts, the changelogs, the copyright, the
# games section, the manual. A copy with the LICENSE added back shows that the same run does see a tag.
source "$(dirname "$0")/support.bash"
lint=(lintian --pedantic --display-info --display-experimental --info --tag-display-limit 0)
changes=$(ls "$package_dir"/glimmerquake_*.changes)

# lintian talks of running as root on standard error; the tags are on standard output.
code=0
"${lint[@]}" "$changes" >"$scratch/tags.txt" 2>"$scratch/lintian.err" || code=$?
[ "$code" -eq 0 ] || fail "lintian exits with $code: $(cat "$scratch/lintian.err")"
[ ! -s "$scratch/tags.txt" ] || fail "lintian reports:
$(cat "$scratch/tags.txt")"

mkdir "$scratch/copy"
deb=$(ls "$package_dir"/glimmerquake_*.deb)
dpkg-deb -R "$deb" "$scratch/copy"
cp "$GQ_SOURCE_DIR/LICENSE" "$scratch/copy/usr/share/doc/glimmerquake/"
dpkg-deb --root-owner-group -b "$scratch/copy" "$scratch/with-licence.deb" >/dev/null
"${lint[@]}" "$scratch/with-licence.deb" >"$scratch/copy-tags.txt" 2>/dev/null || true
grep -q 'extra-license-file' "$scratch/copy-tags.txt" ||
  fail "lintian did not see a LICENSE added to the package: $(cat "$scratch/copy-tags.txt")"
finish
