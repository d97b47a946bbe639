#!/usr/bin/env bash
# The hall of fame's package as an operator meets it: the expected files and no other, root's and dated
# by debian/changelog; both programs hardened; a manual that man finds and that names every option of
# --help; a systemd unit that systemd-analyze finds clean. Then the service as its unit starts it (its
# ExecStart with the state directory in a scratch folder) takes a win that the packaged game sends with
# --submit, checked by the verifier in /usr/libexec, lists it on /, and ends with 0 on SIGTERM.
source "$(dirname "$0")/support.bash"
deb=$(ls "$package_dir"/glimmerquake-hall_*.deb)
[ "$(basename "$deb")" = "glimmerquake-hall_${GQ_VERSION}_$(dpkg --print-architecture).deb" ] ||
  fail "the hall's package is named $(basename "$deb")"
for library in libsqlite3 libpqxx libcpp-httplib libssl3; do
  grep -q "$library" <<<"$(dpkg-deb -f "$deb" Depends)" || fail "Depends lacks $library: $(dpkg-deb -f "$deb" Depends)"
done

check_package_tree "$deb" expected-hall-package-tree.txt

root="$scratch/root"
dpkg -x "$deb" "$root"
dpkg -x "$(ls "$package_dir"/glimmerquake_*.deb)" "$root"
hall="$root/usr/bin/glimmerquake-hall"
verifier="$root/usr/libexec/glimmerquake-hall/glimmerquake-hall-verifier"
[ "$("$hall" --version)" = "glimmerquake-hall $GQ_VERSION" ] || fail "the packaged hall's version: $("$hall" --version)"
for program in "$hall" "$verifier"; do
  file -b "$program" | grep -q 'pie executable.*, stripped' || fail "$program is $(file -b "$program")"
  dynamic=$(readelf -dW "$program")
  program_headers=$(readelf -lW "$program")
  grep -q 'BIND_NOW' <<<"$dynamic" || fail "$program is not linked with -z now"
  grep -q 'GNU_RELRO' <<<"$program_headers" || fail "$program has no read-only relocations"
done

# The manual, and every option --help shows in it.
manual="$root/usr/share/man/man1/glimmerquake-hall.1.gz"
[ "$(man --manpath="$root/usr/share/man" -w glimmerquake-hall)" = "$manual" ] ||
  fail "man does not find the hall's manual in the package's root"
shown=$(MANWIDTH=200 man -l "$manual" 2>/dev/null)
grep -q "Glimmerquake $GQ_VERSION" <<<"$shown" || fail "the hall's manual is not of version $GQ_VERSION"
options=$("$hall" --help | grep -Eo '^  --[a-z-]+' | sort -u)
[ -n "$options" ] || fail "--help shows no option"
for option in $options; do
  grep -qF -- "$option" <<<"$shown" || fail "the hall's manual does not describe $option"
done
doc="$root/usr/share/doc/glimmerquake-hall"
cmp -s <(zcat "$doc/hall.md.gz") "$GQ_SOURCE_DIR/docs/hall.md" || fail "hall.md.gz is not docs/hall.md"
cmp -s "$doc/copyright" "$GQ_SOURCE_DIR/debian/copyright" || fail "the hall's copyright is not debian/copyright"

# The unit, as systemd reads it: the targets it names come from this machine's systemd.
unit="$root/lib/systemd/system/glimmerquake-hall.service"
cp -n /lib/systemd/system/*.target "$root/lib/systemd/system/"
verified=$(systemd-analyze verify --man=no --root="$root" glimmerquake-hall.service 2>&1) && [ -z "$verified" ] ||
  fail "systemd-analyze verify: $verified"
for setting in DynamicUser=yes StateDirectory=glimmerquake-hall WantedBy=multi-user.target; do
  grep -qx "$setting" "$unit" || fail "the unit lacks $setting"
done

# The service as its unit starts it, on free loopback ports, its state directory in the scratch folder.
exec_start=$(sed -n 's/^ExecStart=//p' "$unit")
state="$scratch/state"
mkdir -p "$state/glimmerquake-hall"
read -r -a command <<<"${exec_start//%S/$state}"
[ "${command[0]}" = /usr/bin/glimmerquake-hall ] || fail "the unit starts ${command[0]}"
command[0]=$hall
(cd "$state/glimmerquake-hall" &&
  exec "${command[@]}" --listen 127.0.0.1:0 --metrics-listen 127.0.0.1:0 >"$scratch/hall.log" 2>&1) &
hall_pid=$!
trap 'kill "$hall_pid" 2>/dev/null || true; rm -rf "$scratch"' EXIT
for _ in $(seq 600); do
  grep -q 'table on http' "$scratch/hall.log" 2>/dev/null && break
  kill -0 "$hall_pid" 2>/dev/null || break
  sleep 0.1
done
first=$(head -n 1 "$scratch/hall.log")
port=$(sed -nE 's|.*table on http://127\.0\.0\.1:([0-9]+)/.*|\1|p' <<<"$first")
[ -n "$port" ] || { fail "the packaged hall did not start: $(cat "$scratch/hall.log")"; finish; }
grep -qF "verifiers ($verifier)" <<<"$first" || fail "the hall does not check with the packaged verifier: $first"
grep -q 'no page to serve' <<<"$first" || fail "the hall found a page: $first"

export XDG_DATA_HOME="$scratch/data" HOME="$scratch/home"
mkdir -p "$HOME"
sent=$("$root/usr/games/glimmerquake" --submit "$GQ_HALL_REPLAYS/win.replay" --hall "http://127.0.0.1:$port" 2>&1) &&
  grep -Eq '^place 1 in the hall: entry [A-Za-z0-9_-]+$' <<<"$sent" || fail "the packaged game's --submit: $sent"
table=$(python3 -c 'import sys, urllib.request; print(urllib.request.urlopen(sys.argv[1], timeout=30).read().decode())' \
  "http://127.0.0.1:$port/") || fail "the table page did not answer"
grep -q '<td>1</td>' <<<"$table" || fail "the table page lists no first place: $table"
[ -s "$state/glimmerquake-hall/hall.sqlite" ] || fail "the service kept no hall.sqlite in its state directory"

kill -TERM "$hall_pid"
code=0
wait "$hall_pid" || code=$?
[ "$code" -eq 0 ] || fail "the packaged hall ended with $code on SIGTERM: $(tail -n 5 "$scratch/hall.log")"
finish
