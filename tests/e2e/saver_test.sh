#!/usr/bin/env bash
# Screensaver mode: the real program drawing into a window of another client, as a screensaver
# daemon gives it one. --window-id draws the walk inside it, mirror-symmetric, crisp, at 4:3
# between black bars as the window's size changes, prints nothing and ends at once on SIGTERM,
# by that signal; --fps shows the frame rate in a corner; the same through XSCREENSAVER_WINDOW;
# --root on a bare screen; a window covered, unmapped, destroyed; partly covered (it draws on)
# and covered whole or unmapped (it sleeps); windows it cannot draw in, each named on standard
# error; the X connection lost; and the real daemon, xscreensaver, running it as its hack.
source "$(dirname "$0")/lib.sh"

skip_unless_tools cc xmllint python3
cc -o "$WORK/saver_window" "$E2E_DIR/saver_window.c" -lX11

log "the settings file: well-formed, in the form of the daemon's own hacks' files"
config="$E2E_DIR/../../data/quorvane.xml"
hack_configs=/usr/share/xscreensaver/config
xmllint --noout "$config" || fail "the settings file is not well-formed XML"
if [ -d "$hack_configs" ]; then
  if python3 "$E2E_DIR/saver_config.py" "$config" "$hack_configs" >"$WORK/config-args"; then
    log "every command line the settings dialog can make is one the program takes"
    # Without a display graphics cannot start (status 1); an option it does not take is 2.
    while IFS= read -r args; do
      eval "set -- $args"
      status=0
      env -u DISPLAY "$BIN" "$@" >/dev/null 2>&1 </dev/null || status=$?
      [ "$status" = 1 ] || fail "the settings dialog's '$args': status $status, want 1"
    done <"$WORK/config-args"
  else
    fail "the settings file: $(cat "$WORK/config-args")"
  fi
else
  echo "skipped: no hack settings files in $hack_configs to compare with (xscreensaver-data)"
fi

start_xvfb

# Starts the window client with a window of W x H and sets WIN to the window's id.
start_window() {
  coproc WINDOW { "$WORK/saver_window" "$1" "$2" 2>>"$WORK/window.err"; }
  HELPER_PIDS+=("$WINDOW_PID")
  read -r -t 10 WIN <&"${WINDOW[0]}" || {
    echo "the window client did not start" >&2
    exit 1
  }
}

# Has the window client do COMMAND (see saver_window.c) and waits until the server has; sets
# MADE to the id of what the command made, if it made something.
window_do() {
  local answer
  echo "$*" >&"${WINDOW[1]}"
  answer=""
  read -r -t 10 answer <&"${WINDOW[0]}" || true
  [ "${answer%% *}" = ok ] || fail "the window client did not do '$*'"
  MADE=${answer#ok}
  MADE=${MADE# }
}

stop_window() {
  eval "exec ${WINDOW[1]}>&-"
  wait "$WINDOW_PID" 2>/dev/null || true
}

# Starts the screensaver with these arguments; VAR=value words first set its environment.
# Nothing reads its standard input. With job control on, the shell does not start it with
# SIGINT ignored, as it starts background commands of a script, so SIGINT reaches it as it
# does from a daemon.
start_saver() {
  local settings=()
  while [ $# -gt 0 ] && [[ $1 == *=* ]]; do
    settings+=("$1")
    shift
  done
  set -m
  env "${settings[@]}" "$BIN" "$@" </dev/null >"$WORK/out" 2>"$WORK/err" &
  PROG_PID=$!
  set +m
}

# A screensaver prints nothing, on either stream.
expect_silent() {
  if [ -s "$WORK/out" ] || [ -s "$WORK/err" ]; then
    fail "$1: the screensaver printed something"
    cat "$WORK/out" "$WORK/err" >&2
  fi
}

# Waits up to 5 s for the window to show some of the walk; leaves the capture in NAME.png.
wait_drawn() {
  local name=$1 window=$2
  for _ in $(seq 25); do
    import -window "$window" "$WORK/$name.png"
    [ "$(lit_pixels "$WORK/$name.png")" -gt 40000 ] && return 0
    sleep 0.2
  done
  return 1
}

# The walk of 2000 frames of lines (L is no command) and then a frozen picture (space), from a
# fixed seed, so that the picture holds still for the checks.
frozen_walk=(--seed 7 --draw-mode lines --keys "$(printf 'L%.0s' $(seq 2000)) ")

log "--window-id: the walk inside the window, still once frozen"
start_window 1280 960
start_saver --window-id "$WIN" "${frozen_walk[@]}"
W=$WIN
wait_drawn drawn "$WIN" || fail "--window-id: nothing drawn in the window"
wait_still walk || fail "--window-id: the frozen picture still changes"

log "the picture is exactly mirror-symmetric about the centre (319, 239), and crisp"
expect_mirror_symmetric "$WORK/walk.png"
expect_whole_blocks "$WORK/walk.png"

log "the window's new size: the picture follows it at 4:3 between black bars"
# The case's size, then the picture's: its width, height and top left corner.
for size in "1200 600 800 600 200 0" "600 900 600 450 0 225"; do
  read -r w h pw ph px py <<<"$size"
  window_do resize "$w" "$h"
  wait_still "size-${w}x$h" || fail "${w}x$h: the picture does not hold still"
  expect_letterbox "size-${w}x$h" "$w" "$h" "$pw" "$ph" "$px" "$py"
done

log "covered whole, then uncovered: the picture is back"
window_do resize 800 600
wait_still before-cover || fail "800x600: the picture does not hold still"
window_do cover
sleep 0.5
window_do uncover
wait_shows after-cover before-cover || fail "the picture did not come back after the cover"
log "unmapped, then mapped: the picture is back"
window_do unmap
sleep 0.5
window_do map
wait_shows after-map before-cover || fail "the picture did not come back after the map"

log "SIGTERM ends it at once, by that signal (as a daemon takes the normal end), nothing printed"
kill -TERM "$PROG_PID"
wait_program 1
expect_status "SIGTERM" $((128 + 15))
expect_silent "--window-id"
stop_window

log "--fps: the frame rate in the bottom left corner, over the same picture"
# The label is at most 200 x 60 pixels in a 1280 x 960 window; outside it the picture is the
# one without --fps (walk.png), inside it there is text.
start_window 1280 960
start_saver --window-id "$WIN" "${frozen_walk[@]}" --fps
W=$WIN
sleep 1.5
wait_still fps || fail "--fps: the frozen picture still changes"
for shot in fps walk; do
  convert "$WORK/$shot.png" -fill black -draw "rectangle 0,900 199,959" "$WORK/$shot-outside.png"
  convert "$WORK/$shot.png" -crop 200x60+0+900 +repage "$WORK/$shot-corner.png"
done
outside=$(differing_pixels "$WORK/fps-outside.png" "$WORK/walk-outside.png")
[ "$outside" = 0 ] || fail "--fps: $outside pixels differ outside the corner's label"
inside=$(differing_pixels "$WORK/fps-corner.png" "$WORK/walk-corner.png")
[ "$inside" -gt 200 ] || fail "--fps: no label in the bottom left corner ($inside pixels differ)"
kill -TERM "$PROG_PID" 2>/dev/null || fail "--fps: the screensaver ended before it was told to"
wait_program 1
expect_silent "--fps"
stop_window

# Whether the walk draws in the part of the 1280 x 960 window right of x = 640 (left of which a
# cover may lie): two captures of it, 0.3 s apart, differ. The screensaver is given a moment
# first to take in what was just done to its window.
right_half_moves() {
  sleep 0.3
  import -window "$WIN" -crop 640x960+640+0 +repage "$WORK/right-1.png"
  sleep 0.3
  import -window "$WIN" -crop 640x960+640+0 +repage "$WORK/right-2.png"
  [ "$(differing_pixels "$WORK/right-1.png" "$WORK/right-2.png")" != 0 ]
}

log "partly covered it draws on; covered whole or unmapped it sleeps, its walk held"
# 3600 keys of no command and then space: the walk freezes after some 4 s of its emulated time,
# which runs only while it draws. Mirrored, the walk draws right of the middle as much as left.
start_window 1280 960
start_saver --window-id "$WIN" --seed 7 --draw-mode lines --clear-every 0 \
  --keys "$(printf 'L%.0s' $(seq 3600)) "
W=$WIN
wait_drawn part "$WIN" || fail "nothing drawn in the window"
window_do cover 640 960
right_half_moves || fail "covered on its left half, the walk stopped"
window_do uncover
window_do cover
sleep 5
window_do uncover
# Had it drawn on for the 5 s, its 4 s would be over and the picture frozen.
right_half_moves || fail "covered whole for 5 s, the walk went on and is over"
window_do unmap
sleep 5
window_do map
right_half_moves || fail "unmapped for 5 s, the walk went on and is over"
wait_still part-end || fail "the walk does not freeze at the end of its keys"
kill -TERM "$PROG_PID"
wait_program 1
expect_status "covered and uncovered" $((128 + 15))
stop_window

log "XSCREENSAVER_WINDOW with --root (and with -root): the walk in that window, at 4:3"
# A daemon's window of 800 x 500: the picture is 666 x 500 with bars left and right.
for root_flag in --root -root; do
  start_window 800 500
  start_saver XSCREENSAVER_WINDOW="$WIN" "$root_flag"
  W=$WIN
  wait_drawn env "$WIN" || fail "$root_flag: nothing drawn in XSCREENSAVER_WINDOW's window"
  expect_letterbox env 800 500 666 500 67 0
  root_lit=$(import -window root "$WORK/root.png" && convert "$WORK/root.png" -crop 400x400+880+600 \
    +repage - | lit_pixels -)
  [ "$root_lit" -eq 0 ] || fail "$root_flag: drawn outside XSCREENSAVER_WINDOW's window"
  kill -INT "$PROG_PID"
  wait_program 1
  expect_status "$root_flag, SIGINT" 0
  expect_silent "$root_flag"
  stop_window
done

log "--root on a bare screen: the walk on the whole screen, 1280 x 960 between bars"
start_saver --root --mode vga350
W=root
wait_drawn screen root || fail "--root: nothing drawn on the screen"
expect_letterbox screen 1280 1024 1280 960 0 32
kill -HUP "$PROG_PID"
wait_program 1
expect_status "--root, SIGHUP" 0
expect_silent "--root"

log "the window destroyed under it: status 0 within a second, nothing printed"
start_window 640 480
start_saver -window-id "$((WIN))"
wait_drawn doomed "$WIN" || fail "-window-id in decimal: nothing drawn"
window_do destroy
wait_program 1
expect_status "the window destroyed" 0
expect_silent "the window destroyed"
stop_window

log "windows it cannot draw in: one line on standard error naming why, status 1"
start_window 640 480
window_do inputonly
input_only=$MADE
window_do pixmap
pixmap=$MADE
# Each case: the window id, and what the line says.
for c in "0x1fffff0|there is no window 0x1fffff0 on the display" \
  "$input_only|the window $input_only is an InputOnly window, which cannot be drawn in" \
  "$pixmap|$pixmap is a pixmap, not a window"; do
  id=${c%%|*}
  start_saver --window-id "$id"
  wait_program 5
  expect_status "window $id" 1
  [ ! -s "$WORK/out" ] || fail "window $id: written to standard output: $(cat "$WORK/out")"
  { [ "$(wc -l <"$WORK/err")" = 1 ] && grep -qF "(${c#*|})" "$WORK/err"; } ||
    fail "window $id: standard error is '$(cat "$WORK/err")', want one line saying '${c#*|}'"
done
stop_window

log "the real daemon: xscreensaver, activated, runs it as its hack on the whole screen"
# The daemon runs no hack as root: as root, the test runs it as a user of its own, made for
# this run alone (another run beside it has its own) and removed when it ends.
daemon_user=""
made_user=""
remove_made_user() {
  [ -n "$made_user" ] || return 0
  # Refused while a process of the user still runs: the daemon takes a moment to end.
  for _ in $(seq 50); do
    userdel "$made_user" >/dev/null 2>&1 && break
    sleep 0.1
  done
  if id "$made_user" >/dev/null 2>&1; then return 1; fi
  made_user=""
}
trap 'cleanup; remove_made_user' EXIT
if ! command -v xscreensaver >/dev/null || ! command -v xscreensaver-command >/dev/null; then
  echo "skipped: xscreensaver is not installed"
elif [ "$(id -u)" = 0 ] &&
  ! useradd --system --no-create-home --home-dir /nonexistent --shell /usr/sbin/nologin \
    "quorvane-e2e-$$"; then
  echo "skipped: running as root, and no user could be made to run the daemon as"
else
  run_as=()
  if [ "$(id -u)" = 0 ]; then
    made_user="quorvane-e2e-$$"
    daemon_user=$made_user
    run_as=(runuser -u "$daemon_user" --)
  fi
  home="$WORK/daemon-home"
  mkdir "$home"
  cp "$BIN" "$home/quorvane"
  printf '%s\n' "mode: one" "selected: 0" "timeout: 1:00:00" "lock: False" "fade: False" \
    "unfade: False" "splash: False" "dpmsEnabled: False" "captureStderr: False" "verbose: True" \
    "programs: \"Quorvane\" $home/quorvane --root \\n" >"$home/.xscreensaver"
  if [ -n "$daemon_user" ]; then
    chmod 755 "$WORK"
    chown -R "$daemon_user" "$home"
  fi
  as_daemon_user() { "${run_as[@]}" env HOME="$home" DISPLAY="$DISPLAY" "$@"; }
  as_daemon_user xscreensaver -no-splash -verbose >"$WORK/daemon.out" 2>"$WORK/daemon.err" &
  daemon=$!
  HELPER_PIDS+=("$daemon")
  for _ in $(seq 50); do
    as_daemon_user xscreensaver-command -version >/dev/null 2>&1 && break
    sleep 0.2
  done
  as_daemon_user xscreensaver-command -activate >/dev/null || fail "xscreensaver-command -activate"
  hack=""
  for _ in $(seq 50); do
    hack=$(pgrep -f -x "$home/quorvane --root" | head -n 1 || true)
    [ -n "$hack" ] && break
    sleep 0.2
  done
  if [ -z "$hack" ]; then
    fail "the daemon did not start the hack"
    cat "$WORK/daemon.err" >&2
  else
    given=$(tr '\0' '\n' <"/proc/$hack/environ" | sed -n 's/^XSCREENSAVER_WINDOW=//p')
    [ -n "$given" ] || fail "the daemon gave the hack no XSCREENSAVER_WINDOW"
    wait_drawn daemon root || fail "the daemon's screen does not show the walk"
    expect_letterbox daemon 1280 1024 1280 960 0 32
    # The daemon ends a hack with SIGTERM to run the next one, and logs how it ended.
    as_daemon_user xscreensaver-command -next >/dev/null || fail "xscreensaver-command -next"
    for _ in $(seq 50); do
      state=$(awk '{print $3}' "/proc/$hack/stat" 2>/dev/null || true)
      { [ -z "$state" ] || [ "$state" = Z ]; } && grep -q "child pid $hack " "$WORK/daemon.err" &&
        break
      sleep 0.1
    done
    { [ -z "$state" ] || [ "$state" = Z ]; } || fail "-next did not end the hack"
    ended=$(grep "child pid $hack " "$WORK/daemon.err" || true)
    [[ $ended == *"exited normally with SIGTERM"* ]] ||
      fail "the daemon did not log a normal end of the hack: '$ended'"
    as_daemon_user xscreensaver-command -deactivate >/dev/null ||
      fail "xscreensaver-command -deactivate"
  fi
  grep -q '^quorvane' "$WORK/daemon.out" "$WORK/daemon.err" &&
    fail "the hack printed: $(grep -h '^quorvane' "$WORK/daemon.out" "$WORK/daemon.err")"
  as_daemon_user xscreensaver-command -exit >/dev/null 2>&1 || true
  for _ in $(seq 50); do
    kill -0 "$daemon" 2>/dev/null || break
    sleep 0.1
  done
  remove_made_user || fail "the user made to run the daemon as is left behind: $made_user"
fi

log "the X connection lost: status 1 and one line"
start_window 640 480
start_saver --window-id "$WIN"
wait_drawn lost "$WIN" || fail "nothing drawn before the server goes"
stop_xvfb
wait_program 2
expect_status "the connection lost" 1
{ [ "$(wc -l <"$WORK/err")" = 1 ] && [ ! -s "$WORK/out" ]; } ||
  fail "the connection lost: want one line on stderr, got: $(cat "$WORK/out" "$WORK/err")"
HELPER_PIDS=()

log "an 8-bit screen: one line on standard error saying why, status 1"
start_xvfb 640x480 8
start_saver --root
wait_program 5
expect_status "an 8-bit screen" 1
[ ! -s "$WORK/out" ] || fail "an 8-bit screen: written to standard output: $(cat "$WORK/out")"
{ [ "$(wc -l <"$WORK/err")" = 1 ] && grep -q "8 bits per pixel" "$WORK/err"; } ||
  fail "an 8-bit screen: standard error is '$(cat "$WORK/err")'"

finish
