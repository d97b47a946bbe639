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
# Each build keeps its compilations in its own ccache, in the build folder, and builds in the same
# folder every time: a compilation is only reused when its sources, its flags and its folder are the
# ones it was made from, so a warm suite compiles only what changed. Each build has its own cache, so
# the two are still compiled apart: a file that builds to different bytes each time is caught when it
# changes, in the run that compiles it twice.
builds="$GQ_BUILD_DIR/release-package-builds"
caches="$GQ_BUILD_DIR/release-package-ccache"
cached=false
command -v ccache >/dev/null && cached=true
for build in check player; do
  option=()
  [ "$build" = check ] && option=(--check)
  rm -rf "${builds:?}/$build"
  launcher=()
  if $cached; then
    launcher=(CMAKE_C_COMPILER_LAUNCHER=ccache CMAKE_CXX_COMPILER_LAUNCHER=ccache CCACHE_MAXSIZE=1G
              CCACHE_DIR="$caches/$build")
    env "${launcher[@]}" ccache --zero-stats >/dev/null
  fi
  env "${launcher[@]}" JOBS=${jobs[$build]} \
    nice -n 10 bash "$GQ_SOURCE_DIR/tools/build-package.sh" "$builds/$build" "${option[@]}" \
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
if $cached; then
  for build in check player; do
    echo "the $build build's compilations, from its cache:"
    CCACHE_DIR="$caches/$build" ccache --show-stats | grep -E '^ +(Hits|Misses):'
  done
fi

# dh_auto_test ran the game's tests, and only those that need neither a display nor the package tools.
ran=$(grep -Eo '[0-9]+% tests passed, 0 tests failed out of [0-9]+' "$scratch/check.log" || true)
[ -n "$ran" ] || fail "the check build ran no tests"
echo "the check build: $ran"
if grep -Eq 'Test +#[0-9]+: (real|release)\.' "$scratch/check.log"; then
  fail "the check build ran real-window or release tests"
fi
grep -Eq 'Test +#[0-9]+: CraftPictureTest\.' "$scratch/check.log" || fail "the check build did not run the game's tests"
if grep -Eq 'Test +#[0-9]+:' "$scratch/player.log"; then fail "the player's build ran tests"; fi

for deb in "$builds"/check/*.deb; do
  name=$(basename "$deb")
  if ! cmp "$deb" "$builds/player/$name"; then
    fail "$name differs between the two builds"
  fi
done
[ "$(cd "$builds/check" && ls ./*.deb)" = "$(cd "$builds/player" && ls ./*.deb)" ] ||
  fail "the two builds made different packages: $(ls "$builds/check") / $(ls "$builds/player")"
cp "$builds"/check/*.deb "$builds"/check/*.changes "$builds"/check/*.buildinfo "$package_dir/"
rm -rf "${builds:?}"
ls "$package_dir"
finish
