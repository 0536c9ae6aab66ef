#!/usr/bin/env bash
# Keys through the real window: the help window at start, back quote, an Alt key that must not
# also type its character, a function key, and Esc from within the help window.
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

finish
