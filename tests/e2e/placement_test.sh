#!/usr/bin/env bash
# Where the window lands on a 1920x1080 screen: a window asked larger than the screen is cut to
# it and lies wholly on it, its frame and title bar included, centred; one that fits keeps its
# size. Without a window manager, under one that places a window where it asks to be (Openbox)
# and under one that keeps windows on the screen itself (JWM).
source "$(dirname "$0")/lib.sh"

skip_unless_tools xwininfo xprop openbox jwm

# The window's place as the server has it: "X Y W H" of the window itself, absolute.
window_place() {
  xwininfo -id "$W" | awk '/Absolute upper-left X/ {x = $4} /Absolute upper-left Y/ {y = $4}
    /Width:/ {w = $2} /Height:/ {h = $2} END {print x, y, w, h}'
}

# The frame the window manager put around the window: "LEFT RIGHT TOP BOTTOM" (all 0 without).
frame() {
  local extents
  extents=$(xprop -id "$W" _NET_FRAME_EXTENTS 2>/dev/null | sed -n 's/^.* = //p' | tr -d ',')
  echo "${extents:-0 0 0 0}"
}

# Waits up to 2 s for the window to hold its place (a window manager may still move it).
settled_place() {
  local last="" now
  for _ in $(seq 20); do
    now="$(window_place) $(frame)"
    [ "$now" = "$last" ] && break
    last=$now
    sleep 0.1
  done
  echo "$now"
}

# check WM SCREEN SIZE WANT: runs --window SIZE (none: no --window) on a screen of SCREEN
# (WxH) and checks that the window lies on it with its frame, centred. WANT is the size the
# window must have: WxH, "room" (as large as the screen holds beside the frame) or "4:3" (the
# largest 4:3 size it holds there).
check() {
  local wm=$1 screen=$2 size=$3 want=$4 x y w h l r t b
  local sw=${screen%x*} sh=${screen#*x} what="$1, $2 screen, --window $3"
  local options=(--mode 3)
  [ "$size" = none ] || options+=(--window "$size")
  "$BIN" "${options[@]}" </dev/null >"$WORK/out" 2>"$WORK/err" &
  PROG_PID=$!
  wait_window
  read -r x y w h l r t b <<<"$(settled_place)"
  echo "$what: the window is ${w}x$h at ($x, $y), its frame $l $r $t $b"
  if [ $((x - l)) -lt 0 ] || [ $((y - t)) -lt 0 ] ||
    [ $((x + w + r)) -gt "$sw" ] || [ $((y + h + b)) -gt "$sh" ]; then
    fail "$what: ${w}x$h at ($x, $y) with its frame $l $r $t $b is not wholly on the screen"
  fi
  local room_w=$((sw - l - r)) room_h=$((sh - t - b)) fits=yes
  case $want in
    room) [ "$w" = "$room_w" ] && [ "$h" = "$room_h" ] || fits=no ;;
    # The largest 4:3 size: as wide or as high as the room, the other side in proportion.
    4:3) if ! { [ $((w * 3 / 4)) = "$h" ] || [ $((h * 4 / 3)) = "$w" ]; } ||
      ! { [ "$w" = "$room_w" ] || [ "$h" = "$room_h" ]; }; then fits=no; fi ;;
    *) [ "${w}x$h" = "$want" ] || fits=no ;;
  esac
  [ $fits = yes ] || fail "$what: the window is ${w}x$h, want $want (${room_w}x$room_h beside the frame)"
  # Centred: the frame as far from one edge as from the other, within a pixel.
  local left=$((x - l)) right=$((sw - x - w - r)) top=$((y - t)) bottom=$((sh - y - h - b))
  if [ $((left - right)) -lt -1 ] || [ $((left - right)) -gt 1 ] ||
    [ $((top - bottom)) -lt -1 ] || [ $((top - bottom)) -gt 1 ]; then
    fail "$what: not centred: $left, $right, $top and $bottom pixels beside the frame"
  fi
  send_keys Escape
  wait_program
  expect_status "$what" 0
}

stop_wm_and_xvfb() {
  local pid
  for pid in "${HELPER_PIDS[@]}"; do kill -TERM "$pid" 2>/dev/null || true; done
  for pid in "${HELPER_PIDS[@]}"; do wait "$pid" 2>/dev/null || true; done
  HELPER_PIDS=()
  stop_xvfb
}

start_wm() {
  case $1 in
    none) return 0 ;;
    # Openbox keeps its log and sessions below these folders.
    openbox)
      XDG_CACHE_HOME="$WORK/cache" XDG_CONFIG_HOME="$WORK/config" \
        openbox --config-file /dev/null >"$WORK/wm.log" 2>&1 &
      ;;
    jwm)
      echo '<?xml version="1.0"?><JWM></JWM>' >"$WORK/jwmrc"
      jwm -f "$WORK/jwmrc" >"$WORK/wm.log" 2>&1 &
      ;;
  esac
  HELPER_PIDS+=($!)
  for _ in $(seq 100); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && return 0
    sleep 0.05
  done
  fail "$1 did not start"
}

# The first window after a window manager's start may be shown before it answers (the program
# then places it once the frame is there, as long as it is off the screen): the cases after the
# first find it settled.
for wm in none openbox jwm; do
  log "$wm: a window larger than the screen is cut to it and lies on it; one that fits keeps its size"
  start_xvfb 1920x1080
  start_wm "$wm"
  check "$wm" 1920x1080 4000x3000 room
  check "$wm" 1920x1080 2000x1500 room
  check "$wm" 1920x1080 800x600 800x600
  stop_wm_and_xvfb
  log "$wm: on a screen of exactly 1280x960, the first size is the largest 4:3 size beside the frame"
  start_xvfb 1280x960
  start_wm "$wm"
  check "$wm" 1280x960 2000x1500 room
  check "$wm" 1280x960 none 4:3
  stop_wm_and_xvfb
done

finish
