#!/usr/bin/env bash
# A plain run in a folder where the record file cannot be written: the runtime error line stays on the
# console as it always was, and one line on standard error after it names the ways to play elsewhere.
# Only for that: not with -C (the player chose the folder), not for other runtime errors. The level
# answer 0 makes the game write its record file at once; the input's end then stops a game that could.
# The tests run as root, who may write anywhere: the player is nobody, or root on a read-only bind.
source "$(dirname "$0")/support.bash"
export TERM=dumb
start_display

hint_line="glimmerquake: the record file quarvel.dat cannot be written in this folder; play with --user-records (your own records folder) or -C DIR (a folder you can write)"
chmod 755 "$scratch"
locked="$scratch/locked"
mkdir "$locked"
if [ "$(id -u)" -eq 0 ]; then
  as_player=(setpriv --reuid=nobody --regid=nogroup --clear-groups)
else
  as_player=()
  chmod 555 "$locked"
fi

# play_in DIR ARGS...: level 0 in DIR; code in $code, standard output in $scratch/out, standard error in
# $scratch/err, both as the terminal would show them in $scratch/both.
play_in() {
  local dir=$1
  shift
  code=0
  (cd "$dir" && printf 'N\n500\n0\n' | "$@" >"$scratch/out" 2>"$scratch/err") || code=$?
  (cd "$dir" && printf 'N\n500\n0\n' | "$@" >"$scratch/both" 2>&1) || true
}

# check_hint WHAT CODE: the runtime error line, then the hint, and nothing else on standard error.
check_hint() {
  local what=$1 expected=$2
  [ "$code" -eq "$expected" ] || fail "$what ends with $code, not $expected"
  local error_line
  error_line="Runtime error $(printf %03d "$expected") at records/record_file\.cpp:[0-9]+\.$"
  tail -n 1 "$scratch/out" | grep -qE "$error_line" ||
    fail "$what: the console does not end with the runtime error line: '$(tail -n 1 "$scratch/out")'"
  [ "$(cat "$scratch/err")" = "$hint_line" ] || fail "$what: standard error holds '$(cat "$scratch/err")'"
  tail -n 2 "$scratch/both" | head -n 1 | grep -qE "$error_line" && [ "$(tail -n 1 "$scratch/both")" = "$hint_line" ] ||
    fail "$what: the hint does not follow the runtime error line: '$(tail -n 2 "$scratch/both")'"
}

play_in "$locked" "${as_player[@]}" "$GQ_BIN"
check_hint "a plain run in a folder the player cannot write" 5
[ ! -e "$locked/quarvel.dat" ] || fail "a record file appeared in the locked folder"

# A folder the player chose: the runtime error alone.
play_in "$scratch" "${as_player[@]}" "$GQ_BIN" -C "$locked"
[ "$code" -eq 5 ] || fail "-C with a folder the player cannot write ends with $code, not 5"
[ ! -s "$scratch/err" ] || fail "-C with a folder the player cannot write: standard error holds '$(cat "$scratch/err")'"

# Another runtime error in the working directory: the end of input (100) after a fresh file.
mkdir "$scratch/open"
chmod 777 "$scratch/open"
play_in "$scratch/open" "${as_player[@]}" "$GQ_BIN"
[ "$code" -eq 100 ] || fail "a run in a writable folder ends with $code, not 100"
[ ! -s "$scratch/err" ] || fail "the end of input: standard error holds '$(cat "$scratch/err")'"

# A read-only disk (150), where the machine lets root bind a folder read-only in a mount space of its own.
if [ "$(id -u)" -eq 0 ] && unshare -m true 2>/dev/null; then
  mkdir "$scratch/disk"
  play_in "$scratch/disk" unshare -m sh -c 'mount --bind -o ro . . && cd "$PWD" && exec "$0"' "$GQ_BIN"
  check_hint "a plain run on a read-only disk" 150
else
  echo "note: no read-only bind here; the write-protected case is not run"
fi

finish
