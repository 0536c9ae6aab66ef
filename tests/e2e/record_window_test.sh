#!/usr/bin/env bash
# The window's record key, Ctrl+Shift+R, in a real window under Xvfb: it starts recording the
# live run into the videos folder ($XDG_VIDEOS_DIR) as quorvane-YYYYMMDD-HHMMSS.mp4 and stops
# it; the title says that it records, then where it saved; the program notices nothing (a
# frozen picture stays frozen); the file plays and shows the picture; two recordings in one
# second get two names; Esc while recording keeps the file; a folder with an odd name is shown
# escaped; a folder that cannot be written is told and the run goes on.
#
#   bash record_window_test.sh PATH-TO-QUORVANE
source "$(dirname "$0")/lib.sh"
skip_unless_tools ffprobe ffmpeg xprop convert compare
start_xvfb

start_with() {
  "$BIN" "$@" </dev/null >"$WORK/out" 2>"$WORK/err" &
  PROG_PID=$!
}

title() {
  xprop -id "$W" _NET_WM_NAME | sed -n 's/^_NET_WM_NAME(UTF8_STRING) = "\(.*\)"$/\1/p'
}

# The bytes of the window's title as the window manager reads them, in hex, one a line.
title_bytes() {
  # shellcheck disable=SC2016  # xprop's own $0
  xprop -id "$W" -f _NET_WM_NAME 8x ' = $0+\n' _NET_WM_NAME | sed -n 's/^_NET_WM_NAME.* = //p' |
    tr ',' '\n' | tr -d ' '
}

# Waits up to 10 s for the title to match the pattern.
wait_title() {
  for _ in $(seq 100); do
    title | grep -Eq -- "$1" && return 0
    sleep 0.1
  done
  return 1
}

videos() {
  find "$XDG_VIDEOS_DIR" -mindepth 1 -maxdepth 1 -printf '%f\n' | sort
}

export XDG_VIDEOS_DIR="$WORK/videos"
mkdir -p "$XDG_VIDEOS_DIR"

log "Ctrl+Shift+R records the frozen picture; the program notices nothing; the title tells"
start_with --mode vga480 --seed 7 --keys "1 "
wait_window
wait_still before || fail "the picture does not freeze"
send_keys ctrl+shift+r
wait_title "^Quorvane - recording to $XDG_VIDEOS_DIR/quorvane-[0-9]{8}-[0-9]{6}\.mp4" ||
  fail "the title does not say that it records: '$(title)'"
sleep 2
send_keys ctrl+shift+r
wait_title "^Quorvane - recording saved as $XDG_VIDEOS_DIR/quorvane-[0-9]{8}-[0-9]{6}\.mp4$" ||
  fail "the title does not say where it saved: '$(title)'"
wait_still after || fail "the picture moves after the record key"
[ "$(differing_pixels "$WORK/before.png" "$WORK/after.png")" = 0 ] ||
  fail "the record key reached the program: the picture changed"
mapfile -t files < <(videos)
if [ "${#files[@]}" != 1 ] || ! [[ "${files[0]}" =~ ^quorvane-[0-9]{8}-[0-9]{6}\.mp4$ ]]; then
  fail "the videos folder holds: ${files[*]}"
else
  file="$XDG_VIDEOS_DIR/${files[0]}"
  n=$(ffprobe -v error -count_frames -select_streams v -show_entries stream=nb_read_frames \
    -of csv=p=0 "$file")
  if ! { [ "$n" -ge 100 ] && [ "$n" -le 200 ]; }; then fail "2 s of recording hold $n frames"; fi
  ffmpeg -v error -sseof -0.5 -i "$file" -frames:v 1 -update 1 "$WORK/recorded.png"
  # The window shows each pixel as 2 x 2; compared in grey, as yuv420p keeps brightness
  # pixel by pixel and colour only in 2 x 2 blocks.
  convert "$WORK/before.png" -filter point -resize 50% -colorspace Gray "$WORK/before-grey.png"
  convert "$WORK/recorded.png" -colorspace Gray "$WORK/recorded-grey.png"
  psnr=$(compare -metric PSNR "$WORK/before-grey.png" "$WORK/recorded-grey.png" null: 2>&1 ||
    true)
  awk -v p="$psnr" 'BEGIN { exit !(p == "inf" || p + 0 >= 35) }' ||
    fail "the recording's picture is not the window's (PSNR $psnr)"
fi

log "two recordings in one second get two names"
send_keys ctrl+shift+r ctrl+shift+r ctrl+shift+r ctrl+shift+r
wait_title "saved as" || true
for _ in $(seq 50); do
  [ "$(videos | wc -l)" -ge 3 ] && break
  sleep 0.1
done
[ "$(videos | wc -l)" = 3 ] || fail "four presses in a second did not give two more files: $(videos)"

log "Esc while recording: the file is kept and standard error says where"
send_keys ctrl+shift+r
wait_title "recording to" || fail "the title does not say that it records: '$(title)'"
sleep 0.5
send_keys Escape
wait_program
expect_status "Esc while recording" 0
[ "$(videos | wc -l)" = 4 ] || fail "Esc while recording lost the file: $(videos)"
grep -q "^quorvane: recording saved as $XDG_VIDEOS_DIR/quorvane-" "$WORK/err" ||
  fail "standard error does not say where: $(cat "$WORK/err")"
find "$XDG_VIDEOS_DIR" -name '.*' | grep -q . && fail "a hidden part was left: $(ls -a "$XDG_VIDEOS_DIR")"

log "a videos folder named with ESC, BEL and a byte that is no UTF-8: shown escaped"
odd="$WORK/odd"$'\e]0;owned\a\xff'
mkdir -p "$odd"
export XDG_VIDEOS_DIR="$odd"
start_with --mode 3 --seed 7 --keys "1 "
wait_window
send_keys ctrl+shift+r
# xprop shows a backslash of the title as two.
wait_title 'recording to .*odd\\\\x1b\]0;owned\\\\x07\\\\xff/quorvane-' ||
  fail "odd folder: the title does not show the folder escaped: '$(title)'"
bad=""
for byte in $(title_bytes); do
  if ((byte < 32 || byte > 126)); then bad+=" $byte"; fi
done
[ -z "$bad" ] || fail "odd folder: the title holds bytes outside printable ASCII: $bad"
send_keys Escape
wait_program
expect_status "odd folder" 0
grep -qF 'recording saved as '"$WORK"'/odd\x1b]0;owned\x07\xff/quorvane-' "$WORK/err" ||
  fail "odd folder: standard error does not show the folder escaped: $(cat -v "$WORK/err")"
[ "$(videos | wc -l)" = 1 ] || fail "odd folder: no recording saved in it: $(videos)"

log "a videos folder that cannot be written: told, and the run goes on"
export XDG_VIDEOS_DIR="$WORK/no/such/folder"
start_with --mode 3 --keys "1"
wait_window
send_keys ctrl+shift+r
wait_title "cannot record" || fail "the title does not say it cannot record: '$(title)'"
grep -q "^quorvane: cannot record: cannot write in the folder of" "$WORK/err" ||
  fail "standard error does not say why: $(cat "$WORK/err")"
program_running || fail "the run ended"
send_keys Escape
wait_program
expect_status "after a folder that cannot be written" 0

finish
