#!/usr/bin/env bash
# Installs the Debian packages that are missing, through apt-get (and sudo when not root; without
# either it names the packages to install as root and fails):
#   install-deps.sh game      what building and playing the game needs
#   install-deps.sh package   that, and what building the Debian package needs (`make package`)
#   install-deps.sh web       what building the browser's page needs: emscripten, node and npm
#   install-deps.sh hall      what building glimmerquake-hall, the hall of fame's server, and its tests and
#                             benchmarks need (PostgreSQL 15 for the tests, wrk for the benchmarks)
#   install-deps.sh test      all that, and what the tests, the benchmarks and the package checks need
#                             (the page's tests run in Debian's chromium)
set -euo pipefail

game_packages=(cmake g++ make pkg-config libsdl2-dev libpng-dev libx11-dev libgif-dev)
# The package holds the hall's server and the game's client of it too.
package_packages=(build-essential dpkg-dev debhelper file ninja-build libcpp-httplib-dev libssl-dev nlohmann-json3-dev
                  libsqlite3-dev libpqxx-dev)
test_packages=(libgtest-dev googletest xvfb xdotool x11-utils x11-apps tmux xauth procps openbox
               desktop-file-utils appstream man-db groff-base lintian
               clang libclang-rt-14-dev graphviz xdg-user-dirs chromium python3 time ccache)
web_packages=(emscripten nodejs cmake make python3)
hall_packages=(cmake g++ make pkg-config libcpp-httplib-dev libssl-dev nlohmann-json3-dev libsqlite3-dev
               libpqxx-dev postgresql-15 wrk python3)
# A node from elsewhere brings its own npm, which Debian's npm package would conflict with.
command -v npm >/dev/null || web_packages+=(npm)

case "${1:-test}" in
  game) packages=("${game_packages[@]}") ;;
  package) packages=("${game_packages[@]}" "${package_packages[@]}") ;;
  web) packages=("${web_packages[@]}") ;;
  hall) packages=("${hall_packages[@]}") ;;
  test) packages=("${game_packages[@]}" "${package_packages[@]}" "${web_packages[@]}" "${hall_packages[@]}"
                  "${test_packages[@]}") ;;
  *) echo "usage: $0 game|package|web|hall|test" >&2; exit 64 ;;
esac

missing=()
for package in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$package")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

as_root=()
if [ "$(id -u)" -ne 0 ]; then
  # Without sudo only root can install them: say what to run rather than fail on a missing command.
  if ! command -v sudo >/dev/null 2>&1; then
    echo "Missing Debian packages; install them as root (no sudo here): apt-get install ${missing[*]}" >&2
    exit 1
  fi
  as_root=(sudo)
fi
echo "Installing missing Debian packages: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
if ! "${as_root[@]}" apt-get install -y --no-install-recommends "${missing[@]}"; then
  "${as_root[@]}" apt-get update
  "${as_root[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
fi
