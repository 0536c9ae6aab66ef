#!/usr/bin/env bash
# PrtSc without hazards in a real window: a folder with an odd name (ESC, BEL, a byte that is no
# UTF-8) is shown escaped in the title, as on standard error, and cut; presses a few
# milliseconds apart each save a picture; a slow xdg-user-dir never holds up the window, and a
# picture asked for just before Esc is still saved; a full disk is told by its cause.
source "$(dirname "$0")/lib.sh"

skip_unless_tools xprop
start_xvfb

# The bytes of the window's title as the window manager reads them, in hex, one a line.
title_bytes() {
  # shellcheck disable=SC2016  # xprop's own $0
  xprop -id "$W" -f _NET_WM_NAME 8x ' = $0+\n' _NET_WM_NAME | sed -n 's/^_NET_WM_NAME.* = //p' |
    tr ',' '\n' | tr -d ' '
}

# The title as text (valid only once title_bytes says it is printable ASCII).
title() {
  xprop -id "$W" _NET_WM_NAME | sed -n 's/^_NET_WM_NAME(UTF8_STRING) = "\(.*\)"$/\1/p'
}

# Waits up to 5 s until the title is no longer plain "Quorvane".
wait_notice() {
  for _ in $(seq 50); do
    [ "$(title)" != Quorvane ] && return 0
    sleep 0.1
  done
  return 1
}

# How many saved pictures a folder holds.
pictures_in() {
  find "$1" -maxdepth 1 -name 'quorvane-*.png' | wc -l
}

log "a folder named with ESC, BEL and a byte that is no UTF-8: the title shows it escaped"
odd="$WORK/odd"$'\e]0;owned\a\xff'
mkdir -p "$odd"
start_with_env XDG_PICTURES_DIR="$odd" -- --mode 3 --seed 7 --keys "1 "
wait_window
send_keys Print
wait_notice || fail "odd folder: the title never told of the picture"
bad=""
for byte in $(title_bytes); do
  if ((byte < 32 || byte > 126)); then bad+=" $byte"; fi
done
[ -z "$bad" ] || fail "odd folder: the title holds bytes outside printable ASCII: $bad"
# xprop shows a backslash of the title as two.
title | grep -qF 'odd\\x1b]0;owned\\x07\\xff/quorvane-' ||
  fail "odd folder: the title does not show the folder escaped: '$(title)'"
[ "$(pictures_in "$odd")" = 1 ] || fail "odd folder: no picture saved in it"
send_keys Escape
wait_program
expect_status "odd folder" 0

log "a folder whose name is longer than a title bar: the title is cut"
long="$WORK/$(printf 'p%.0s' $(seq 200))"
mkdir -p "$long"
start_with_env XDG_PICTURES_DIR="$long" -- --mode 3 --seed 7 --keys "1 "
wait_window
send_keys Print
wait_notice || fail "long folder: the title never told of the picture"
length=$(title | wc -c)
[ "$length" -le 120 ] || fail "long folder: the title is $length characters long"
send_keys Escape
wait_program
expect_status "long folder" 0

log "ten presses 12 ms apart: ten pictures"
export XDG_PICTURES_DIR="$WORK/ten"
mkdir -p "$XDG_PICTURES_DIR"
start_with_env -- --mode 3 --seed 7 --keys "1 "
wait_window
xdotool windowfocus --sync "$W"
xdotool key --delay 12 Print Print Print Print Print Print Print Print Print Print
for _ in $(seq 50); do
  [ "$(pictures_in "$XDG_PICTURES_DIR")" -ge 10 ] && break
  sleep 0.1
done
[ "$(pictures_in "$XDG_PICTURES_DIR")" = 10 ] ||
  fail "ten presses gave $(pictures_in "$XDG_PICTURES_DIR") pictures"
send_keys Escape
wait_program
expect_status "ten presses" 0
[ ! -s "$WORK/err" ] || fail "ten presses: on standard error: $(cat "$WORK/err")"
unset XDG_PICTURES_DIR

log "xdg-user-dir taking 4 s: the window answers at once, the picture still goes to its folder"
mkdir -p "$WORK/bin" "$WORK/named"
cat >"$WORK/bin/xdg-user-dir" <<SCRIPT
#!/bin/sh
sleep 4
echo "$WORK/named"
SCRIPT
chmod +x "$WORK/bin/xdg-user-dir"
start_with_env -u XDG_PICTURES_DIR PATH="$WORK/bin:$PATH" -- --mode 3 --seed 7 --keys "1 "
wait_window
send_keys Print Escape
# Esc closes the window while the lookup is still under way.
gone=no
for _ in $(seq 20); do
  if ! xdotool search --onlyvisible --name '^Quorvane' >/dev/null 2>&1; then
    gone=yes
    break
  fi
  sleep 0.1
done
[ "$gone" = yes ] || fail "slow xdg-user-dir: the window did not close within 2 s of Esc"
wait_program 10
expect_status "slow xdg-user-dir" 0
expect_parting_text "slow xdg-user-dir"
[ "$(pictures_in "$WORK/named")" = 1 ] ||
  fail "slow xdg-user-dir: the picture asked for before Esc was not saved in its folder"

log "a full disk: told by its cause on standard error and in the title, no file left"
if start_on_full_disk --mode vga480 --seed 7 --keys '`T'; then
  wait_window
  sleep 1
  send_keys Print
  for _ in $(seq 50); do
    [ -s "$WORK/err" ] && break
    sleep 0.1
  done
  grep -q "^quorvane: cannot save the picture in $full: No space left on device$" "$WORK/err" ||
    fail "full disk: standard error is '$(cat "$WORK/err")'"
  wait_notice || true
  title | grep -q "picture not saved in .*: No space left on device$" ||
    fail "full disk: the title is '$(title)'"
  send_keys Escape
  wait_program
  expect_status "full disk" 0
  [ ! -s "$WORK/left" ] || fail "full disk: left behind: $(cat "$WORK/left")"
fi

finish
