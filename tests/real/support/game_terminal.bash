# Shared by the scripts that play the real binary as a player would: the game's terminal in a private
# tmux server, answers typed once their prompt shows, keys sent to the window with xdotool, and the
# window's pixels read with x11_pixel_probe. Source it after xvfb.bash; needs tmux and xdotool.

gq_probe="$GQ_BUILD_DIR/tests/real/e2e/x11_pixel_probe"
# A private server whose socket goes with the script's folder.
gq_tmux=(tmux -S "$gq_work/tmux.socket" -f /dev/null)
gq_games=0

# The game's prompts, as the terminal shows them before the answer.
sound_prompt=" Do you require sound? [Y/N]: "
speed_prompt=" Please type in the required speed: "
level_prompt=" Please type in the required difficulty level: "
name_prompt=" Please type in your name: "
closing_prompt=" Press enter to continue...."

# The terminal goes first: its game must not outlive the X server it draws on.
gq_terminal_cleanup() {
  "${gq_tmux[@]}" kill-server 2>/dev/null || true
  gq_cleanup
}
trap gq_terminal_cleanup EXIT

# start_game DIR [NAME=VALUE | -u NAME]...: runs $GQ_BIN in a fresh 120 x 50 terminal, in the working
# directory DIR, with the environment changed as env(1) would. Its exit code lands in $gq_work/game.rc;
# the terminal then stays as the game left it. Each game has a session of its own, and the earlier ones
# stay as they were left until the script ends.
start_game() {
  local dir=$1
  shift
  mkdir -p "$dir"
  rm -f "$gq_work/game.rc" "$gq_work/game.shell"
  gq_session=game$((++gq_games))
  # The shell that waits for the game notes its own process id, so that the game's can be found.
  "${gq_tmux[@]}" new-session -d -s "$gq_session" -x 120 -y 50 -c "$dir" \
    bash -c 'echo $$ >"$1.shell"; result=$1; shift; env "$@"; echo $? >"$result.new"; mv "$result.new" "$result.rc"
             exec sleep 600' \
    terminal "$gq_work/game" "$@" "$GQ_BIN"
}

# The terminal as it stands, with the lines that have scrolled off (a cleared screen scrolls into them),
# without blanks at the ends of lines or blank lines at the end.
terminal_text() {
  "${gq_tmux[@]}" capture-pane -p -J -S -200 -t "$gq_session" | without_trailing_blanks
}

# Only what the screen shows now: what follows the last clear.
screen_text() {
  "${gq_tmux[@]}" capture-pane -p -J -t "$gq_session" | without_trailing_blanks
}

without_trailing_blanks() {
  sed 's/[[:space:]]*$//' | sed -e ':a' -e '/^\n*$/{$d;N;ba' -e '}'
}

last_terminal_line() {
  terminal_text | tail -n 1
}

prompt_is() {
  [ "$(last_terminal_line)" = "$1" ]
}

game_ended() {
  test -s "$gq_work/game.rc"
}

prompt_or_end() {
  prompt_is "$1" || game_ended
}

# wait_prompt TEXT: the terminal's last line must come to be the prompt, with nothing typed after it.
wait_prompt() {
  local prompt
  prompt=$(sed 's/[[:space:]]*$//' <<<"$1")
  if ! wait_for 20 prompt_or_end "$prompt"; then
    fail "the terminal does not show the prompt \"$1\"; it shows:
$(terminal_text | tail -n 25)"
  fi
  if ! prompt_is "$prompt"; then
    fail "the game ended with code $(cat "$gq_work/game.rc") instead of showing the prompt \"$1\"; the terminal shows:
$(terminal_text | tail -n 25)"
  fi
}

# type_line TEXT: types the text and Enter into the game's terminal.
type_line() {
  if [ -n "$1" ]; then
    "${gq_tmux[@]}" send-keys -t "$gq_session" -l "$1"
  fi
  "${gq_tmux[@]}" send-keys -t "$gq_session" Enter
}

# answer PROMPT TEXT: types the answer and Enter once the prompt shows.
answer() {
  wait_prompt "$1"
  type_line "$2"
}

# wait_game_end SECONDS: leaves the game's exit code in gq_exit_code.
wait_game_end() {
  wait_for "$1" game_ended ||
    fail "the game did not end within $1 s; the terminal shows:
$(terminal_text | tail -n 25)"
  gq_exit_code=$(cat "$gq_work/game.rc")
}

game_pid() {
  pgrep -P "$(cat "$gq_work/game.shell")"
}

window_shown() {
  xdotool search --onlyvisible --name '^Glimmerquake$' >/dev/null 2>&1
}

window_gone() {
  ! window_shown
}

# open_game_window: waits for the window and gives it the keyboard; its id is left in gq_window.
open_game_window() {
  wait_for 20 window_shown || fail "no window named Glimmerquake opened; the terminal shows:
$(terminal_text | tail -n 25)"
  # SDL may make the window again when it sets up its renderer: the one just seen can be gone.
  wait_for 10 focus_game_window || fail "cannot give the window the focus"
}

focus_game_window() {
  gq_window=$(xdotool search --onlyvisible --name '^Glimmerquake$' 2>/dev/null | head -n 1) || return 1
  [ -n "$gq_window" ] && timeout 5 xdotool windowfocus --sync "$gq_window" 2>/dev/null
}

# press KEY...: keys to the window, as the player types them.
press() {
  xdotool key "$@"
}

# expect_text WHAT X Y SIZE COLOUR TEXT: the window must come to show the text's glyph pixels in the
# palette colour (0 for a text that is erased), at the window's scale.
expect_text() {
  local what=$1
  shift
  "$gq_probe" wait 15000 "$@" >"$gq_work/probe.out" || fail "$what: $(cat "$gq_work/probe.out")"
}

# shows_text X Y SIZE COLOUR TEXT: true when the window shows it now.
shows_text() {
  "$gq_probe" text "$@" >/dev/null
}

# quit_without_a_win: q in the title menu, the window closes, Enter at the closing message, exit 0.
quit_without_a_win() {
  press q
  wait_for 20 window_gone || fail "the window stayed open after q"
  wait_prompt "$closing_prompt"
  type_line ""
  wait_game_end 20
  [ "$gq_exit_code" = 0 ] || fail "the game ended with $gq_exit_code, not 0"
}
