#!/usr/bin/env bash
# quorvane.scr under Wine, in the three ways Windows runs a screensaver: /c shows the settings
# dialog, which stores what is chosen in the registry (and refuses a clear interval it cannot
# take, with a message); /s runs full screen with those settings and ends on a key, or on a real
# move of the mouse but not a nudge; /p draws into a window that a small host program of the
# test's own (preview_host.exe) gives it, and ends when that window is destroyed.
#
#   bash saver_test.sh WINDOWS-BUILD-DIR
source "$(dirname "$0")/lib.sh"

SCR="$WINDOWS_BUILD/quorvane.scr"
start_xvfb

# Starts quorvane.scr with the arguments given, its output in $WORK/out and $WORK/err.
start_scr() {
  wine "$SCR" "$@" </dev/null >"$WORK/out" 2>"$WORK/err" &
  PROG_PID=$!
}

# Waits up to 10 s for a window named exactly NAME and sets W to it.
wait_named() {
  W=""
  for _ in $(seq 100); do
    W=$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -n 1 || true)
    [ -n "$W" ] && return 0
    sleep 0.1
  done
  fail "no window named '$1' appeared"
  return 1
}

# The registry's value NAME of the screensaver's settings, as reg prints it (0x...).
setting() {
  wine reg query 'HKCU\Software\Quorvane\Screensaver' /v "$1" 2>/dev/null |
    awk -v name="$1" '$1 == name {print $3}' | tr -d '\r' || true
}

# The mean length of the runs of one colour along the rows of a picture's middle, black
# excepted: lines drawn at twice their size give runs of a few pixels, filled figures long ones.
mean_run() {
  convert "$1" -crop 400x300+440+362 +repage -depth 8 txt:- | awk -F'[ ,:]+' '
    NR > 1 { y = $2; c = $NF; if (y != ly || c != lc) { if (lc != "" && lc != "#000000") { runs++; total += n } n = 0 }
             n++; ly = y; lc = c }
    END { if (lc != "#000000") { runs++; total += n } printf "%d", runs ? total / runs : 0 }'
}

wine reg delete 'HKCU\Software\Quorvane' /f >/dev/null 2>&1 || true

log "/c: the settings dialog; EGA, filled ellipses, clear every 7 s"
start_scr /c
if wait_named "Quorvane Screen Saver Settings"; then
  # The display list has the focus first: two down is EGA 640x350; then the draw mode's list,
  # its last entry; then the clear interval, typed over the one shown.
  send_keys Down Down Tab End Tab
  xdotool type --delay 30 99999
  send_keys Return
  if wait_named Quorvane; then
    send_keys Return  # the message: a number of seconds from 0 to 86400
  fi
  [ -z "$(setting ClearEvery)" ] || fail "a clear interval of 99999 s was stored"
  # Back in the dialog, the wrong number selected.
  wait_named "Quorvane Screen Saver Settings" || true
  xdotool type --delay 30 7
  send_keys Return
fi
wait_program
expect_status "/c" 0
for want in "DisplayMode 0x1" "DrawMode 0x5" "ClearEvery 0x7" "Automatic 0x0" "ReduceFlashing 0x0"; do
  got=$(setting "${want% *}")
  [ "$got" = "${want#* }" ] || fail "/c stored ${want% *} '$got', want ${want#* }"
done

log "/s: full screen with the stored settings, ended by a key"
start_scr /s
wait_named Quorvane || true
geometry=$(xdotool getwindowgeometry "$W" | awk '/Geometry/ {print $2}')
[ "$geometry" = 1280x1024 ] || fail "/s: the window is $geometry, not the whole screen"
sleep 2
import -window root "$WORK/full.png"
run=$(mean_run "$WORK/full.png")
echo "/s: runs of one colour $run pixels long on average"
[ "$run" -ge 12 ] || fail "/s does not draw filled ellipses (runs of $run pixels)"
lit=$(lit_pixels "$WORK/full.png")
awk -v n="$lit" 'BEGIN { exit !(n > 100000) }' || fail "/s draws nothing ($lit pixels lit)"
send_keys space
wait_program 5
expect_status "/s, a key" 0

log "/s: a nudge of the mouse does not end it, a move does"
start_scr /s
wait_named Quorvane || true
sleep 1
xdotool mousemove 600 500
sleep 0.5
xdotool mousemove 602 501
sleep 1
program_running || fail "/s ended on a nudge of two pixels"
xdotool mousemove 700 600
wait_program 5
expect_status "/s, the mouse moved" 0

log "/p: the preview's window in the host's, ended when the host's window goes"
# Wine shows nothing that one process draws into a window of another, so the picture itself is
# not looked at here: the preview's window is, at the size of the host's, and its end.
wine "$WINDOWS_BUILD/preview_host.exe" "$(windows_path "$SCR")" 3 >"$WORK/host" 2>&1 &
PROG_PID=$!
wait_program 15
tr -d '\r' <"$WORK/host" >"$WORK/host.txt"
grep -qx "preview started" "$WORK/host.txt" || fail "/p: $(cat "$WORK/host.txt")"
grep -qx "preview window 320x240" "$WORK/host.txt" ||
  fail "/p made no window filling the host's: $(cat "$WORK/host.txt")"
grep -qx "preview ended with status 0" "$WORK/host.txt" ||
  fail "/p did not end with its window: $(cat "$WORK/host.txt")"
expect_status "the preview's host" 0

wine reg delete 'HKCU\Software\Quorvane' /f >/dev/null 2>&1 || true
finish
