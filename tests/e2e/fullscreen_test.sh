#!/usr/bin/env bash
# F11 and Alt+Enter toggle full screen; --fullscreen starts in it. Only a window manager can make a window full screen, so
# this test runs a small one (JWM) on its display.
source "$(dirname "$0")/lib.sh"

skip_unless_tools jwm xprop
start_xvfb
# An empty configuration: no panel, no programs started with it.
echo '<?xml version="1.0"?><JWM></JWM>' >"$WORK/jwmrc"
jwm -f "$WORK/jwmrc" >"$WORK/jwm.log" 2>&1 &
HELPER_PIDS+=($!)
for _ in $(seq 100); do
  xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
  sleep 0.05
done
xprop -root _NET_SUPPORTING_WM_CHECK | grep -q 'window id' || fail "the window manager did not start"

# Whether the window manager has the window full screen.
full_screen() {
  xprop -id "$W" _NET_WM_STATE 2>/dev/null | grep -q _NET_WM_STATE_FULLSCREEN
}

# Waits up to 3 s for the window to be full screen (yes) or not (no).
wait_full_screen() {
  local want=$1
  for _ in $(seq 60); do
    if full_screen; then [ "$want" = yes ] && return 0; else [ "$want" = no ] && return 0; fi
    sleep 0.05
  done
  return 1
}

start_program 3
wait_window
sleep 0.5
send_keys 1
sleep 1
send_keys grave
wait_full_screen no || fail "the window starts full screen"

log "F11: full screen, the 4:3 picture between black bars above and below"
send_keys F11
wait_full_screen yes || fail "F11 did not make the window full screen"
wait_window_size 1280x1024 || true
wait_still full || fail "the full-screen picture does not hold still"
# 1280 x 960 of picture on the 1280 x 1024 screen: bars of 32 rows.
expect_letterbox full 1280 1024 1280 960 0 32

log "Alt+Enter: back to the window"
send_keys alt+Return
wait_full_screen no || fail "Alt+Enter did not leave full screen"

log "Alt+Enter again: full screen; F11: the window"
send_keys alt+Return
wait_full_screen yes || fail "Alt+Enter did not make the window full screen"
send_keys F11
wait_full_screen no || fail "F11 did not leave full screen"

send_keys Escape
wait_program
expect_status "Esc" 0
expect_parting_text "Esc"

log "--fullscreen: the run starts full screen, filling the screen"
"$BIN" --mode 3 --fullscreen </dev/null >"$WORK/out" 2>"$WORK/err" &
PROG_PID=$!
wait_window
wait_full_screen yes || fail "--fullscreen did not start full screen"
wait_window_size 1280x1024 || fail "--fullscreen: the window is $(xdotool getwindowgeometry "$W")"
send_keys F11
wait_full_screen no || fail "F11 did not leave the full screen --fullscreen started in"
send_keys Escape
wait_program
expect_status "--fullscreen" 0

finish
