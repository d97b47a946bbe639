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
