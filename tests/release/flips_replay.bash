# flips_replay K: a replay, on standard output, that flips between the title menu and the credits page K
# times and then quits: a run whose GIF gains two frames a flip while the game's state stays the same.
# Shared by the release check on the GIF's memory and its benchmark.
# shellcheck shell=bash
flips_replay() {
  local k=$1 i
  printf 'glimmerquake replay 1\nversion "1.1"\ndate 2022-03-07 1\ntime 10:00:00.00\n'
  printf 'answer "Y"\nanswer "100"\nanswer "1"\n'
  for ((i = 0; i < k; i++)); do
    printf 'key test %d code 99 ms %d\nkey test %d code 13 ms %d\n' $((3 * i + 1)) $((100 * i + 50)) $((3 * i + 2)) $((100 * i + 100))
  done
  printf 'key test %d code 113 ms %d\ntime 10:00:00.00\nline ""\n' $((3 * k + 1)) $((100 * k + 50))
  printf 'end code 0 mission failed tests %d reads %d\n' $((3 * k + 2)) $((2 * k + 1))
}
