#!/usr/bin/env bash
# The command-line options in a real window: --mode asks nothing, --seed with --keys gives the
# same picture every time (and another seed another), a frozen walk sent piece by piece is the
# picture sent whole at sizes that are no whole multiple, --window sets the first size, and PrtSc
# saves the picture shown as a PNG of its own pixels, telling where in the title, without the
# program noticing; a folder that cannot be written is reported and the run goes on.
source "$(dirname "$0")/lib.sh"

skip_unless_tools identify convert compare xprop python3
start_xvfb

# Starts the program with these options and nothing on standard input.
start_with() {
  "$BIN" "$@" </dev/null >"$WORK/out" 2>"$WORK/err" &
  PROG_PID=$!
}

# The window's title, as the window manager would read it.
title() {
  xprop -id "$W" _NET_WM_NAME | sed -n 's/^_NET_WM_NAME(UTF8_STRING) = "\(.*\)"$/\1/p'
}

# Ends the run with Esc: status 0, the parting text and nothing before it (no menu).
end_run() {
  local what=$1
  send_keys Escape
  wait_program
  expect_status "$what" 0
  expect_parting_text "$what"
  head -n 1 "$WORK/out" | grep -q "^Seriously though" ||
    fail "$what: something came before the parting text: $(head -n 3 "$WORK/out")"
}

# Runs --mode 3 with a seed and the keys "1 " (lines, then freeze) and leaves the frozen
# picture in $WORK/NAME.png.
seeded_picture() {
  local name=$1 seed=$2
  start_with --mode 3 --seed "$seed" --keys "1 "
  wait_window
  wait_still "$name" || fail "seed $seed: the picture does not freeze"
  [ "$(lit_pixels "$WORK/$name.png")" -gt 100 ] || fail "seed $seed: nothing was drawn"
  end_run "seed $seed"
}

# Waits up to 5 s until $XDG_PICTURES_DIR holds at least N saved pictures.
wait_saved() {
  local n=$1
  for _ in $(seq 50); do
    [ "$(find "$XDG_PICTURES_DIR" -name 'quorvane-*.png' | wc -l)" -ge "$n" ] && return 0
    sleep 0.1
  done
  return 1
}

log "--mode 3 --seed 7 --keys '1 ': no question, a frozen picture, the same twice"
seeded_picture seed7 7
grep -q "What type of display" "$WORK/out" && fail "--mode 3 asked the question"
seeded_picture seed7-again 7
[ "$(differing_pixels "$WORK/seed7.png" "$WORK/seed7-again.png")" = 0 ] ||
  fail "the same seed and keys gave different pictures"
seeded_picture seed8 8
[ "$(differing_pixels "$WORK/seed7.png" "$WORK/seed8.png")" != 0 ] ||
  fail "another seed gave the same picture"

# What the window shows after a walk's many presents of changed rectangles is what one present
# of the whole picture shows: a resize away and back has the window drawn whole again.
for size in 1026x770 963x723; do
  log "--window $size: the frozen walk, sent piece by piece, is the picture sent whole"
  start_with --mode 3 --seed 7 --keys "3 " --window "$size"
  wait_window
  wait_still pieces || fail "$size: the picture does not freeze"
  xdotool windowsize "$W" 900 700
  sleep 0.5
  xdotool windowsize "$W" "${size%x*}" "${size#*x}"
  wait_still whole || fail "$size: the picture does not hold still after the resize"
  [ "$(image_size "$WORK/whole.png")" = "$size" ] || fail "$size: the window is $(image_size "$WORK/whole.png")"
  [ "$(lit_pixels "$WORK/pieces.png")" -gt 1000 ] || fail "$size: nothing was drawn"
  [ "$(differing_pixels "$WORK/pieces.png" "$WORK/whole.png")" = 0 ] ||
    fail "$size: the picture sent in pieces differs from the picture sent whole"
  end_run "$size"
done

log "PrtSc: a 640x480 PNG of the picture shown, the title says where, the program notices nothing"
export XDG_PICTURES_DIR="$WORK/pictures"
mkdir -p "$XDG_PICTURES_DIR"
start_with --mode vga480 --seed 7 --keys "1 "
wait_window
wait_still before || fail "PrtSc: the picture does not freeze"
send_keys Print
wait_saved 1 || true
shots=("$XDG_PICTURES_DIR"/quorvane-*.png)
if [ ! -f "${shots[0]}" ]; then
  fail "PrtSc saved no quorvane-YYYYMMDD-HHMMSS.png: $(ls "$XDG_PICTURES_DIR")"
else
  first=${shots[0]}
  [[ "$(basename "$first")" =~ ^quorvane-[0-9]{8}-[0-9]{6}\.png$ ]] ||
    fail "PrtSc: the file is named $(basename "$first")"
  [ "$(image_size "$first")" = 640x480 ] || fail "PrtSc: the PNG is $(image_size "$first")"
  # The window shows each pixel as 2 x 2 at 1280 x 960.
  convert "$first" -filter point -resize 200% "$WORK/saved-x2.png"
  [ "$(differing_pixels "$WORK/saved-x2.png" "$WORK/before.png")" = 0 ] ||
    fail "PrtSc: the PNG's pixels are not the picture shown"
  title | grep -qF "$first" || fail "PrtSc: the title does not say where: '$(title)'"
  # A keystroke would have ended the freeze.
  wait_still after || fail "PrtSc: the picture moves after it"
  [ "$(differing_pixels "$WORK/before.png" "$WORK/after.png")" = 0 ] ||
    fail "PrtSc reached the program: the picture changed"
  send_keys Print Print
  wait_saved 3 || true
  [ "$(find "$XDG_PICTURES_DIR" -name 'quorvane-*.png' | wc -l)" = 3 ] ||
    fail "three PrtSc in a second did not give three files: $(ls "$XDG_PICTURES_DIR")"

  for _ in $(seq 60); do
    [ "$(title)" = Quorvane ] && break
    sleep 0.1
  done
  [ "$(title)" = Quorvane ] || fail "PrtSc: the title still says '$(title)' after 6 s"
fi
[ ! -s "$WORK/err" ] || fail "PrtSc wrote to stderr: $(cat "$WORK/err")"
end_run "PrtSc"

log "PrtSc into a folder that cannot be written: a message, the title says so, the run goes on"
export XDG_PICTURES_DIR="$WORK/no/such/folder"
start_with --mode 3 --keys "1"
wait_window
sleep 0.5
send_keys Print
for _ in $(seq 50); do
  [ -s "$WORK/err" ] && break
  sleep 0.1
done
if [ "$(wc -l <"$WORK/err")" != 1 ] ||
  ! grep -q "^quorvane: cannot save the picture in $WORK/no/such/folder: " "$WORK/err"; then
  fail "the unwritable folder is not reported: '$(cat "$WORK/err")'"
fi
title | grep -q "picture not saved" || fail "the title does not say it failed: '$(title)'"
program_running || fail "the program ended after a failed save"
end_run "failed save"

log "--mode vga350: a 640x350 PNG whose pHYs gives the pixels' 4:3 shape"
export XDG_PICTURES_DIR="$WORK/pictures350"
mkdir -p "$XDG_PICTURES_DIR"
start_with --mode vga350 --seed 3 --keys "1 "
wait_window
wait_still still350 || true
send_keys Print
wait_saved 1 || true
shots=("$XDG_PICTURES_DIR"/quorvane-*.png)
[ "$(image_size "${shots[0]}")" = 640x350 ] || fail "vga350: the PNG is $(image_size "${shots[0]}")"
[ "$(identify -format '%x %y' "${shots[0]}")" = "48 35" ] ||
  fail "vga350: the pHYs is $(identify -format '%x %y' "${shots[0]}")"
end_run "vga350"

log "--window 800x600 --mode ega: the first size, no question"
start_with --window 800x600 --mode ega
wait_window
wait_window_size 800x600 || fail "--window 800x600 made $(xdotool getwindowgeometry "$W")"
end_run "--window"

# Starts a run as from a desktop that ends on an error, with standard input as a desktop gives
# it: /dev/null, or a socket (as some desktops start programs; its other end is closed, as a
# desktop may leave it); checks that the error is shown in a message box, closed by Enter, and
# the run ends with status 1.
expect_error_box() {
  local what=$1 stdin=${2:-/dev/null}
  # No video driver by that name: graphics cannot start, but the box needs none of SDL's video.
  if [ "$stdin" = socket ]; then
    SDL_VIDEODRIVER=none-such python3 -c '
import os, socket, sys
ours, theirs = socket.socketpair()
os.dup2(ours.fileno(), 0)
os.execv(sys.argv[1], sys.argv[1:])' "$BIN" --mode 3 >"$WORK/out" 2>"$WORK/err" &
  else
    SDL_VIDEODRIVER=none-such "$BIN" --mode 3 </dev/null >"$WORK/out" 2>"$WORK/err" &
  fi
  PROG_PID=$!
  box=""
  for _ in $(seq 100); do
    box=$(xwininfo -root -tree | awk '/"Quorvane"/ {print $1; exit}')
    [ -n "$box" ] && break
    sleep 0.05
  done
  if [ -z "$box" ]; then
    fail "$what: no message box appeared"
  else
    import -window "$box" "$WORK/box.png"
    [ "$(lit_pixels "$WORK/box.png")" -gt 1000 ] || fail "$what: the message box shows nothing"
    W=$box
    send_keys Return
  fi
  wait_program 5
  expect_status "$what" 1
  grep -q "Graphics System Error" "$WORK/out" || fail "$what: the error is not on standard output too"
  ! grep -v -e "^So sorry...$" -e "^Graphics System Error: " "$WORK/err" ||
    fail "$what: more than the error reached standard error"
}

for stdin in /dev/null socket; do
  log "an error that ends a run started as from a desktop (standard input $stdin): also in a" \
    "message box; status 1 once closed"
  expect_error_box "the error in a box, standard input $stdin" "$stdin"
done

log "the same with standard input from a file, as a script runs it: no box, the run just ends"
STATUS=0
echo 3 >"$WORK/answer"
SDL_VIDEODRIVER=none-such timeout 10 "$BIN" <"$WORK/answer" >"$WORK/out" 2>"$WORK/err" || STATUS=$?
expect_status "the error with standard input from a file" 1

log "the same with standard error on a terminal: no box, the run just ends"
if command -v script >/dev/null; then
  STATUS=0
  SDL_VIDEODRIVER=none-such timeout 10 script -qec "'$BIN' --mode 3 </dev/null" /dev/null \
    >"$WORK/out" 2>&1 || STATUS=$?
  expect_status "the error on a terminal" 1
fi

log "an X server without core fonts: the error still in a box"
stop_xvfb
start_xvfb 1280x1024 24 -fp built-ins
expect_error_box "the error in a box without core fonts"

finish
