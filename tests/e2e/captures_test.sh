#!/usr/bin/env bash
# PrtSc's pictures in a real window, beyond what options_test.sh checks: where they go when
# XDG_PICTURES_DIR is not set (the folder that xdg-user-dir names, if it is there, else the home
# folder), every one of the sixteen colours saved as the window shows it, and a disk that fills
# while the picture is written: a message, no file left, the run goes on.
source "$(dirname "$0")/lib.sh"

skip_unless_tools identify convert compare
start_xvfb

# Ends the run with Esc: status 0 and nothing on standard error.
end_run() {
  local what=$1
  send_keys Escape
  wait_program
  expect_status "$what" 0
  [ ! -s "$WORK/err" ] || fail "$what: on standard error: $(cat "$WORK/err")"
}

# The saved pictures in a folder, one a line.
pictures_in() {
  find "$1" -maxdepth 1 -name 'quorvane-*.png' 2>/dev/null | sort
}

# Waits up to 5 s for a picture in the folder.
wait_picture_in() {
  for _ in $(seq 50); do
    [ -n "$(pictures_in "$1")" ] && return 0
    sleep 0.1
  done
  return 1
}

# A stand-in for xdg-user-dir that names $WORK/named for PICTURES, as the user's settings
# would; the real one, if installed, would read the machine's own.
mkdir -p "$WORK/bin" "$WORK/nothing"
cat >"$WORK/bin/xdg-user-dir" <<EOF
#!/bin/sh
[ "\$1" = PICTURES ] && echo "$WORK/named"
EOF
chmod +x "$WORK/bin/xdg-user-dir"

# Each case: what XDG_PICTURES_DIR is ("-" unset), the PATH the program has, whether the folder
# that xdg-user-dir names is there, and where the picture must go.
while read -r name xdg path named_there want; do
  log "XDG_PICTURES_DIR $xdg: $name"
  rm -rf "${WORK:?}/home" "${WORK:?}/named"
  mkdir -p "$WORK/home"
  [ "$named_there" = yes ] && mkdir -p "$WORK/named"
  settings=(-u XDG_PICTURES_DIR HOME="$WORK/home" PATH="$WORK/$path")
  [ "$xdg" = empty ] && settings+=(XDG_PICTURES_DIR=)
  start_with_env "${settings[@]}" -- --mode 3 --seed 7 --keys "1 "
  wait_window
  wait_still before || fail "$name: the picture does not freeze"
  send_keys Print
  wait_picture_in "$WORK/$want" || fail "$name: no picture in $want"
  for other in home named; do
    if [ "$other" != "$want" ] && [ -n "$(pictures_in "$WORK/$other")" ]; then
      fail "$name: a picture in $other as well"
    fi
  done
  [ "$named_there" = yes ] || [ ! -e "$WORK/named" ] || fail "$name: the named folder was made"
  end_run "$name"
done <<'EOF'
the-folder-xdg-user-dir-names unset bin yes named
the-home-folder-when-that-folder-is-not-there unset bin no home
the-home-folder-without-xdg-user-dir unset nothing yes home
empty-is-unset empty bin yes named
EOF

log "all sixteen colours: the PNG is the picture as the window shows it"
export XDG_PICTURES_DIR="$WORK/colours"
mkdir -p "$XDG_PICTURES_DIR"
# Nothing drawn by the walk (back quote), then a scatter of points in every colour.
start_with_env -- --mode vga480 --seed 7 --keys '`T'
wait_window
wait_still scatter || fail "colours: the scatter does not hold still"
colours=$(convert "$WORK/scatter.png" -unique-colors -format '%w' info:)
[ "$colours" = 16 ] || fail "colours: the window shows $colours colours, want 16"
send_keys Print
if ! wait_picture_in "$XDG_PICTURES_DIR"; then
  fail "colours: no picture saved"
else
  saved=$(pictures_in "$XDG_PICTURES_DIR" | head -n 1)
  # The window shows each pixel as 2 x 2 at 1280 x 960.
  convert "$saved" -filter point -resize 200% "$WORK/saved-x2.png"
  unlike=$(differing_pixels "$WORK/saved-x2.png" "$WORK/scatter.png")
  [ "$unlike" = 0 ] || fail "colours: $unlike pixels of the PNG unlike the window"
fi
end_run "colours"

log "a disk that fills during the write: a message, no file left, the run goes on"
if start_on_full_disk --mode vga480 --seed 7 --keys '`T'; then
  wait_window
  wait_still full-before || fail "full disk: the scatter does not hold still"
  send_keys Print
  for _ in $(seq 50); do
    [ -s "$WORK/err" ] && break
    sleep 0.1
  done
  if [ "$(wc -l <"$WORK/err")" != 1 ] || ! grep -q "^quorvane: .*$full" "$WORK/err"; then
    fail "full disk: not reported in one line naming the folder: '$(cat "$WORK/err")'"
  fi
  program_running || fail "full disk: the program ended"
  wait_still full-after || fail "full disk: the picture moves after PrtSc"
  [ "$(differing_pixels "$WORK/full-before.png" "$WORK/full-after.png")" = 0 ] ||
    fail "full disk: the picture changed"
  send_keys Escape
  wait_program
  expect_status "full disk" 0
  [ -f "$WORK/left" ] || fail "full disk: the folder was never listed"
  [ ! -s "$WORK/left" ] || fail "full disk: left behind: $(cat "$WORK/left")"
fi

finish
