# Shared by the release checks: a scratch folder removed at the end, and a failure that says why.
set -euo pipefail
scratch=$(mktemp -d "${TMPDIR:-/tmp}/glimmerquake-release-XXXXXX")
trap 'rm -rf "$scratch"' EXIT
failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}
finish() {
  if [ "$failures" -ne 0 ]; then
    echo "$failures check(s) failed" >&2
    exit 1
  fi
  echo "all checks passed"
}
# Installs the build into $scratch/root as a packager would (prefix /usr, DESTDIR).
install_into_scratch() {
  DESTDIR="$scratch/root" cmake --install "$GQ_BUILD_DIR" --prefix /usr >/dev/null
}
# start_display: a private Xvfb for the checks that play the set-up dialogue, which the game only asks
# when it can show its window. -noreset: a bare Xvfb starts over when its last client leaves, and the
# game's own look at the display before its first question is such a client; a busy machine then finds
# the server in the middle of its reset when the window opens, and the run has no graphics.
start_display() {
  Xvfb -displayfd 3 -screen 0 640x480x24 -nolisten tcp -noreset 3>"$scratch/display" >/dev/null 2>&1 &
  xvfb_pid=$!
  trap 'kill "$xvfb_pid" 2>/dev/null || true; rm -rf "$scratch"' EXIT
  local tries=0
  until [ -s "$scratch/display" ]; do
    ((++tries < 300)) || { echo "FAIL: Xvfb did not start" >&2; exit 1; }
    sleep 0.1
  done
  export DISPLAY=":$(head -n 1 "$scratch/display")" SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy
}
# check_icons SHARE: the hicolor icons under SHARE (a usr/share folder) are 4-bit palette PNGs of their
# size whose palette entry 0, the black around the craft, is clear: one tRNS entry, alpha 0.
check_icons() {
  local size icon
  for size in 16 22 24 32 48 64 128 256; do
    icon="$1/icons/hicolor/${size}x${size}/apps/glimmerquake.png"
    file -b "$icon" | grep -q "PNG image data, $size x $size, 4-bit colormap" ||
      fail "the ${size}x${size} icon is $(file -b "$icon")"
    LC_ALL=C grep -qaP '\x00\x00\x00\x01tRNS\x00' "$icon" || fail "the ${size}x${size} icon's black is not clear"
  done
}
# The packages the release checks build, once for all of them (the fixture release.package_build).
package_dir="${GQ_BUILD_DIR:-.}/release-package"
# check_package_tree DEB EXPECTED: dpkg --contents of DEB lists the files of tests/release/EXPECTED and no
# other, all root's, all dated by debian/changelog's entry; the sorted list stays in $scratch/expected.txt.
check_package_tree() {
  local deb=$1 expected=$2 stamp
  dpkg --contents "$deb" >"$scratch/contents.txt"
  awk '$1 !~ /^d/ {print $6}' "$scratch/contents.txt" | sed 's|^\./||' | LC_ALL=C sort >"$scratch/listed.txt"
  LC_ALL=C sort "$(dirname "${BASH_SOURCE[0]}")/$expected" >"$scratch/expected.txt"
  diff -u "$scratch/expected.txt" "$scratch/listed.txt" ||
    fail "dpkg --contents of $(basename "$deb") differs from tests/release/$expected (- expected, + packaged)"
  awk '$2 != "root/root" {print}' "$scratch/contents.txt" | grep . && fail "files not owned by root/root"
  stamp=$(date -u -d "$(dpkg-parsechangelog -l "$GQ_SOURCE_DIR/debian/changelog" -S Date)" '+%Y-%m-%d %H:%M')
  awk -v stamp="$stamp" '$4 " " $5 != stamp {print}' "$scratch/contents.txt" | grep . &&
    fail "files not dated $stamp, the changelog's date"
  return 0
}
