#!/usr/bin/env bash
# The set-up script on a machine that lacks packages. As root it runs apt-get itself; otherwise through
# sudo; with neither it names the packages to install as root in one line and fails, without running
# anything. dpkg-query, apt-get and sudo are stand-ins that note their calls: nothing is installed.
source "$(dirname "$0")/support.bash"
chmod 755 "$scratch"
# A copy in the scratch folder, which the unprivileged user can read: the checkout may lie where it
# cannot (under /root, mode 700).
script="$scratch/install-deps.sh"
cp "$GQ_SOURCE_DIR/tools/install-deps.sh" "$script"
chmod 644 "$script"
calls="$scratch/calls"
: >"$calls"
chmod 666 "$calls"

# A PATH of its own: the few tools the script needs, the stand-ins, and sudo only where a case says so.
make_path() {
  local dir=$1
  mkdir -p "$dir"
  local tool
  for tool in bash env id grep; do
    ln -s "$(command -v "$tool")" "$dir/$tool"
  done
  # Installed, unless named in GQ_FAKE_MISSING.
  cat >"$dir/dpkg-query" <<'TOOL'
#!/bin/bash
for package in $GQ_FAKE_MISSING; do
  [ "$3" = "$package" ] && exit 1
done
printf 'install ok installed'
TOOL
  printf '#!/bin/bash\necho "apt-get $*" >>%q\n' "$calls" >"$dir/apt-get"
  chmod 755 "$dir/dpkg-query" "$dir/apt-get"
}
make_path "$scratch/plain"
make_path "$scratch/with-sudo"
printf '#!/bin/bash\necho "sudo $1" >>%q\nexec "$@"\n' "$calls" >"$scratch/with-sudo/sudo"
chmod 755 "$scratch/with-sudo/sudo"

if [ "$(id -u)" -eq 0 ]; then
  as_player=(setpriv --reuid=nobody --regid=nogroup --clear-groups)
else
  as_player=()
fi

# run_script PATH MISSING [AS...]: code in $code, standard output in $scratch/out, error in $scratch/err.
run_script() {
  local path=$1 missing=$2
  shift 2
  : >"$calls"
  code=0
  "$@" env PATH="$path" GQ_FAKE_MISSING="$missing" bash "$script" game >"$scratch/out" 2>"$scratch/err" ||
    code=$?
}

# No root, no sudo: one line that says what to install as root, and a failure.
run_script "$scratch/plain" "make libsdl2-dev" "${as_player[@]}"
[ "$code" -ne 0 ] || fail "without root or sudo the script ends with 0"
[ "$(wc -l <"$scratch/err")" -eq 1 ] || fail "without root or sudo: standard error holds '$(cat "$scratch/err")'"
grep -qF "as root" "$scratch/err" && grep -qF "apt-get install make libsdl2-dev" "$scratch/err" ||
  fail "without root or sudo: '$(cat "$scratch/err")' does not say what to install as root"
if grep -q "not found" "$scratch/err"; then fail "without root or sudo: '$(cat "$scratch/err")'"; fi
[ ! -s "$scratch/out" ] || fail "without root or sudo the script says '$(cat "$scratch/out")'"
[ ! -s "$calls" ] || fail "without root or sudo the script ran $(cat "$calls")"

# Nothing missing: nothing to say and nothing to run, root or not.
run_script "$scratch/plain" "" "${as_player[@]}"
[ "$code" -eq 0 ] && [ ! -s "$scratch/err" ] && [ ! -s "$scratch/out" ] && [ ! -s "$calls" ] ||
  fail "with nothing missing the script ends with $code: '$(cat "$scratch/err")', ran '$(cat "$calls")'"

# No root, with sudo: apt-get through sudo.
run_script "$scratch/with-sudo" "make" "${as_player[@]}"
[ "$code" -eq 0 ] || fail "with sudo the script ends with $code: $(cat "$scratch/err")"
[ "$(cat "$calls")" = "sudo apt-get
apt-get install -y --no-install-recommends make" ] || fail "with sudo the script ran '$(cat "$calls")'"

# Root: apt-get itself, whether or not sudo is there.
if [ "$(id -u)" -eq 0 ]; then
  run_script "$scratch/plain" "g++ libx11-dev"
  [ "$code" -eq 0 ] || fail "as root the script ends with $code: $(cat "$scratch/err")"
  [ "$(cat "$calls")" = "apt-get install -y --no-install-recommends g++ libx11-dev" ] ||
    fail "as root the script ran '$(cat "$calls")'"
fi

finish
