#!/usr/bin/env bash
# The window draws what the headless backend draws for the same options, whatever the machine's
# timing: keys given at start beyond what the queue takes while the program only waits, and
# keys given for moments (--at). The pictures are taken with F12, which saves the picture as
# PrtSc does where the desktop takes PrtSc for itself, and with Shift+F12, which saves it at 4:3
# in square pixels; neither reaches the program.
#
#   bash same_pictures_test.sh PATH-TO-QUORVANE PATH-TO-HEADLESS_PICTURE
source "$(dirname "$0")/lib.sh"
HEADLESS=${2:?usage: same_pictures_test.sh PATH-TO-QUORVANE PATH-TO-HEADLESS_PICTURE}
skip_unless_tools compare identify
start_xvfb
export XDG_PICTURES_DIR="$WORK/pictures"
mkdir -p "$XDG_PICTURES_DIR"

start_with() {
  "$BIN" "$@" </dev/null >"$WORK/out" 2>"$WORK/err" &
  PROG_PID=$!
}

# The newest saved picture after N of them are there, into $WORK/NAME.png.
take_saved() {
  local n=$1 name=$2
  for _ in $(seq 50); do
    [ "$(find "$XDG_PICTURES_DIR" -name 'quorvane-*.png' | wc -l)" -ge "$n" ] && break
    sleep 0.1
  done
  local newest
  newest=$(find "$XDG_PICTURES_DIR" -name 'quorvane-*.png' -printf '%T@ %p\n' | sort -n |
    tail -n 1 | cut -d' ' -f2-)
  [ -n "$newest" ] || return 1
  mv "$newest" "$WORK/$name.png"
}

# Expects the saved picture $WORK/NAME.png to be the headless picture FILE, pixel for pixel.
expect_same() {
  local name=$1 want=$2 what=$3
  [ "$(image_size "$WORK/$name.png")" = "$(image_size "$want")" ] ||
    fail "$what: the window's picture is $(image_size "$WORK/$name.png"), the headless one $(image_size "$want")"
  local differ
  differ=$(differing_pixels "$WORK/$name.png" "$want")
  [ "$differ" = 0 ] || fail "$what: $differ pixels differ from the headless picture"
}

# Runs the options in the window until the picture holds still, saves it with F12 and with
# Shift+F12, and compares both with the headless backend's at SECONDS.
compare_run() {
  local what=$1 seconds=$2
  shift 2
  log "$what"
  "$HEADLESS" "$seconds" "$WORK/headless.png" "$WORK/headless-4x3.png" "$@" ||
    fail "$what: the headless run failed"
  start_with "$@"
  wait_window
  # Past the moments when the picture holds still for a while before its end (nothing drawn
  # while the keys go in, the picture frozen before the last keys' moment).
  sleep "$WAIT_FIRST"
  wait_still frozen || fail "$what: the picture does not hold still"
  rm -f "$XDG_PICTURES_DIR"/*
  send_keys F12
  take_saved 1 f12 || fail "$what: F12 saved nothing"
  expect_same f12 "$WORK/headless.png" "$what, F12"
  send_keys shift+F12
  take_saved 1 shaped || fail "$what: Shift+F12 saved nothing"
  expect_same shaped "$WORK/headless-4x3.png" "$what, Shift+F12"
  wait_still after || fail "$what: the picture moves after F12"
  [ "$(differing_pixels "$WORK/frozen.png" "$WORK/after.png")" = 0 ] ||
    fail "$what: F12 or Shift+F12 reached the program: the picture changed"
  send_keys Escape
  wait_program
  expect_status "$what" 0
  [ ! -s "$WORK/err" ] || fail "$what: wrote to stderr: $(cat "$WORK/err")"
}

# More keys than the queue takes while draw mode ` only waits: typed as the queue empties.
keys="\`$(printf '=%.0s' $(seq 300))1T$(printf '=%.0s' $(seq 30)) "
WAIT_FIRST=2 compare_run "334 keys at start, 640x350" 3 --mode 2 --seed 7 --keys "$keys"

# Keys given for moments, into a frozen picture.
WAIT_FIRST=4 compare_run "keys at moments, 640x480" 6 --mode 3 --seed 7 --keys "1 " \
  --at 2:3 --at "3.5: "

finish
