#!/usr/bin/env bash
# The installed desktop entry, metainfo and manuals pass the desktop's own validators without an error
# or a warning, and the desktop entry's game keeps one record table per user.
source "$(dirname "$0")/support.bash"
install_into_scratch
share="$scratch/root/usr/share"
desktop="$share/applications/org.glimmerquake.Glimmerquake.desktop"

if ! out=$(desktop-file-validate "$desktop" 2>&1) || [ -n "$out" ]; then
  fail "desktop-file-validate: $out"
fi
grep -qx 'Terminal=true' "$desktop" || fail "the desktop entry does not run in a terminal"
grep -qx 'Categories=Game;ArcadeGame;' "$desktop" || fail "the desktop entry's categories"
grep -qx 'Exec=/usr/bin/glimmerquake --user-records' "$desktop" ||
  fail "the desktop entry does not start the installed binary with the records per user"

if ! out=$(appstreamcli validate --no-net --pedantic "$share/metainfo/org.glimmerquake.Glimmerquake.metainfo.xml" 2>&1); then
  fail "appstreamcli validate: $out"
fi
grep -q '<content_rating type="oars-1.1"' "$share/metainfo/org.glimmerquake.Glimmerquake.metainfo.xml" ||
  fail "the metainfo has no content rating"

# What the desktop runs: the installed game, with the record table in the player's data folder.
start_display
exec_line=$(sed -n 's/^Exec=//p' "$desktop")
read -ra command <<<"$exec_line"
command[0]="$scratch/root${command[0]}" # the installed binary, staged under the scratch root
mkdir "$scratch/desktop-start"
(cd "$scratch/desktop-start" && printf 'N\n500\n0\n' |
  XDG_DATA_HOME="$scratch/data" TERM=dumb "${command[@]}" >/dev/null 2>&1) || true
[ -s "$scratch/data/glimmerquake/quarvel.dat" ] || fail "the desktop entry's '$exec_line' keeps no record table in XDG_DATA_HOME"
[ -z "$(ls -A "$scratch/desktop-start")" ] || fail "the desktop entry's game wrote into the folder it was started in"

# man writes groff's warnings on standard error; the page itself goes nowhere.
for manual in "$share/man/man6/glimmerquake.6.gz" "$share"/man/man1/glimmerquake-hall.1.gz; do
  [ -e "$manual" ] || continue # the hall's, where it is built
  warnings=$(MANWIDTH=80 man --warnings -l "$manual" 2>&1 >/dev/null)
  [ -z "$warnings" ] || fail "man --warnings on $(basename "$manual"): $warnings"
done
finish
