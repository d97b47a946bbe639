#!/usr/bin/env bash
# The Debian package: lintian finds no error in it, its dependencies come from the binary's shared
# libraries, and it holds exactly the installed tree.
source "$(dirname "$0")/support.bash"
(cd "$scratch" && cpack --config "$GQ_BUILD_DIR/CPackConfig.cmake" -B "$scratch/out" >"$scratch/cpack.log" 2>&1) ||
  { cat "$scratch/cpack.log" >&2; fail "cpack failed"; finish; }
deb=$(ls "$scratch"/out/glimmerquake_*.deb)
[ "$(basename "$deb")" = "glimmerquake_${GQ_VERSION}_$(dpkg --print-architecture).deb" ] || fail "the package is named $(basename "$deb")"

depends=$(dpkg-deb -f "$deb" Depends)
for library in libsdl2 libpng16 libc6 libstdc++6 libx11; do
  grep -q "$library" <<<"$depends" || fail "Depends lacks $library: $depends"
done

dpkg-deb -c "$deb" | awk '$1 !~ /^d/ {print $6}' | sed 's|^\./||' | LC_ALL=C sort >"$scratch/contents.txt"
LC_ALL=C sort "$(dirname "$0")/expected-install-tree.txt" >"$scratch/expected.txt"
diff -u "$scratch/expected.txt" "$scratch/contents.txt" || fail "the package's files differ from the install tree"

if ! lintian --tag-display-limit 0 "$deb" >"$scratch/lintian.txt" 2>&1; then
  :
fi
if grep -q '^E: ' "$scratch/lintian.txt"; then
  fail "lintian reports errors:
$(grep '^E: ' "$scratch/lintian.txt")"
fi
cat "$scratch/lintian.txt"
finish
