#!/usr/bin/env bash
# The picture of the layers in docs/architecture.md, drawn from the build itself: CMake's --graphviz
# output of the packages' configuration (the game with the hall's client, and the hall: the libraries,
# their links and the outside libraries), through graphviz's dot.
#   layers-picture.sh write   writes docs/layers.dot and docs/layers.svg
#   layers-picture.sh check   fails, with the difference, when either no longer matches the build
set -euo pipefail
source_dir="$(cd "$(dirname "$0")/.." && pwd)"
mode="${1:-check}"

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cp "$source_dir/tools/layers-graphviz.cmake" "$work/CMakeGraphVizOptions.cmake"
cmake -S "$source_dir" -B "$work" -DGQ_BUILD_TESTS=OFF -DGQ_HALL=ON --graphviz="$work/layers.dot" >"$work/configure.log" 2>&1 ||
  { cat "$work/configure.log" >&2; exit 1; }
dot -Tsvg "$work/layers.dot" -o "$work/layers.svg"

case "$mode" in
  write)
    cp "$work/layers.dot" "$work/layers.svg" "$source_dir/docs/"
    echo "wrote docs/layers.dot and docs/layers.svg"
    ;;
  check)
    status=0
    for file in layers.dot layers.svg; do
      if ! diff -u "$source_dir/docs/$file" "$work/$file"; then
        echo "docs/$file no longer matches the build: run 'make architecture'" >&2
        status=1
      fi
    done
    exit $status
    ;;
  *) echo "usage: $0 write|check" >&2; exit 64 ;;
esac
