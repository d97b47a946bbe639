#!/usr/bin/env bash
# The real binary's command line: help and version print and leave, an unknown argument is one line on
# standard error and code 64, -C / --user-records choose the folder whose record file is played, and a
# replay is checked or drawn headless, or refused with its line number.
# Help, version and a wrong command line need no display; the game itself asks its first question only
# when it can show its window, so the runs that play go to a private Xvfb: level 0 writes a fresh record
# file, and the input's end then stops the game with runtime error 100.
source "$(dirname "$0")/support.bash"
unset DISPLAY WAYLAND_DISPLAY
export TERM=dumb

# run_game ARGS...: exit code in $code, standard output in $scratch/out, standard error in $scratch/err.
run_game() {
  code=0
  printf 'N\n500\n0\n' | "$GQ_BIN" "$@" >"$scratch/out" 2>"$scratch/err" || code=$?
}

run_game --help
[ "$code" -eq 0 ] || fail "--help exits with $code"
grep -q '^Usage: glimmerquake' "$scratch/out" || fail "--help prints no usage line"
for topic in 'Keys in the window' 'Gamepad buttons' 'right trigger' 'PrintScreen' 'quarvel.dat' 'TERM' 'XDG_DATA_HOME' 'Exit status' '64 '; do
  grep -qF -- "$topic" "$scratch/out" || fail "--help says nothing of '$topic'"
done
[ ! -s "$scratch/err" ] || fail "--help writes on standard error"
if grep -q 'DATE:' "$scratch/out"; then fail "--help starts the dialogue"; fi

run_game --version
[ "$code" -eq 0 ] || fail "--version exits with $code"
[ "$(cat "$scratch/out")" = "glimmerquake $GQ_VERSION" ] || fail "--version prints '$(cat "$scratch/out")'"

# Each wrong command line: code 64, one line naming the argument and pointing to --help, nothing else.
while IFS='|' read -r arguments named; do
  read -ra words <<<"$arguments"
  (cd "$scratch" && run_game "${words[@]}" && echo "$code" >"$scratch/code")
  code=$(cat "$scratch/code")
  [ "$code" -eq 64 ] || fail "'$arguments' exits with $code"
  [ "$(wc -l <"$scratch/err")" -eq 1 ] || fail "'$arguments' writes $(wc -l <"$scratch/err") lines on standard error"
  grep -qF -- "$named" "$scratch/err" || fail "'$arguments': the error line does not name '$named'"
  grep -qF -- "--help" "$scratch/err" || fail "'$arguments': the error line does not point to --help"
  [ ! -s "$scratch/out" ] || fail "'$arguments' writes on standard output"
  [ ! -e "$scratch/quarvel.dat" ] || fail "'$arguments' started the game"
done <<'CASES'
--bogus|--bogus
-x|-x
play|play
--help --frobnicate|--frobnicate
-C|-C
--directory|--directory
-C somewhere --user-records|--user-records
--check|--check
--record a --replay b|--replay
--replay|--replay
--replay r --speed fast|--speed
--replay r --speed 5 --check|--speed
--replay r --user-records|--user-records
CASES

# with_words FIELD: the words of a table's field, with printf's escapes (\e, \a, \xHH, \r) made bytes and @
# made the scratch folder, into the array `words`; "-" is no word at all.
with_words() {
  words=()
  [ "$1" = - ] && return
  local word
  for word in $1; do
    words+=("$(printf '%b' "${word//@/$scratch}")")
  done
}

# controls_in FILE: what the file holds of control bytes other than the line end, and of C1 controls
# written as UTF-8; nothing when the terminal shows it as text.
controls_in() {
  LC_ALL=C tr -d '\n\040-\176\200-\377' <"$1" | od -An -tx1
  LC_ALL=C grep -aoP '\xC2[\x80-\x9F]' "$1" | od -An -tx1
}

# Hostile text in an argument or in the environment: the one line on standard error quotes it with each
# control character as a code, so no title is set and no clipboard written; the exit code as always.
touch "$scratch/file"
while IFS='|' read -r environment arguments expected_code shown; do
  with_words "$environment"
  settings=("${words[@]}")
  with_words "$arguments"
  code=0
  (cd "$scratch" && env "${settings[@]}" "$GQ_BIN" "${words[@]}" </dev/null >"$scratch/out" 2>"$scratch/err") || code=$?
  case_name="'$environment' '$arguments'"
  [ "$code" -eq "$expected_code" ] || fail "$case_name exits with $code, not $expected_code"
  [ "$(wc -l <"$scratch/err")" -eq 1 ] || fail "$case_name writes $(wc -l <"$scratch/err") lines on standard error"
  [ -z "$(controls_in "$scratch/err")" ] || fail "$case_name sends control bytes to the terminal:$(controls_in "$scratch/err")"
  grep -qF -- "${shown//@/$scratch}" "$scratch/err" || fail "$case_name: the line does not show '$shown': $(cat -v "$scratch/err")"
done <<'CASES'
-|-C \e]0;PWNED\a|66|'\x1B]0;PWNED\x07'
-|--directory=@/\e[2J\r|66|'@/\x1B[2J\x0D'
-|--x\e]52;c;cHduZWQ=\a|64|'--x\x1B]52;c;cHduZWQ=\x07'
-|\x9b31m\xc2\x9bX\x7f|64|'\x9B31m\xC2\x9BX\x7F'
XDG_DATA_HOME=@/file/\e]0;PWNED\a|--user-records|66|'@/file/\x1B]0;PWNED\x07/glimmerquake'
XDG_DATA_HOME= HOME=@/file/\e]2;T\e\\|--user-records|66|'@/file/\x1B]2;T\x1B\/.local/share/glimmerquake'
DISPLAY=:\e]0;PWNED\a SDL_VIDEODRIVER=|-|1|":\x1B]0;PWNED\x07"
CASES

# What stops the game before its first question: the line says what failed, in the player's terms.
ln -s "$scratch/nowhere" "$scratch/dangling"
no_server=65000
[ ! -e "/tmp/.X11-unix/X$no_server" ] || fail "an X server runs on :$no_server, which the checks take for none"
while IFS='|' read -r environment arguments expected_code line; do
  with_words "$environment"
  settings=("${words[@]}")
  with_words "$arguments"
  code=0
  (cd "$scratch" && env "${settings[@]}" "$GQ_BIN" "${words[@]}" </dev/null >"$scratch/out" 2>"$scratch/err") || code=$?
  [ "$code" -eq "$expected_code" ] || fail "'$environment' '$arguments' exits with $code, not $expected_code"
  [ "$(cat "$scratch/err")" = "${line//@/$scratch}" ] ||
    fail "'$environment' '$arguments' says '$(cat "$scratch/err")', not '${line//@/$scratch}'"
  [ ! -s "$scratch/out" ] || fail "'$environment' '$arguments' asks its questions"
done <<CASES
-|-|1|glimmerquake: cannot open the game window: no DISPLAY set, so there is no X display to open it on
SDL_VIDEODRIVER=x11|-|1|glimmerquake: cannot open the game window: no DISPLAY set, so there is no X display to open it on
DISPLAY=:$no_server|-|1|glimmerquake: cannot open the game window: the X display ":$no_server" cannot be opened
XDG_DATA_HOME=@/dangling|--user-records|66|glimmerquake: cannot make the folder '@/dangling/glimmerquake': '@/dangling' is a link to '@/nowhere', which does not exist
XDG_DATA_HOME=@/file|--user-records|66|glimmerquake: cannot make the folder '@/file/glimmerquake': '@/file' is not a folder
CASES

# --check and --gif play a replay headless: no display needed, no record file made.
landing="$GQ_SOURCE_DIR/docs/landing.replay"
(cd "$scratch" && run_game --replay "$landing" --check && echo "$code" >"$scratch/code")
[ "$(cat "$scratch/code")" -eq 0 ] || fail "--check of the landing replay exits with $(cat "$scratch/code"): $(cat "$scratch/err")"
grep -qx 'flight 1: landed, [0-9]* litres of fuel left, took off again' "$scratch/out" ||
  fail "--check names no landing: '$(cat "$scratch/out")'"
grep -qx 'mission succeeded; the run ends as the replay says' "$scratch/out" || fail "--check: '$(cat "$scratch/out")'"
[ ! -s "$scratch/err" ] || fail "--check of a good replay writes on standard error"
[ ! -e "$scratch/quarvel.dat" ] || fail "--check made a record file"
(cd "$scratch" && run_game --replay "$landing" --gif "$scratch/landing.gif" && echo "$code" >"$scratch/code")
[ "$(cat "$scratch/code")" -eq 0 ] || fail "--gif exits with $(cat "$scratch/code")"
cmp -s "$scratch/landing.gif" "$GQ_SOURCE_DIR/docs/landing.gif" || fail "--gif draws another picture than docs/landing.gif"

# An edited replay says where it leaves the recorded run; a malformed one names its line; a missing one.
# Thrust 1 instead of 9: the craft crashes.
sed 's/ code 57 / code 49 /' "$landing" >"$scratch/edited.replay"
run_game --replay "$scratch/edited.replay" --check
[ "$code" -eq 1 ] || fail "--check of an edited replay exits with $code"
grep -q '^glimmerquake: the replay does not end as it says: ' "$scratch/err" || fail "edited: '$(cat "$scratch/err")'"
{ head -n 3 "$landing"; printf 'key test 3 code 98\n'; } >"$scratch/malformed.replay"
run_game --replay "$scratch/malformed.replay" --check
[ "$code" -eq 65 ] || fail "a malformed replay exits with $code"
[ "$(wc -l <"$scratch/err")" -eq 1 ] && grep -qF "malformed.replay:4: a key reads" "$scratch/err" ||
  fail "a malformed replay: '$(cat "$scratch/err")'"
printf 'glimmerquake replay 1\n\x00\x01\x02\x1b[2J' >"$scratch/binary.replay"
run_game --replay "$scratch/binary.replay" --check
[ "$code" -eq 65 ] && grep -qF "binary.replay:2: a byte that is no text" "$scratch/err" || fail "binary bytes: $code"
if grep -qP '\x1b' "$scratch/err"; then fail "a replay's escape byte reached standard error"; fi
run_game --replay "$scratch/missing.replay" --check
[ "$code" -eq 66 ] || fail "a missing replay exits with $code"

# No argument and no display: one line on standard error, before any question.
mkdir "$scratch/here" "$scratch/there"
(cd "$scratch/here" && run_game && echo "$code" >"$scratch/code")
[ "$(cat "$scratch/code")" -eq 1 ] || fail "a run without a display ends with $(cat "$scratch/code"), not 1"
grep -q '^glimmerquake: cannot open the game window: ' "$scratch/err" || fail "without a display: '$(cat "$scratch/err")'"
[ ! -s "$scratch/out" ] || fail "a run without a display asks its questions"

start_display

# Too few files left to open for the X display (the game is started with only 5 to open): that is the
# reason given, not the display.
printf 'N\n500\n0\n' >"$scratch/answers"
code=0
bash -c 'for fd in /proc/$$/fd/*; do fd=${fd##*/}; [ "$fd" -le 2 ] || eval "exec $fd>&-"; done
         ulimit -n 5 && exec "$0"' "$GQ_BIN" <"$scratch/answers" >"$scratch/out" 2>"$scratch/err" || code=$?
[ "$code" -eq 1 ] || fail "with 5 files to open the game ends with $code, not 1"
[ "$(cat "$scratch/err")" = "glimmerquake: cannot open the game window: too many open files to open the X display \"$DISPLAY\"" ] ||
  fail "with 5 files to open the game says '$(cat "$scratch/err")'"

# No argument: the working directory's record file, as always.
(cd "$scratch/here" && run_game && echo "$code" >"$scratch/code")
[ "$(cat "$scratch/code")" -eq 100 ] || fail "a run without arguments ends with $(cat "$scratch/code"), not 100"
[ -s "$scratch/here/quarvel.dat" ] || fail "a run without arguments writes no record file in the working directory"
grep -q 'Glimmerquake (version 1.1)' "$scratch/out" || fail "a run without arguments shows no dialogue"

# -C DIR, --directory DIR and --directory=DIR play in DIR and leave the working directory alone.
for form in "-C $scratch/there" "--directory $scratch/there" "--directory=$scratch/there" "-C$scratch/there"; do
  rm -f "$scratch/there/quarvel.dat"
  read -ra words <<<"$form"
  (cd "$scratch/here" && rm -f quarvel.dat && run_game "${words[@]}" && echo "$code" >"$scratch/code")
  [ "$(cat "$scratch/code")" -eq 100 ] || fail "'$form' ends with $(cat "$scratch/code")"
  [ -s "$scratch/there/quarvel.dat" ] || fail "'$form' writes no record file in the folder"
  [ ! -e "$scratch/here/quarvel.dat" ] || fail "'$form' writes the record file in the working directory"
done

# A replay that cannot be written: one line, code 73, no dialogue.
run_game --record "$scratch/missing/run.replay"
[ "$code" -eq 73 ] || fail "--record into a missing folder exits with $code"
[ "$(wc -l <"$scratch/err")" -eq 1 ] && grep -qF "cannot write the replay '$scratch/missing/run.replay'" "$scratch/err" ||
  fail "--record into a missing folder: '$(cat "$scratch/err")'"
[ ! -s "$scratch/out" ] || fail "--record into a missing folder starts the game"

# A folder that cannot be entered: one line, code 66, no dialogue.
run_game -C "$scratch/missing"
[ "$code" -eq 66 ] || fail "-C with a missing folder exits with $code"
[ "$(wc -l <"$scratch/err")" -eq 1 ] && grep -qF "$scratch/missing" "$scratch/err" ||
  fail "-C with a missing folder: '$(cat "$scratch/err")'"
[ ! -s "$scratch/out" ] || fail "-C with a missing folder starts the game"

# --user-records: $XDG_DATA_HOME/glimmerquake, else ~/.local/share/glimmerquake, made when missing.
(cd "$scratch/here" && rm -f quarvel.dat && XDG_DATA_HOME="$scratch/data" run_game --user-records)
[ -s "$scratch/data/glimmerquake/quarvel.dat" ] || fail "--user-records ignores XDG_DATA_HOME"
(cd "$scratch/here" && unset XDG_DATA_HOME && HOME="$scratch/home" run_game --user-records)
[ -s "$scratch/home/.local/share/glimmerquake/quarvel.dat" ] || fail "--user-records without XDG_DATA_HOME ignores HOME"
(cd "$scratch/here" && XDG_DATA_HOME=relative HOME="$scratch/home2" run_game --user-records)
[ -s "$scratch/home2/.local/share/glimmerquake/quarvel.dat" ] || fail "--user-records follows a relative XDG_DATA_HOME"
[ ! -e "$scratch/here/quarvel.dat" ] || fail "--user-records writes the record file in the working directory"

finish
