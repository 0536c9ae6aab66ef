#!/usr/bin/env bash
# Keys through the real window: the help window at start, back quote, an Alt key that must not
# also type its character, a function key, and Esc from within the help window; then a key held
# down far past the type-ahead queue's 15 keys, and the Esc typed after it.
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

finish
