#!/usr/bin/env bash
# The files the real binary writes for the player (--record's replay, --gif's picture): refused before
# anything is played when they would overwrite the replay being read or the record file, or are no
# regular file; never half-written over an old file (a full disk, two recorders at once); put in place
# at the run's end however it ends (the game's end, Ctrl+C, SIGTERM, SIGHUP), and left as FILE.part,
# readable up to the cut, by a run killed outright. A GIF of any length in bounded memory.
source "$(dirname "$0")/support.bash"
source "$(dirname "$0")/flips_replay.bash"
unset DISPLAY WAYLAND_DISPLAY
export TERM=dumb

landing="$GQ_SOURCE_DIR/docs/landing.replay"
cp "$landing" "$scratch/run.replay"
ln "$scratch/run.replay" "$scratch/same-replay"
ln -s "$scratch/run.replay" "$scratch/link-to-replay"
printf 'the table\n' >"$scratch/quarvel.dat"
ln -s "$scratch/quarvel.dat" "$scratch/link-to-table"
mkdir -p "$scratch/records" "$scratch/data/glimmerquake"
printf 'their table\n' >"$scratch/data/glimmerquake/quarvel.dat"
mkfifo "$scratch/fifo"
ln -s "$scratch/nowhere" "$scratch/dangling"
cp "$scratch/run.replay" "$scratch/run.before"
cp "$scratch/quarvel.dat" "$scratch/table.before"

# no_part_left: no temporary file stays in the scratch folder.
no_part_left() {
  local left
  left=$(find "$scratch" -name '*.part' | head -n 3)
  [ -z "$left" ] || fail "$1 leaves $left"
}

# Each refused output: its code, one line naming the file and why, nothing played, nothing touched.
while IFS='|' read -r environment arguments expected_code why; do
  settings=()
  [ "$environment" = - ] || read -ra settings <<<"${environment//@/$scratch}"
  read -ra words <<<"${arguments//@/$scratch}"
  code=0
  (cd "$scratch" && env "${settings[@]}" timeout 20 "$GQ_BIN" "${words[@]}" </dev/null >"$scratch/out" 2>"$scratch/err") || code=$?
  [ "$code" -eq "$expected_code" ] || fail "'$arguments' exits with $code, not $expected_code"
  why=${why//@/$scratch}
  [ "$(wc -l <"$scratch/err")" -eq 1 ] && grep -qF -- "$why" "$scratch/err" ||
    fail "'$arguments' says '$(cat "$scratch/err")', not '$why'"
  [ ! -s "$scratch/out" ] || fail "'$arguments' plays before refusing"
  cmp -s "$scratch/run.replay" "$scratch/run.before" || fail "'$arguments' changed the replay"
  cmp -s "$scratch/quarvel.dat" "$scratch/table.before" || fail "'$arguments' changed the record file"
  [ "$(cat "$scratch/data/glimmerquake/quarvel.dat")" = 'their table' ] || fail "'$arguments' changed the user's record file"
  [ -p "$scratch/fifo" ] && [ -L "$scratch/dangling" ] && [ ! -e "$scratch/nowhere" ] && [ -z "$(ls -A "$scratch/records")" ] ||
    fail "'$arguments' wrote into something it refused"
  no_part_left "'$arguments'"
done <<'CASES'
-|--replay @/run.replay --gif @/run.replay|64|'@/run.replay' is the replay being read
-|--replay @/run.replay --gif @/same-replay|64|'@/same-replay' is the replay being read
-|--replay @/run.replay --gif @/link-to-replay|64|'@/link-to-replay' is the replay being read
-|--replay @/run.replay --gif quarvel.dat|64|'@/quarvel.dat' is the record file
-|-C @/records --replay @/run.replay --gif @/records/quarvel.dat|64|is the record file
-|--replay @/run.replay --gif /dev/full|73|'/dev/full' is a device
-|--replay @/run.replay --gif @/fifo|73|'@/fifo' is a FIFO
-|--replay @/run.replay --gif @/dangling|73|'@/dangling' is a link
-|--replay @/run.replay --gif @/records|73|'@/records' is a folder
-|--replay @/run.replay --check --gif @/missing/out.gif|73|cannot write the GIF '@/missing/out.gif'
-|--record quarvel.dat|64|'@/quarvel.dat' is the record file
-|--record @/link-to-table|64|'@/link-to-table' is the record file
-|-C @/records --record @/records/quarvel.dat|64|'@/records/quarvel.dat' is the record file
XDG_DATA_HOME=@/data|--user-records --record @/data/glimmerquake/quarvel.dat|64|is the record file
-|--record /dev/full|73|'/dev/full' is a device
-|--record @/fifo|73|'@/fifo' is a FIFO
-|--record @/dangling|73|'@/dangling' is a link
CASES

# A full disk (the file size limit, which the record file of the dialogue's fresh table stays under):
# the GIF fails, the old file stays as it was, and nothing half-written is left.
printf 'an old picture\n' >"$scratch/old.gif"
code=0
(ulimit -f 16 && "$GQ_BIN" --replay "$landing" --gif "$scratch/old.gif" >"$scratch/out" 2>"$scratch/err") || code=$?
[ "$code" -eq 73 ] || fail "--gif on a full disk exits with $code"
grep -qF "cannot write the GIF '$scratch/old.gif'" "$scratch/err" || fail "--gif on a full disk says '$(cat "$scratch/err")'"
[ "$(cat "$scratch/old.gif")" = 'an old picture' ] || fail "--gif on a full disk cut the old file"
no_part_left "--gif on a full disk"

# A replay that flips between the title menu and the credits page K times: the GIF's memory does not
# grow with it (each flip cost some 470 KB when the frames were kept until the end).
flips_replay 400 >"$scratch/flips.replay"
code=0
(ulimit -v 120000 && "$GQ_BIN" --replay "$scratch/flips.replay" --gif "$scratch/flips.gif" >"$scratch/out" 2>"$scratch/err") || code=$?
[ "$code" -eq 0 ] || fail "--gif of 400 flips in 120 MB exits with $code: $(cat "$scratch/err")"
[ "$(head -c 6 "$scratch/flips.gif")" = GIF89a ] || fail "the GIF's header is not GIF89a"
[ "$(tail -c 1 "$scratch/flips.gif" | od -An -tx1 | tr -d ' ')" = 3b ] || fail "the GIF of 400 flips has no trailer"
[ "$(stat -c %s "$scratch/flips.gif")" -gt $((400 * 2 * 1000)) ] || fail "the GIF of 400 flips is too small to hold them"

# What is printed for the player to read or keep: on a full disk, into a closed pipe or a closed stream,
# the program says so on standard error and ends with 74, never 0.
# into_closed_pipe COMMAND...: runs it with standard output a pipe whose reader is gone.
into_closed_pipe() {
  python3 -c 'import os, subprocess, sys
r, w = os.pipe()
os.close(r)
sys.exit(subprocess.call(sys.argv[1:], stdout=w))' "$@"
}
while read -r arguments; do
  read -ra words <<<"$arguments"
  for where in full pipe closed; do
    code=0
    case $where in
      full) "$GQ_BIN" "${words[@]}" >/dev/full 2>"$scratch/err" || code=$? ;;
      pipe) into_closed_pipe "$GQ_BIN" "${words[@]}" 2>"$scratch/err" || code=$? ;;
      closed) "$GQ_BIN" "${words[@]}" >&- 2>"$scratch/err" || code=$? ;;
    esac
    [ "$code" -eq 74 ] || fail "'$arguments' into a $where output exits with $code, not 74"
    grep -qx 'glimmerquake: cannot write to standard output: .*' "$scratch/err" ||
      fail "'$arguments' into a $where output says '$(cat "$scratch/err")'"
  done
  code=0
  "$GQ_BIN" "${words[@]}" >/dev/full 2>/dev/full || code=$?
  [ "$code" -eq 74 ] || fail "'$arguments' with both streams full exits with $code, not 74"
done <<CASES
--help
--version
--replay $landing --check
CASES

# ---- --record, played: the game asks its questions only when it can show its window ----
start_display
rm -f "$scratch/quarvel.dat"
printf 'an old replay\n' >"$scratch/old.replay"

# A full disk while recording: said at once, the run goes on (level 0 still writes the fresh table)
# and ends with 73; the old replay stays and no part of the new one is left.
{
  for i in $(seq 40); do printf 'N\n500\n9\n'; done
  printf 'N\n500\n0\n'
} >"$scratch/answers"
code=0
(cd "$scratch" && ulimit -f 2 && "$GQ_BIN" --record "$scratch/old.replay" <"$scratch/answers" >/dev/null 2>"$scratch/err") || code=$?
[ "$code" -eq 73 ] || fail "--record on a full disk exits with $code"
[ "$(wc -l <"$scratch/err")" -eq 1 ] && grep -qF "cannot write the replay '$scratch/old.replay'" "$scratch/err" ||
  fail "--record on a full disk says '$(cat "$scratch/err")'"
[ "$(stat -c %s "$scratch/quarvel.dat" 2>/dev/null)" = 1813 ] || fail "--record on a full disk did not go on to write the fresh table"
[ "$(cat "$scratch/old.replay")" = 'an old replay' ] || fail "--record on a full disk cut the old replay"
no_part_left "--record on a full disk"

# start_recording NAME FILE: the game recording into FILE, its answers fed through $scratch/NAME.in;
# its pid in $recorder. Ctrl+C keeps its default meaning though this script's jobs ignore it.
start_recording() {
  rm -f "$scratch/$1.in"
  mkfifo "$scratch/$1.in"
  (cd "$scratch" && exec env --default-signal=INT "$GQ_BIN" --record "$2" <"$scratch/$1.in" >"$scratch/$1.out" 2>"$scratch/$1.err") &
  recorder=$!
}
# wait_for_line FILE TEXT: up to 20 s for the line in the file.
wait_for_line() {
  local tries=0
  until grep -qxF -- "$2" "$1" 2>/dev/null; do
    ((++tries < 200)) || return 1
    sleep 0.1
  done
}

# Told to end while it waits for an answer: the replay is renamed into place, whole up to the signal;
# SIGTERM and SIGHUP finish the run (its end line), Ctrl+C ends it at once, as it always did.
while read -r signal expected_code end_line; do
  rm -f "$scratch/told.replay"
  start_recording told "$scratch/told.replay"
  exec 7>"$scratch/told.in"
  printf 'N\n' >&7
  wait_for_line "$scratch/told.replay.part" 'answer "N"' || fail "SIG$signal: the first answer is not in told.replay.part"
  kill -s "$signal" "$recorder"
  code=0
  wait "$recorder" || code=$?
  exec 7>&-
  [ "$code" -eq "$expected_code" ] || fail "SIG$signal while recording ends with $code, not $expected_code"
  [ "$(head -n 1 "$scratch/told.replay" 2>/dev/null)" = 'glimmerquake replay 1' ] || fail "SIG$signal: no replay in place"
  grep -qxF 'answer "N"' "$scratch/told.replay" || fail "SIG$signal: the replay lacks the answer given"
  if [ "$end_line" != - ]; then
    grep -q "^end code $expected_code " "$scratch/told.replay" || fail "SIG$signal: the replay has no end line"
  fi
  no_part_left "SIG$signal while recording"
done <<'CASES'
INT 130 -
TERM 143 end
HUP 129 end
CASES

# Killed outright: FILE.part stays, readable as a replay cut off.
rm -f "$scratch/killed.replay"
start_recording killed "$scratch/killed.replay"
exec 7>"$scratch/killed.in"
printf 'N\n' >&7
wait_for_line "$scratch/killed.replay.part" 'answer "N"' || fail "the killed run's first answer is not in killed.replay.part"
kill -s KILL "$recorder"
wait "$recorder" || true
exec 7>&-
[ ! -e "$scratch/killed.replay" ] || fail "a killed run put its replay in place"
code=0
"$GQ_BIN" --replay "$scratch/killed.replay.part" --check >/dev/null 2>"$scratch/err" || code=$?
[ "$code" -eq 1 ] && grep -qF 'cut off' "$scratch/err" || fail "a killed run's part is no replay cut off: $code $(cat "$scratch/err")"
rm -f "$scratch/killed.replay.part"

# Two games recording into one file at once: each writes its own, and the file holds one whole replay.
rm -f "$scratch/both.replay"
start_recording first "$scratch/both.replay"
first=$recorder
start_recording second "$scratch/both.replay"
second=$recorder
exec 7>"$scratch/first.in" 8>"$scratch/second.in"
printf 'N\n500\n' >&7
printf 'Y\n' >&8
printf '0\n' >&7
printf '1000\n0\n' >&8
exec 7>&- 8>&-
wait "$first" || true
wait "$second" || true
[ "$(grep -c '^glimmerquake replay 1$' "$scratch/both.replay")" -eq 1 ] || fail "two recorders left $(grep -c '^glimmerquake replay' "$scratch/both.replay") headers in one file"
[ "$(grep -c '^end code ' "$scratch/both.replay")" -eq 1 ] || fail "two recorders' file has not one end line"
grep -qxF 'answer "N"' "$scratch/both.replay" && grep -qxF 'answer "1000"' "$scratch/both.replay" &&
  fail "two recorders' answers are mixed in one file"
no_part_left "two recorders at once"

finish
