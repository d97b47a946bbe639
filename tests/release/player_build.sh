#!/usr/bin/env bash
# A player's build (GQ_BUILD_TESTS off, as `make run` configures a fresh build folder) needs neither
# GoogleTest nor any test tool, and has the game and its install but no test or benchmark to build.
source "$(dirname "$0")/support.bash"
if ! cmake -S "$GQ_SOURCE_DIR" -B "$scratch/build" -DGQ_BUILD_TESTS=OFF -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON \
  >"$scratch/configure.log" 2>&1; then
  fail "the player's build does not configure without GoogleTest:
$(tail -n 20 "$scratch/configure.log")"
  finish
fi
cmake --build "$scratch/build" --target help >"$scratch/targets.txt"
for target in glimmerquake glimmerquake_icons install; do
  grep -q "^\.\.\. $target\$" "$scratch/targets.txt" || fail "the player's build has no target $target"
done
for target in glimmerquake_tests glimmerquake_sdl_tests flight_bench x11_pixel_probe; do
  if grep -q "^\.\.\. $target\$" "$scratch/targets.txt"; then fail "the player's build has the target $target"; fi
done
[ ! -e "$scratch/build/CTestTestfile.cmake" ] || fail "the player's build defines tests"
finish
