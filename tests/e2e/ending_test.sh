#!/usr/bin/env bash
# The ways the program ends: with no display it reports its graphics error with status 1;
# closing its window, SIGTERM and SIGINT all leave through its own ending, with the parting
# text and status 0.
source "$(dirname "$0")/lib.sh"

log "no display, answer 3: the graphics error and status 1"
start_program 3 -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER
wait_program
expect_status "no display" 1
# "So sorry...\nGraphics System Error: %s\n\r"
if ! grep -q '^What type of display? So sorry\.\.\.$' "$WORK/out" ||
  ! grep -q '^Graphics System Error: No graphics display could be found' "$WORK/out"; then
  fail "no display: no graphics error message"
  cat "$WORK/out" >&2
fi
[ "$(tail -c 2 "$WORK/out" | od -An -tx1 | tr -d ' ')" = "0a0d" ] ||
  fail "no display: the message does not end in \\n\\r"
if grep -q "Seriously though" "$WORK/out"; then fail "no display: parting text printed"; fi

log "no display, a word: auto-detection, then the graphics error and status 1"
start_program hello -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER
wait_program
expect_status "no display, auto-detection" 1
grep -q 'Auto-detection\.\.\.\.$' "$WORK/out" || fail "no auto-detection notice"
grep -q '^Graphics System Error: No graphics display could be found' "$WORK/out" ||
  fail "no display, auto-detection: no graphics error message"

start_xvfb

# Starts the program with answer 3, waits for its window and lets the walk begin.
start_walk() {
  start_program 3 "$@"
  wait_window
  sleep 0.3
  send_keys 1
  sleep 0.5
}

log "closing the window (WM_DELETE_WINDOW): parting text, status 0"
cc -o "$WORK/wm_delete" "$E2E_DIR/wm_delete.c" -lX11
start_walk
"$WORK/wm_delete" "$W"
wait_program
expect_status "window closed" 0
expect_parting_text "window closed"

log "SIGTERM: parting text, status 0"
start_walk
kill -TERM "$PROG_PID"
wait_program
expect_status "SIGTERM" 0
expect_parting_text "SIGTERM"

log "SIGINT: parting text, status 0"
# A shell starts background jobs with SIGINT ignored, and the program keeps an ignored signal
# ignored; give it the default disposition as a terminal's foreground job would have.
start_walk --default-signal=INT
kill -INT "$PROG_PID"
wait_program
expect_status "SIGINT" 0
expect_parting_text "SIGINT"

log "SIGTERM while the help window waits for its key"
start_program 3
wait_window
sleep 0.3
kill -TERM "$PROG_PID"
wait_program
expect_status "SIGTERM at the help window" 0
expect_parting_text "SIGTERM at the help window"

finish
