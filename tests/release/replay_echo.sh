#!/usr/bin/env bash
# A replay's typed lines echoed on the terminal while it is watched (the real binary under Xvfb, at full
# speed): a name line of C1 controls and stray bytes, which an 8-bit terminal would take for a title
# change and a screen clear, shows as plain text in a plain locale and in a UTF-8 one.
source "$(dirname "$0")/support.bash"
export TERM=dumb

sed 's/^line "Ann"$/line "\\x9d0;PWNED\\x9c\\x9b2J"/' "$GQ_SOURCE_DIR/docs/landing.replay" >"$scratch/hostile.replay"
grep -qF 'PWNED' "$scratch/hostile.replay" || fail "the hostile name line was not put into the replay"

# controls_in FILE: the control bytes of the file other than the line end, C1 controls written as UTF-8,
# and (for a plain locale) any byte beyond ASCII; nothing when the terminal shows it all as text.
controls_in() {
  LC_ALL=C tr -d '\n\040-\176' <"$1" | od -An -tx1
  LC_ALL=C grep -aoP '\xC2[\x80-\x9F]' "$1" | od -An -tx1
}

start_display
for locale in C C.UTF-8; do
  code=0
  (cd "$scratch" && LC_ALL=$locale timeout 120 "$GQ_BIN" --replay "$scratch/hostile.replay" --speed 0 </dev/null \
    >"$scratch/shown" 2>"$scratch/err") || code=$?
  [ "$code" -eq 0 ] || fail "watching under LC_ALL=$locale exits with $code: $(cat "$scratch/err")"
  grep -qF 'Please type in your name: ?0;PWNED??2J' "$scratch/shown" ||
    fail "under LC_ALL=$locale the name line shows as: $(grep -a 'your name' "$scratch/shown" | cat -v)"
  [ -z "$(controls_in "$scratch/shown")" ] ||
    fail "under LC_ALL=$locale the terminal gets control bytes:$(controls_in "$scratch/shown")"
done
finish
