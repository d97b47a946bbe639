#!/usr/bin/env bash
# The Debian package built twice from the same sources, in two different folders: once as a Debian build
# machine does it (the tests built, and the game's own run by dh_auto_test) and once as `make package`
# does it (the player's configuration, no test). Both give the same bytes: the package is reproducible,
# and the tests change nothing in it. The packages stay in $package_dir for the checks that follow.
source "$(dirname "$0")/support.bash"
rm -rf "$package_dir"
mkdir -p "$package_dir"
# The two builds at once, the one that also builds and runs the tests on more processors: together they
# take about as long as it alone. Niced: the window tests beside them keep the game's pace and catch
# screens that show for a few seconds; the compilers take what is left.
declare -A jobs=([check]=8 [player]=4)
declare -A builder=()
for build in check player; do
  option=()
  [ "$build" = check ] && option=(--check)
  JOBS=${jobs[$build]} nice -n 10 bash "$GQ_SOURCE_DIR/tools/build-package.sh" "$scratch/$build" "${option[@]}" \
    >"$scratch/$build.log" 2>&1 &
  builder[$build]=$!
done
failed=0
for build in check player; do
  if ! wait "${builder[$build]}"; then
    tail -n 60 "$scratch/$build.log" >&2
    fail "the $build build of the package failed"
    failed=1
  fi
done
[ "$failed" -eq 0 ] || finish

# dh_auto_test ran the game's tests, and only those that need neither a display nor the package tools.
ran=$(grep -Eo '[0-9]+% tests passed, 0 tests failed out of [0-9]+' "$scratch/check.log" || true)
[ -n "$ran" ] || fail "the check build ran no tests"
echo "the check build: $ran"
if grep -Eq 'Test +#[0-9]+: (real|release)\.' "$scratch/check.log"; then
  fail "the check build ran real-window or release tests"
fi
grep -Eq 'Test +#[0-9]+: CraftPictureTest\.' "$scratch/check.log" || fail "the check build did not run the game's tests"
if grep -Eq 'Test +#[0-9]+:' "$scratch/player.log"; then fail "the player's build ran tests"; fi

for deb in "$scratch"/check/*.deb; do
  name=$(basename "$deb")
  if ! cmp "$deb" "$scratch/player/$name"; then
    fail "$name differs between the two builds"
  fi
done
[ "$(cd "$scratch/check" && ls ./*.deb)" = "$(cd "$scratch/player" && ls ./*.deb)" ] ||
  fail "the two builds made different packages: $(ls "$scratch/check") / $(ls "$scratch/player")"
cp "$scratch"/check/*.deb "$scratch"/check/*.changes "$scratch"/check/*.buildinfo "$package_dir/"
ls "$package_dir"
finish
