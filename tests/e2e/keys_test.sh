#!/usr/bin/env bash
# Keys through the real window: the help window at start, back quote, an Alt key that must not
# also type its character, a function key, and Esc from within the help window; then a key held
# down far past the type-ahead queue's 15 keys, and the Esc typed after it; and --keys far
# longer than the queue, every key taken in order.
source "$(dirname "$0")/lib.sh"

start_xvfb
start_program 3
wait_window

log "at start the help window stands in the middle of a black screen"
expect_help_window

log "1 closes it and draws lines; back quote stops the drawing"
send_keys 1
sleep 1
send_keys grave
wait_still drawn || fail "the walk goes on after back quote (draw nothing)"
lit=$(lit_pixels "$WORK/drawn.png")
[ "$lit" -gt 40000 ] || fail "the walk is not drawn ($lit pixels lit)"

log "Alt+3 is the extended key 0, 122: the 122 acts as Z and clears the screen"
# Were the "3" that X types with it delivered too, the walk would draw arcs on the cleared page.
send_keys alt+3
convert -size 1280x960 xc:black "$WORK/black.png"
wait_shows cleared black || true
lit=$(lit_pixels "$WORK/cleared.png")
[ "$lit" -eq 0 ] || fail "after Alt+3 the screen is not clear ($lit pixels lit)"

log "F5 is the extended key 0, 63: the 63 acts as ? and shows the help window again"
send_keys F5
wait_shows help-again help || fail "F5 did not bring back the help window as it was at start"

log "Esc closes the help window and, as the next command, ends the program"
send_keys Escape
wait_program
expect_status "Esc at the help window" 0
expect_parting_text "Esc at the help window"

log "J held for 10 s fills the queue with wipes; the Esc after it ends the run once they are done"
start_program 3 SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$WORK/held.raw"
wait_window
send_keys 1
xdotool keydown j
sleep 10
xdotool keyup j
send_keys Escape
# Up to 15 wipes of about 1.5 s each are still to run.
wait_program 60
expect_status "Esc after J held" 0
expect_parting_text "Esc after J held"

# The keystrokes dropped meanwhile warned with a short tone, at most one a second: bursts of
# sound at 48 kHz, told apart by a tenth of a second or more of silence.
read -r sounding changes bursts < <(od -An -v -td2 -w2 "$WORK/held.raw" | awk '
  $1 != 0 { if (n == 0 || i - at > 4800) b++; at = i; n++
            s = ($1 > 0) ? 1 : -1; if (last != 0 && s != last) c++; last = s }
  { i++ }
  END { print n + 0, c + 0, b + 0 }')
echo "warnings: $bursts, $sounding samples sounding, $changes sign changes"
if [ "$sounding" -eq 0 ]; then
  fail "no warning for the keys dropped from the full queue"
else
  hz=$(awk -v n="$sounding" -v c="$changes" 'BEGIN { printf "%d", c / 2 / (n / 48000) + 0.5 }')
  { [ "$hz" -ge 1150 ] && [ "$hz" -le 1250 ]; } || fail "the warning is $hz Hz, want 1200"
  # The queue is full about a second into the hold: some nine seconds of drops, one warning
  # each second, where a warning per repeated key would be some 250.
  { [ "$bursts" -ge 5 ] && [ "$bursts" -le 11 ]; } || fail "$bursts warnings, want one a second"
fi

# Starts the program with --keys KEYS and a fixed seed, KEYS ending in ?, and leaves in
# $WORK/NAME.png the picture it comes to once every key is taken: the help window over a
# scatter. (The help window shown at start stands on a black screen.) Waits up to 10 s.
picture_after_keys() {
  local name=$1 keys=$2
  "$BIN" --mode 3 --seed 7 --keys "$keys" </dev/null >"$WORK/out" 2>"$WORK/err" &
  PROG_PID=$!
  wait_window
  for _ in $(seq 50); do
    screenshot "$name"
    convert "$WORK/$name.png" -crop 240x240+520+360 +repage "$WORK/$name-middle.png"
    convert "$WORK/$name.png" -crop 300x960+0+0 +repage "$WORK/$name-left.png"
    [ "$(lit_pixels "$WORK/$name-middle.png")" -gt 20000 ] &&
      [ "$(lit_pixels "$WORK/$name-left.png")" -gt 3000 ] && break
    sleep 0.2
  done
  wait_still "$name" || fail "$name: the picture does not hold still"
  convert "$WORK/$name.png" -crop 300x960+0+0 +repage "$WORK/$name-left.png"
  [ "$(lit_pixels "$WORK/$name-left.png")" -gt 3000 ] || fail "$name: no scatter in the end"
  send_keys Escape
  wait_program
  expect_status "$name" 0
}

log "--keys far past the queue's 15: every key arrives, in order"
# Back quote stops the walk, so that nothing but T's scatters is drawn and no random number is
# drawn between keys. A scatter takes its numbers from the generator as it is, which the one
# before it seeded from the clock as it ended: so both scatters are the same however many keys
# come between them. X draws on the other page and shows it: the first scatter is on page 0,
# and after an odd number of X the second is on page 1, the page shown after an even number
# more. One X lost or given twice before the second T, and it is drawn over the first; after
# it, and the first is shown; the keys out of order, and the walk draws. The help window, last,
# says when every key has been taken.
picture_after_keys second '`TXT?'
picture_after_keys long "\`T$(printf 'X%.0s' $(seq 31))T$(printf 'X%.0s' $(seq 1000))?"
[ "$(differing_pixels "$WORK/second.png" "$WORK/long.png")" = 0 ] ||
  fail "1035 keys: not the second scatter of back quote, T, X, T"

finish
