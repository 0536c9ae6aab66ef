#!/usr/bin/env bash
# The real program in a real window: answer 3 (640 x 480), the window and its title, the walk
# drawn, crisp and mirror-symmetric about the centre, letterboxing after a resize, Esc and the
# parting text; a smaller window on a smaller screen.
source "$(dirname "$0")/lib.sh"

start_xvfb

log "answer 3: a 1280x960 window titled Quorvane"
start_program 3
wait_window
size=$(xdotool getwindowgeometry "$W" | awk '/Geometry/ {print $2}')
[ "$size" = "1280x960" ] || fail "window is $size, want 1280x960"
title=$(xprop -id "$W" WM_NAME | sed 's/^[^"]*"\(.*\)"$/\1/')
[ "$title" = "Quorvane" ] || fail "title is '$title'"

log "the help window holds the picture until a key: 1 closes it and selects lines"
sleep 0.5
send_keys 1
sleep 1.5
# Back quote: draw nothing, so the picture holds still for the checks.
send_keys grave
wait_still walk || fail "the picture still changes after back quote (draw nothing)"
lit=$(lit_pixels "$WORK/walk.png")
echo "lit pixels of the window: $lit"
[ "$lit" -gt 40000 ] || fail "the walk is not drawn ($lit pixels lit)"

log "the picture is exactly mirror-symmetric about the centre (319, 239)"
# The window is exactly twice the picture, so every picture pixel is a 2x2 block.
expect_mirror_symmetric "$WORK/walk.png"

log "crisp: every picture pixel is a whole 2x2 block of the window"
expect_whole_blocks "$WORK/walk.png"

log "resized to 1200x600 the picture is 800x600 between black bars"
xdotool windowsize "$W" 1200 600
wait_window_size 1200x600 || true
wait_still wide || fail "the resized window does not hold still"
expect_letterbox wide 1200 600 800 600 200 0
# Its left and right edges reach the bars: the picture fills the 4:3 box.
convert "$WORK/wide-picture.png" -crop 4x600+0+0 +repage "$WORK/edge-left.png"
convert "$WORK/wide-picture.png" -crop 4x600+796+0 +repage "$WORK/edge-right.png"
[ "$(lit_pixels "$WORK/edge-left.png")" -gt 0 ] || fail "picture does not reach the left bar"
[ "$(lit_pixels "$WORK/edge-right.png")" -gt 0 ] || fail "picture does not reach the right bar"

log "Esc ends the program: status 0 and the parting text"
send_keys Escape
wait_program
expect_status "Esc" 0
expect_parting_text "Esc"
if xdotool search --name '^Quorvane$' >/dev/null 2>&1; then fail "window still there"; fi

log "on an 800x600 screen the window is 800x600"
stop_xvfb
start_xvfb 800x600
start_program 3
wait_window
size=$(xdotool getwindowgeometry "$W" | awk '/Geometry/ {print $2}')
[ "$size" = "800x600" ] || fail "window on an 800x600 screen is $size"
send_keys Escape
wait_program
expect_status "Esc on the small screen" 0

finish
