#!/usr/bin/env bash
# The real binary told to end from outside: its terminal closed (SIGHUP) or a logout or kill (SIGTERM).
# At the name prompt, in a later flight and in the title menu after a win with the window open, the win is
# recorded first, with the name typed so far (blank when none), and the game then ends of the signal, as
# a shell reports it (129, 143). Without a win it ends the same way and writes nothing.
set -euo pipefail
here=$(dirname "$0")
source "$here/support/xvfb.bash"
source "$here/support/game_terminal.bash"

record_size=1813
start_xvfb 1600x1200x24

# start_under_shell DIR: as start_game, with the game under a shell that, as a login shell does when its
# terminal closes, passes the hang-up on to the game and outlives it to note its code.
start_under_shell() {
  local dir=$1
  mkdir -p "$dir"
  rm -f "$gq_work/game.rc" "$gq_work/game.shell"
  gq_session=game$((++gq_games))
  "${gq_tmux[@]}" new-session -d -s "$gq_session" -x 120 -y 50 -c "$dir" \
    bash -c 'echo $$ >"$1.shell"; result=$1; shift
             env "$@" <&0 &
             game=$!
             trap "kill -HUP $game" HUP
             while kill -0 $game 2>/dev/null; do wait $game; done
             wait $game; echo $? >"$result.new"; mv "$result.new" "$result.rc"' \
    terminal "$gq_work/game" "DISPLAY=$DISPLAY" SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy "$GQ_BIN"
}

game_pid() {
  pgrep -P "$(cat "$gq_work/game.shell")" -x glimmerquake
}

# start DIR HOW: the game in a terminal of its own, under the shell a hang-up needs.
start() {
  if [ "$2" = hangup ]; then
    start_under_shell "$1"
  else
    start_game "$1" "DISPLAY=$DISPLAY" SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy
  fi
}

# play DIR HOW: the dialogue answered (no sound, speed 50, level 2), the window open with the title menu.
play() {
  start "$1" "$2"
  answer "$sound_prompt" N
  answer "$speed_prompt" 50
  answer "$level_prompt" 2
  open_game_window
  expect_text "the title menu" 233 139 2 14 "GLIMMERQUAKE"
}

# win: a flight landed at once through the hidden key A, the take-off, and the title menu again.
win() {
  press b shift+a
  expect_text "the landing screen" 218 259 1 15 "(Press enter to continue)"
  press Return
  expect_text "the title menu after the take-off" 233 139 2 14 "GLIMMERQUAKE"
}

# tell HOW: the game is told to end: its terminal closed (hangup), or kill -HUP / kill -TERM.
tell() {
  case $1 in
  hangup) "${gq_tmux[@]}" kill-session -t "$gq_session" ;;
  HUP | TERM) kill "-$1" "$(game_pid)" ;;
  esac
}

# ended_with CODE WHAT: the game ends with the code within 15 s.
ended_with() {
  wait_for 15 game_ended || fail "$2: the game did not end within 15 s"
  local code
  code=$(cat "$gq_work/game.rc")
  [ "$code" = "$1" ] || fail "$2: the game ended with $code, not $1"
}

# recorded DIR NAME WHAT: the file holds the fresh table and one more record, with NAME at level 2 on top.
recorded() {
  local file="$1/quarvel.dat" expected
  [ -f "$file" ] || fail "$3: no record file"
  [ "$(stat -c %s "$file")" = $((8 * record_size)) ] || fail "$3: quarvel.dat has $(stat -c %s "$file") bytes"
  expected=$(printf '%02x' "${#2}")
  [ -z "$2" ] || expected="$expected $(printf '%s' "$2" | od -An -tx1 | xargs)"
  local slot level
  slot=$(tail -c "$record_size" "$file" | head -c $((1 + ${#2})) | od -An -tx1 | xargs)
  level=$(tail -c $((record_size - 1792)) "$file" | head -c 1)
  [ "$slot" = "$expected" ] && [ "$level" = 2 ] || fail "$3: the top entry is \"$slot\" at level $level"
}

for how in TERM HUP hangup; do
  code=143
  [ "$how" = TERM ] || code=129

  # At the name prompt: with a name half typed into the terminal (a hangup loses what the terminal held).
  dir="$gq_work/$how-prompt"
  play "$dir" "$how"
  win
  press q
  wait_prompt "$name_prompt"
  "${gq_tmux[@]}" send-keys -t "$gq_session" -l "Ann"
  wait_for 5 prompt_is "${name_prompt}Ann" || fail "the name does not show: $(last_terminal_line)"
  tell "$how"
  ended_with "$code" "$how at the name prompt"
  name=Ann
  [ "$how" != hangup ] || name=
  recorded "$dir" "$name" "$how at the name prompt"
  echo "$how at the name prompt: $code, recorded as \"$name\""

  # In a later flight, with the window open: recorded without a name.
  dir="$gq_work/$how-flight"
  play "$dir" "$how"
  win
  press b
  sleep 0.5
  tell "$how"
  ended_with "$code" "$how in a later flight"
  recorded "$dir" "" "$how in a later flight"
  wait_for 10 window_gone || fail "$how in a later flight: the window stayed"
  echo "$how in a later flight: $code, recorded without a name"

  # In the title menu after a win, where the game sleeps until an event comes.
  dir="$gq_work/$how-menu"
  play "$dir" "$how"
  win
  sleep 0.5
  tell "$how"
  ended_with "$code" "$how in the title menu"
  recorded "$dir" "" "$how in the title menu"
  echo "$how in the title menu: $code, recorded without a name"

  # At the first question: nothing to keep, nothing written.
  dir="$gq_work/$how-question"
  start "$dir" "$how"
  wait_prompt "$sound_prompt"
  tell "$how"
  ended_with "$code" "$how at the first question"
  [ ! -e "$dir/quarvel.dat" ] || fail "$how at the first question: a record file was made"
done
echo "PASS"
