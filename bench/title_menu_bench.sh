#!/usr/bin/env bash
# The title menu of the real binary in a window under Xvfb, once for each way of presenting (SDL's
# renderer, as the game presented before, and the window's own surface), side by side, each with no
# gamepad and with an SDL virtual pad plugged in (by bench/virtual_pad_preload.cpp): the time from
# the level answer typed in the terminal to the menu's title on the screen (target at most 150 ms); while
# the menu waits 10 s for a key, the share of one core the game takes (target at most 0.1 %), how often
# its threads wake (target at most 1 a second) and its resident memory (target at most 20 MB); and the
# time from a key sent with xdotool to the screen showing its result: c the credits heading, Enter the
# menu's title again (target: within a display frame, 17 ms, of xdotool's own run). Figures only, never
# a verdict on speed: bash bench/title_menu_bench.sh BUILD_DIR
set -euo pipefail
build=$(cd "${1:?usage: title_menu_bench.sh BUILD_DIR}" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
export GQ_BIN="${GQ_BIN:-$build/glimmerquake}" GQ_BUILD_DIR="$build"
source "$here/../tests/real/support/xvfb.bash"
source "$here/../tests/real/support/game_terminal.bash"

idle_seconds=10
key_rounds=10

# cpu_ticks PID: user and system time of the whole process (all its threads), in clock ticks.
cpu_ticks() {
  local stat
  stat=$(<"/proc/$1/stat")
  # The fields after the command name, which stands in parentheses and may hold blanks.
  read -r -a fields <<<"${stat##*) }"
  echo $((fields[11] + fields[12]))
}

# wakeups PID: the context switches of all the process's threads so far (each sleep that ends is one).
wakeups() {
  cat /proc/"$1"/task/*/status 2>/dev/null |
    awk '/^(voluntary|nonvoluntary)_ctxt_switches:/ { n += $2 } END { print n + 0 }'
}

resident_mb() {
  awk '/^VmRSS:/ { printf "%.1f", $2 / 1024 }' "/proc/$1/status"
}

# median_and_max FILE COLUMN: the median and the largest of the column's numbers.
median_and_max() {
  awk -v c="$2" '{ print $c }' "$1" | sort -n |
    awk '{ v[NR] = $1 } END { m = NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
      printf "median %.1f ms, max %.1f ms", m, v[NR] }'
}

start_xvfb 1600x1200x24
xvfb_pid=${gq_pids[0]}

# bench_menu PRESENT PADS: one run of the game, presenting the way GLIMMERQUAKE_PRESENT=PRESENT asks,
# with PADS none or virtual.
bench_menu() {
  local present=$1 pads=$2
  local pad_log="$gq_work/pads-$present-$pads.log"
  local preload=()
  if [ "$pads" = virtual ]; then
    preload=("LD_PRELOAD=$build/bench/libvirtual_pad_preload.so" "GQ_VIRTUAL_PAD_LOG=$pad_log")
  fi
  echo "-- presenting through the $present, gamepad: $pads"
  start_game "$gq_work/bench-$present-$pads" "DISPLAY=$DISPLAY" SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy \
    "GLIMMERQUAKE_PRESENT=$present" "${preload[@]}"
  answer " Do you require sound? [Y/N]: " N
  answer " Please type in the required speed: " 500
  wait_prompt " Please type in the required difficulty level: "
  # ---- The level answer to the menu on the screen ----
  "$gq_probe" time 10000 233 139 2 14 "GLIMMERQUAKE" -- "${gq_tmux[@]}" send-keys -t "$gq_session" 1 Enter \
    >"$gq_work/open.ms" || fail "the title menu did not show: $(cat "$gq_work/open.ms")"
  echo "level answer to the title menu on the screen: $(awk '{ printf "%.1f ms", $1 }' "$gq_work/open.ms")" \
    "(target <= 150 ms)"
  open_game_window
  expect_text "the title menu" 233 139 2 14 "GLIMMERQUAKE"
  local game
  game=$(game_pid)
  sleep 1
  if [ "$pads" = virtual ]; then
    grep -q '^opened' "$pad_log" 2>/dev/null || fail "the game did not open the virtual pad"
  fi

  # ---- The menu waiting for a key ----
  local ticks_per_second game_before xvfb_before wakes_before started ended game_after xvfb_after wakes_after
  ticks_per_second=$(getconf CLK_TCK)
  game_before=$(cpu_ticks "$game")
  xvfb_before=$(cpu_ticks "$xvfb_pid")
  wakes_before=$(wakeups "$game")
  started=$EPOCHREALTIME
  sleep "$idle_seconds"
  ended=$EPOCHREALTIME
  game_after=$(cpu_ticks "$game")
  xvfb_after=$(cpu_ticks "$xvfb_pid")
  wakes_after=$(wakeups "$game")
  awk -v g=$((game_after - game_before)) -v x=$((xvfb_after - xvfb_before)) -v hz="$ticks_per_second" \
    -v w=$((wakes_after - wakes_before)) -v t0="$started" -v t1="$ended" -v rss="$(resident_mb "$game")" \
    -v threads="$(ls /proc/"$game"/task | wc -l)" 'BEGIN {
      wall = t1 - t0
      printf "title menu idle %.1f s: the game takes %.2f %% of one core (target <= 0.1 %%), Xvfb %.2f %%\n",
        wall, 100 * g / hz / wall, 100 * x / hz / wall
      printf "  %.1f wake-ups a second over its %d threads (target <= 1), resident memory %s MB (target <= 20)\n",
        w / wall, threads, rss }'

  # ---- Keys to the screen ----
  # The probe starts xdotool and reads the window as fast as the X server answers until the result
  # shows; each line of the files holds that time and the time xdotool itself ran.
  : >"$gq_work/credits.ms"
  : >"$gq_work/menu.ms"
  local round
  for ((round = 0; round < key_rounds; ++round)); do
    "$gq_probe" time 10000 190 50 2 14 "CREDITS & DETAILS" -- xdotool key --delay 0 c >>"$gq_work/credits.ms" ||
      fail "the credits did not show after c: $(tail -n 2 "$gq_work/credits.ms")"
    "$gq_probe" time 10000 233 139 2 14 "GLIMMERQUAKE" -- xdotool key --delay 0 Return >>"$gq_work/menu.ms" ||
      fail "the menu did not come back after Enter: $(tail -n 2 "$gq_work/menu.ms")"
  done
  echo "key c to the credits heading on the screen, $key_rounds keys: $(median_and_max "$gq_work/credits.ms" 1)"
  echo "key Enter to the menu's title on the screen, $key_rounds keys: $(median_and_max "$gq_work/menu.ms" 1)"
  echo "  of which xdotool's own run: $(median_and_max <(cat "$gq_work/credits.ms" "$gq_work/menu.ms") 2)"

  # ---- The end of the run, as a player ends it ----
  quit_without_a_win
}

for present in ${GQ_BENCH_PRESENT:-renderer surface}; do
  for pads in ${GQ_BENCH_PADS:-none virtual}; do
    bench_menu "$present" "$pads"
  done
done
