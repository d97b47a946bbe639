#!/usr/bin/env bash
# The built package, as dpkg shows it and as it unpacks into a clean root: the expected files and no
# other, owned by root, dated from debian/changelog; the binary in /usr/games, hardened, its version the
# one of CMakeLists.txt, debian/changelog and CHANGELOG.md alike; the upstream changelog under Debian's
# name; the copyright without a second licence; icons with clear black; a desktop entry and a manual that
# find the game.
source "$(dirname "$0")/support.bash"
deb=$(ls "$package_dir"/glimmerquake_*.deb)
[ "$(basename "$deb")" = "glimmerquake_${GQ_VERSION}_$(dpkg --print-architecture).deb" ] ||
  fail "the package is named $(basename "$deb")"

# The one version, and the one release date.
[ "$(dpkg-parsechangelog -l "$GQ_SOURCE_DIR/debian/changelog" -S Version)" = "$GQ_VERSION" ] ||
  fail "debian/changelog's version is not CMakeLists.txt's $GQ_VERSION"
changelog_date=$(date -u -d "$(dpkg-parsechangelog -l "$GQ_SOURCE_DIR/debian/changelog" -S Date)" +%F)
[ "$changelog_date" = "$GQ_RELEASE_DATE" ] || fail "debian/changelog is dated $changelog_date, the release $GQ_RELEASE_DATE"
grep -m 1 '^## ' "$GQ_SOURCE_DIR/CHANGELOG.md" | grep -qxF "## $GQ_VERSION ($GQ_RELEASE_DATE)" ||
  fail "CHANGELOG.md's latest entry is '$(grep -m 1 '^## ' "$GQ_SOURCE_DIR/CHANGELOG.md")'"

# The control fields.
field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Version)" = "$GQ_VERSION" ] || fail "the package's version is $(field Version)"
[ "$(field Section)" = games ] || fail "the package's section is $(field Section)"
[ "$(field Priority)" = optional ] || fail "the package's priority is $(field Priority)"
for library in libsdl2 libpng16 libc6 libstdc++6 libx11; do
  grep -q "$library" <<<"$(field Depends)" || fail "Depends lacks $library: $(field Depends)"
done

# dpkg --contents: the expected files, all root's, all dated by debian/changelog's entry.
check_package_tree "$deb" expected-package-tree.txt

# Unpacked into a clean root: the same files.
root="$scratch/root"
dpkg -x "$deb" "$root"
(cd "$root" && find . -type f -o -type l | sed 's|^\./||' | LC_ALL=C sort) >"$scratch/unpacked.txt"
diff -u "$scratch/expected.txt" "$scratch/unpacked.txt" ||
  fail "the unpacked package differs from tests/release/expected-package-tree.txt (- expected, + unpacked)"

game="$root/usr/games/glimmerquake"
[ -x "$game" ] || fail "usr/games/glimmerquake is not executable"
[ "$("$game" --version)" = "glimmerquake $GQ_VERSION" ] || fail "the packaged binary's version: $("$game" --version)"
file -b "$game" | grep -q 'pie executable.*, stripped' || fail "the packaged binary is $(file -b "$game")"
# Hardening as lintian counts it; read whole first, so that grep stopping early cannot break the pipe.
dynamic=$(readelf -dW "$game")
program_headers=$(readelf -lW "$game")
symbols=$(readelf --dyn-syms -W "$game")
grep -q 'BIND_NOW' <<<"$dynamic" || fail "the packaged binary is not linked with -z now"
grep -q 'GNU_RELRO' <<<"$program_headers" || fail "the packaged binary has no read-only relocations"
grep -q '__[a-z_]*_chk@' <<<"$symbols" || fail "the packaged binary uses no fortified function"
grep -q '__stack_chk_fail@' <<<"$symbols" || fail "the packaged binary has no stack protector"

doc="$root/usr/share/doc/glimmerquake"
cmp -s <(zcat "$doc/changelog.gz") "$GQ_SOURCE_DIR/CHANGELOG.md" || fail "changelog.gz is not CHANGELOG.md"
cmp -s <(zcat "$doc/changelog.Debian.gz") "$GQ_SOURCE_DIR/debian/changelog" || fail "changelog.Debian.gz is not debian/changelog"
cmp -s <(zcat "$doc/README.md.gz") "$GQ_SOURCE_DIR/README.md" || fail "README.md.gz is not the README"
cmp -s "$doc/copyright" "$GQ_SOURCE_DIR/debian/copyright" || fail "the copyright is not debian/copyright"
head -n 1 "$doc/copyright" | grep -q '^Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/$' ||
  fail "the copyright is not in the machine-readable format"
check_icons "$root/usr/share"

desktop="$root/usr/share/applications/org.glimmerquake.Glimmerquake.desktop"
grep -qx 'Exec=/usr/games/glimmerquake --user-records' "$desktop" || fail "the desktop entry's $(grep '^Exec=' "$desktop")"
out=$(desktop-file-validate "$desktop" 2>&1) && [ -z "$out" ] || fail "desktop-file-validate: $out"
[ "$(man --manpath="$root/usr/share/man" -w glimmerquake)" = "$root/usr/share/man/man6/glimmerquake.6.gz" ] ||
  fail "man does not find the manual in the package's root"
finish
