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
# when it can show its window.
start_display() {
  Xvfb -displayfd 3 -screen 0 640x480x24 -nolisten tcp 3>"$scratch/display" >/dev/null 2>&1 &
  xvfb_pid=$!
  trap 'kill "$xvfb_pid" 2>/dev/null || true; rm -rf "$scratch"' EXIT
  local tries=0
  until [ -s "$scratch/display" ]; do
    ((++tries < 300)) || { echo "FAIL: Xvfb did not start" >&2; exit 1; }
    sleep 0.1
  done
  export DISPLAY=":$(head -n 1 "$scratch/display")" SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy
}
