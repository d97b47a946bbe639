#!/usr/bin/env bash
# The real binary with input that never ends a line, under a memory ceiling: /dev/zero keeps the game
# waiting at its first question without its memory growing, and a long line of zeros followed by the end
# of input is read as one answer (of what the game reads of it) before the input ends as it always does.
set -euo pipefail
here=$(dirname "$0")
source "$here/support/xvfb.bash"

start_xvfb 1024x768x24
# The game needs about 30 MB of address space at its first question; a line it kept whole would reach
# the ceiling in well under a second.
ceiling_kb=200000
# game: the game in place of the shell it is called in (run it in the background or in a pipeline).
game() {
  ulimit -v "$ceiling_kb"
  cd "$gq_work"
  exec env "DISPLAY=$DISPLAY" SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy "$GQ_BIN"
}

# ---- /dev/zero: the game waits for the end of the first answer, its memory as it was ----
game </dev/zero >"$gq_work/zero.out" 2>"$gq_work/zero.err" &
pid=$!
gq_pids+=("$pid")
sleep 3
kill -0 "$pid" 2>/dev/null || {
  wait "$pid" && code=0 || code=$?
  fail "on /dev/zero the game ended with $code: $(tail -c 300 "$gq_work/zero.err")"
}
peak_kb=$(awk '/^VmHWM:/ { print $2 }' "/proc/$pid/status")
kill "$pid"
wait "$pid" 2>/dev/null || true
echo "on /dev/zero for 3 s: peak resident memory $peak_kb kB"
((peak_kb < 64000)) || fail "on /dev/zero the game grew to $peak_kb kB"
grep -q " Do you require sound? \[Y/N\]: $" "$gq_work/zero.out" || fail "no sound question: $(cat "$gq_work/zero.out")"

# ---- 100 MB of zeros, then the end of input: one answer, then the end of input at the next question ----
set +e
head -c 100000000 /dev/zero | game >"$gq_work/long.out" 2>"$gq_work/long.err"
code=$?
set -e
[ "$code" = 100 ] || fail "after a 100 MB line the game ended with $code, not 100: $(tail -c 300 "$gq_work/long.err")"
tail -n 1 "$gq_work/long.out" | grep -Eq '^ Please type in the required speed: Runtime error 100 at flow/[a-z_]+\.cpp:[0-9]+\.$' ||
  fail "after a 100 MB line the game wrote: $(tail -n 3 "$gq_work/long.out")"
echo "PASS"
