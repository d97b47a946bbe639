# The real game played as a player plays it, for the flight scripts: the binary runs in a terminal of a
# private tmux server (the set-up questions and the closing texts), its window under the script's Xvfb
# gets the keys from xdotool, and screenshots of the window are checked by flight_screen_check.
# Source it after support/xvfb.bash and start_xvfb. Needs tmux, xdotool and xwd (packages tmux, xdotool,
# x11-apps).

flight_tmux="gq-flight-$$-$RANDOM"
flight_screen="$GQ_BUILD_DIR/tests/real/flight_screen_check"

# The game's terminal goes before the Xvfb it draws on.
flight_cleanup() {
  tmux -L "$flight_tmux" kill-server 2>/dev/null || true
  gq_cleanup
}
trap flight_cleanup EXIT

# start_game NAME [VARIABLE=VALUE...]: runs the binary in a fresh working folder $gq_work/NAME, with the
# display, the x11 video driver and the given variables (SDL_AUDIODRIVER among them); its exit code is
# written to $gq_work/NAME.exit when it ends. The session is called NAME.
start_game() {
  local name=$1
  shift
  mkdir -p "$gq_work/$name"
  local command
  command=$(printf '%q ' cd "$gq_work/$name")
  command+="&& "
  command+=$(printf '%q ' env "DISPLAY=$DISPLAY" SDL_VIDEODRIVER=x11 "$@" "$GQ_BIN")
  command+="; echo \$? >$(printf '%q' "$gq_work/$name.exit.part") && mv $(printf '%q ' "$gq_work/$name.exit.part" "$gq_work/$name.exit")"
  # The session stays after the game ends, so that its last screen can still be read.
  tmux -L "$flight_tmux" -f /dev/null new-session -d -s "$name" -x 120 -y 50 "$command; sleep 600"
}

# The terminal's text, scrolled-off lines included, wrapped lines joined.
terminal_text() {
  tmux -L "$flight_tmux" capture-pane -p -J -S -200 -t "$1"
}

# The terminal's last lines with text and whether the game still runs, for a failure's report.
terminal_tail() {
  echo "---- the terminal of $1:" >&2
  terminal_text "$1" | sed -e 's/[[:space:]]*$//' -e '/^$/d' | tail -n 15 >&2
  if [ -s "$gq_work/$1.exit" ]; then
    echo "---- the game has ended with code $(cat "$gq_work/$1.exit")" >&2
  elif game_window_id; then
    echo "---- the game still runs, its window open" >&2
  else
    echo "---- the game still runs, no window open" >&2
  fi
}

# The last line with text, without trailing blanks (the pane keeps them once lines are joined).
terminal_last_line() {
  terminal_text "$1" | sed -e 's/[[:space:]]*$//' -e '/^$/d' | tail -n 1
}

# True when the last line of the terminal is the prompt, the cursor waiting after it.
prompt_shown() {
  [ "$(terminal_last_line "$1")" = "$(echo "$2" | sed 's/[[:space:]]*$//')" ]
}

# answer NAME PROMPT TEXT: waits until the prompt is the terminal's last line, then types the line.
answer() {
  local name=$1 prompt=$2 text=$3
  if ! wait_for 20 prompt_shown "$name" "$prompt"; then
    terminal_tail "$name"
    fail "$name: the prompt \"$prompt\" did not come"
  fi
  if [ -n "$text" ]; then
    tmux -L "$flight_tmux" send-keys -t "$name" -l -- "$text"
  fi
  tmux -L "$flight_tmux" send-keys -t "$name" Enter
}

# answer_setup NAME SOUND SPEED LEVEL: the three set-up questions, each once its prompt is shown.
answer_setup() {
  local name=$1
  answer "$name" " Do you require sound? [Y/N]: " "$2"
  answer "$name" " Please type in the required speed: " "$3"
  answer "$name" " Please type in the required difficulty level: " "$4"
}

terminal_shows() {
  terminal_text "$1" | grep -qF -- "$2"
}

expect_terminal() {
  local name=$1 text=$2
  if ! wait_for 20 terminal_shows "$name" "$text"; then
    terminal_tail "$name"
    fail "$name: the terminal does not show \"$text\""
  fi
}

game_window_id() {
  game_window=$(xdotool search --onlyvisible --name '^Glimmerquake$' 2>/dev/null | head -n 1)
  [ -n "$game_window" ]
}

# Waits for the game's window and gives it the keyboard; leaves its id in game_window.
focus_game_window() {
  wait_for 30 game_window_id || fail "no window named Glimmerquake"
  timeout 10 xdotool windowfocus --sync "$game_window" || fail "cannot give the window the focus"
}

# window_keys KEY...: the keys typed into the window one after the other, as fast as a player can.
window_keys() {
  xdotool key --delay 20 "$@"
}

# screen_is NAME EXPECTATION...: one screenshot of the window meets the expectations of
# flight_screen_check; its report is left in $gq_work/NAME.screen.
screen_is() {
  local name=$1
  shift
  xwd -silent -id "$game_window" >"$gq_work/$name.xwd" 2>/dev/null &&
    "$flight_screen" "$gq_work/$name.xwd" "$@" >"$gq_work/$name.screen" 2>&1
}

# expect_screen NAME SECONDS EXPECTATION...: waits until a screenshot meets the expectations.
expect_screen() {
  local name=$1 seconds=$2
  shift 2
  if ! wait_for "$seconds" screen_is "$name" "$@"; then
    cat "$gq_work/$name.screen" >&2
    fail "$name: the window does not show $*"
  fi
  grep -E '^(fall: the craft|.*pixels wrong)' "$gq_work/$name.screen" | sed "s/^/$name: /"
}

# expect_exit NAME CODE SECONDS: waits for the game to end and checks its exit code.
expect_exit() {
  local name=$1 code=$2 seconds=$3
  if ! wait_for "$seconds" test -s "$gq_work/$name.exit"; then
    terminal_tail "$name"
    fail "$name: the game did not end within $seconds s"
  fi
  local seen
  seen=$(cat "$gq_work/$name.exit")
  [ "$seen" = "$code" ] || {
    terminal_tail "$name"
    fail "$name: exit code $seen, not $code"
  }
}
