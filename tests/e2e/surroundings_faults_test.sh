#!/usr/bin/env bash
# Faults of the surroundings, on the real binary: a lost X connection, standard descriptors
# closed at start, output that cannot be written, an answer line without end, quit requests
# while work is queued, the libraries' own messages kept off the terminal, Ctrl+C on a
# terminal, error messages that name their cause (with DISPLAY shown safely), a 30-bit screen,
# and the small ones: the title with few descriptors, a window made larger than the screen,
# keys held when the window gets focus.
source "$(dirname "$0")/lib.sh"

# Nothing but the program's own texts on standard error.
expect_quiet() {
  if [ -s "$WORK/err" ]; then
    fail "$1: something reached standard error"
    head -c 2000 "$WORK/err" >&2
  fi
}

# What an open descriptor of the running program refers to.
descriptor_of() {
  readlink "/proc/$PROG_PID/fd/$1" 2>/dev/null || echo "(closed)"
}

# Waits for the program to end and says how long that took, in seconds with milliseconds.
timed_wait_program() {
  local t0 t1
  t0=$(date +%s%N)
  wait_program "${1:-10}"
  t1=$(date +%s%N)
  ELAPSED=$(printf '%d.%03d' $(((t1 - t0) / 1000000000)) $((((t1 - t0) / 1000000) % 1000)))
}

# Whether the running program ignores SIGPIPE (signal 13: bit 12 of SigIgn).
expect_sigpipe_ignored() {
  local mask
  mask=$(awk '/^SigIgn:/ { print $2 }' "/proc/$PROG_PID/status" 2>/dev/null || echo 0)
  (((0x${mask:-0} >> 12) & 1)) || fail "$1: SIGPIPE is not ignored while the window is open"
}

# The walk started: answer 3, the window, 1 to close the help window.
start_walk() {
  start_program 3 "$@"
  wait_window
  sleep 0.3
  send_keys 1
  sleep 0.3
}

cc -o "$WORK/wm_delete" "$E2E_DIR/wm_delete.c" -lX11

# ---- 1. A lost X connection ---------------------------------------------------------------
# The program must end each time, promptly, with one message and status 1. It is a race with
# whatever the program is doing, so each way is tried several times.
start_xvfb
for try in 1 2 3 4 5 6; do
  name="window's client killed, try $try"
  log "$name"
  start_walk
  # A write into the dead connection must fail, not end the program by SIGPIPE (status 141,
  # nothing said). Which write comes first is a race, so the disposition is checked as well.
  expect_sigpipe_ignored "$name"
  xdotool windowkill "$W"
  timed_wait_program 5
  expect_status "$name" 1
  [ "$(cat "$WORK/err")" = "quorvane: the connection to the X display was lost" ] ||
    fail "$name: standard error says: $(cat "$WORK/err")"
  echo "ended after $ELAPSED s"
done
stop_xvfb
for try in 1 2 3; do
  name="X server killed, try $try"
  log "$name"
  start_xvfb
  start_walk
  kill -KILL "$XVFB_PID"
  timed_wait_program 5
  wait "$XVFB_PID" 2>/dev/null || true
  XVFB_PID=""
  expect_status "$name" 1
  [ "$(cat "$WORK/err")" = "quorvane: the connection to the X display was lost" ] ||
    fail "$name: standard error says: $(cat "$WORK/err")"
  echo "ended after $ELAPSED s"
done

start_xvfb

# ---- 2. Standard descriptors closed at start ------------------------------------------------
# Each gets /dev/null: the X connection, the audio output and the libraries' messages never
# take its place. A closed standard output still fails the writes meant for it. The tone (answer "word") goes to the disk driver's file.
closed_names=("standard input" "standard output" "standard error")
for fd in 0 1 2; do
  name="${closed_names[$fd]} closed"
  log "$name"
  printf 'word\n' >"$WORK/answer"
  rm -f "$WORK/tone.raw"
  case $fd in
    0) SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$WORK/tone.raw" "$BIN" <&- >"$WORK/out" 2>"$WORK/err" & ;;
    1) SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$WORK/tone.raw" "$BIN" <"$WORK/answer" >&- 2>"$WORK/err" & ;;
    2) SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$WORK/tone.raw" "$BIN" <"$WORK/answer" >"$WORK/out" 2>&- & ;;
  esac
  PROG_PID=$!
  wait_window
  [ "$(descriptor_of "$fd")" = "/dev/null" ] ||
    fail "$name: descriptor $fd is $(descriptor_of "$fd"), want /dev/null"
  sleep 0.3
  send_keys 1 bracketleft
  sleep 0.3
  # One SIGTERM is enough.
  kill -TERM "$PROG_PID"
  timed_wait_program 5
  if [ "$fd" = 1 ]; then
    # The parting text had nowhere to go: a failed write, reported, and status 1.
    expect_status "$name" 1
    grep -q "^quorvane: the text could not be written to standard output" "$WORK/err" ||
      fail "$name: the lost parting text is not reported: $(cat "$WORK/err")"
  else
    expect_status "$name" 0
    expect_parting_text "$name"
  fi
  if [ -e "$WORK/tone.raw" ] && grep -q "Seriously" "$WORK/tone.raw"; then
    fail "$name: the parting text went into the audio file"
  fi
  [ -s "$WORK/tone.raw" ] || fail "$name: the tone was not written to its file"
done

# ---- 3. Output that cannot be written -------------------------------------------------------
log "standard output on /dev/full: reported, status not 0"
printf '3\n' >"$WORK/answer"
"$BIN" <"$WORK/answer" >/dev/full 2>"$WORK/err" &
PROG_PID=$!
wait_window
sleep 0.3
send_keys Escape
wait_program
[ "$STATUS" != 0 ] || fail "/dev/full: status 0"
grep -q '^quorvane: the text could not be written to standard output (No space left on device)$' \
  "$WORK/err" || fail "/dev/full: not reported; standard error says: $(cat "$WORK/err")"

log "standard output on /dev/full without a display: status 1, reported"
env -u DISPLAY -u WAYLAND_DISPLAY "$BIN" <"$WORK/answer" >/dev/full 2>"$WORK/err" &
PROG_PID=$!
wait_program
expect_status "/dev/full, no display" 1
grep -q 'could not be written to standard output' "$WORK/err" ||
  fail "/dev/full, no display: not reported"

# ---- 4. An answer line without end ----------------------------------------------------------
log "answer from /dev/zero: judged after 4 KiB, auto-detection, the window"
"$BIN" </dev/zero >"$WORK/out" 2>"$WORK/err" &
PROG_PID=$!
wait_window
sleep 0.3
send_keys Escape
wait_program
expect_status "/dev/zero" 0
grep -q 'Auto-detection\.\.\.\.$' "$WORK/out" || fail "/dev/zero: no auto-detection"
expect_parting_text "/dev/zero"

# ---- 5. Quit requests end the program at once -----------------------------------------------
# Sends a quit request (term, int, hup or close) and expects the program's own ending, status 0
# and the parting text, within a second.
quit_and_expect_ending() {
  local name=$1 how=$2
  case $how in
    term) kill -TERM "$PROG_PID" ;;
    int) kill -INT "$PROG_PID" ;;
    hup) kill -HUP "$PROG_PID" ;;
    close) "$WORK/wm_delete" "$W" ;;
  esac
  timed_wait_program 5
  expect_status "$name" 0
  expect_parting_text "$name"
  echo "ended after $ELAPSED s"
  awk -v t="$ELAPSED" 'BEGIN { exit !(t < 1.0) }' || fail "$name: took $ELAPSED s to end"
}

# J held for 2 s queues wipes (each 1.5 s); a wipe about a far centre reads no keys. Each quit
# request must end the program at once through its own ending, not behind the queue.
quit_names=("SIGTERM" "SIGINT" "SIGHUP" "window closed")
quit_hows=("term" "int" "hup" "close")
for i in "${!quit_names[@]}"; do
  name="${quit_names[$i]} after J held for 2 s"
  log "$name"
  if [ "$i" = 1 ]; then start_walk --default-signal=INT; else start_walk; fi
  xdotool windowfocus --sync "$W" keydown j
  sleep 2
  xdotool keyup j
  quit_and_expect_ending "$name" "${quit_hows[$i]}"
done

# The same whatever runs: each row is what the keys start and how the request comes.
busy_names=("diamond wipe" "screen scroll" "flowing vibrate" "help window" "freeze")
busy_keys=("j" "s" "q" "question" "space")
busy_how=("close" "term" "hup" "close" "term")
for i in "${!busy_names[@]}"; do
  how=${busy_how[$i]}
  name="$how during the ${busy_names[$i]}"
  log "$name"
  start_walk
  send_keys "${busy_keys[$i]}"
  sleep 0.3
  quit_and_expect_ending "$name" "$how"
done

log "Esc typed is an ordinary key: it waits behind a wipe"
start_walk
send_keys j Escape
sleep 0.6
program_running || fail "Esc typed after J ended the program before the wipe was done"
wait_program 10
expect_status "Esc after J" 0
expect_parting_text "Esc after J"

# ---- 6. Nothing but our own texts on the terminal -------------------------------------------
log "no display: only our message"
start_program 3 -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER -u XDG_RUNTIME_DIR
wait_program
expect_status "no display" 1
expect_quiet "no display"

quiet_names=("the audio drivers SDL picks itself" "ALSA without a sound card" "the disk driver")
quiet_envs=("-u SDL_AUDIODRIVER" "SDL_AUDIODRIVER=alsa"
  "SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=$WORK/tone.raw")
for i in "${!quiet_names[@]}"; do
  name="tone with ${quiet_names[$i]}"
  log "$name"
  # shellcheck disable=SC2086  # the settings are words on purpose
  start_program word ${quiet_envs[$i]}
  wait_window
  sleep 0.3
  send_keys 1 bracketleft
  sleep 0.3
  send_keys Escape
  wait_program
  expect_status "$name" 0
  expect_quiet "$name"
  grep -q 'What type of display? Auto-detection\.\.\.\.$' "$WORK/out" ||
    fail "$name: something came before the auto-detection notice"
done

# ---- 7. Ctrl+C on a terminal -----------------------------------------------------------------
log "Ctrl+C on a terminal: the parting text starts on the line after ^C"
python3 "$E2E_DIR/pty_interrupt.py" "$BIN" >"$WORK/pty" 2>&1 || true
grep -q '^status 0$' "$WORK/pty" || fail "Ctrl+C: status is not 0"
grep -q $'^\^C\r$' "$WORK/pty" || fail "Ctrl+C: ^C is not alone on its line"
grep -q "^Seriously though, we're a bit strapped this month." "$WORK/pty" ||
  fail "Ctrl+C: the parting text does not start a line"

# ---- 8. Error messages name the cause ----------------------------------------------------------
# The first line stays: "So sorry...", then "Graphics System Error: " and our words.
expect_cause() {
  local what=$1 cause=$2
  expect_status "$what" 1
  grep -q '^What type of display? So sorry\.\.\.$' "$WORK/out" ||
    fail "$what: the first line of the error changed"
  grep -qF "Graphics System Error: No graphics display could be found ($cause" "$WORK/out" ||
    fail "$what: the message does not name the cause: $(grep 'Graphics' "$WORK/out")"
  expect_quiet "$what"
}

log "DISPLAY names a display that does not answer"
# Display numbers stop at 65535, so this one can have no server.
start_program 3 DISPLAY=:99999
wait_program
expect_cause "display not answering" 'the X display ":99999" named by DISPLAY does not answer'

log "DISPLAY holds a terminal escape, or is 100 KB long: shown escaped and cut"
# The value reaches the message, and so the terminal: no raw escape byte may come with it, and
# a huge one is cut at 200 characters.
start_program 3 DISPLAY=$'\e[31mx::'
wait_program
expect_cause "DISPLAY with an escape" 'the X display "\x1b[31mx::" named by DISPLAY does not answer'
if grep -q $'\e' "$WORK/out"; then fail "DISPLAY with an escape: a raw escape reached the terminal"; fi
start_program 3 DISPLAY="$(head -c 100000 /dev/zero | tr '\0' x)::"
wait_program
expect_cause "100 KB DISPLAY" "the X display \"$(printf 'x%.0s' $(seq 200))...\" named by DISPLAY"

# The sanitizers' runtime needs descriptors of its own and fails without them, so the checks
# with few descriptors are for the plain build.
sanitized=""
if ldd "$BIN" | grep -q 'libasan'; then sanitized=1; fi

# Starts the program with descriptors 0 to 2 open and no others (a test runner may pass some
# down), and with descriptor numbers below LIMIT only.
start_with_descriptors_below() {
  local limit=$1
  (
    for fd in /proc/self/fd/*; do
      fd=${fd##*/}
      if [ "$fd" -gt 2 ]; then eval "exec $fd>&-" 2>/dev/null || true; fi
    done
    ulimit -n "$limit"
    exec "$BIN"
  ) <"$WORK/answer" >"$WORK/out" 2>"$WORK/err" &
  PROG_PID=$!
}

printf '3\n' >"$WORK/answer"
if [ -z "$sanitized" ]; then
  log "no free file descriptors"
  start_with_descriptors_below 4
  wait_program
  expect_cause "ulimit -n 4" "only 1 file descriptor is free, too few to connect to the display"
fi

log "an 8-bit screen"
stop_xvfb
start_xvfb 1280x1024 8
start_program 3
wait_program
expect_cause "8-bit screen" "the screen has 8 bits per pixel, and no renderer can draw on fewer than 15"
stop_xvfb

# SDL makes no window framebuffer in a 30-bit format: the GL renderer draws there instead.
log "a 30-bit screen: the window opens and shows the help window"
start_xvfb 1280x1024 30
start_program 3 "${GL_LOADED[@]}"
wait_window
expect_help_window
send_keys Escape
wait_program
expect_status "30-bit screen" 0
expect_parting_text "30-bit screen"
expect_quiet "30-bit screen"
stop_xvfb
start_xvfb

# ---- The small ones ---------------------------------------------------------------------------
if [ -z "$sanitized" ]; then
  log "few descriptors left (ulimit -n 5): the window still has its title"
  start_with_descriptors_below 5
  wait_window
  title=$(xprop -id "$W" WM_NAME | sed 's/^[^"]*"\(.*\)"$/\1/')
  [ "$title" = "Quorvane" ] || fail "ulimit -n 5: title is '$title'"
  kill -TERM "$PROG_PID"
  wait_program
  expect_status "ulimit -n 5" 0
fi

# The end of a walk started with QUORVANE_STATS=1: the window shows a picture, Esc ends the run
# with status 0, the figures line names the drawing path PATH and nothing else reached standard
# error.
expect_walk_shown() {
  local name=$1 path=$2 lit
  screenshot shown
  lit=$(lit_pixels "$WORK/shown.png")
  [ "$lit" -gt 10000 ] || fail "$name: the window shows no picture ($lit pixels lit)"
  send_keys Escape
  wait_program
  expect_status "$name" 0
  grep -q "quorvane stats:.* path=$path" "$WORK/err" || fail "$name: not drawn by that path"
  if grep -v "^quorvane stats:" "$WORK/err" | grep -q .; then
    fail "$name: something else reached standard error"
    head -c 2000 "$WORK/err" >&2
  fi
}

# A window made larger than the screen (1280 x 1024 here) from outside is held to it, by the
# drawing path of the screen in use: the walk presents at every refresh meanwhile, and on the
# GPU path a GL on the CPU must not draw the huge window before it is taken back.
expect_held_to_screen() {
  local path=$1 huge name size
  shift
  for huge in 32767x32767 8192x8192 1300x1100; do
    name="$path path, a window made $huge"
    log "$name: held to the screen"
    start_walk QUORVANE_STATS=1 "$@"
    xdotool windowsize "$W" "${huge%x*}" "${huge#*x}"
    sleep 1
    if ! program_running; then
      fail "$name: the program ended"
      wait_program
      continue
    fi
    size=$(xdotool getwindowgeometry "$W" | awk '/Geometry/ {print $2}')
    echo "window is $size"
    { [ "${size%x*}" -le 1280 ] && [ "${size#*x}" -le 1024 ]; } || fail "$name: it stayed $size"
    expect_walk_shown "$name" "$path"
  done
}
expect_held_to_screen software
stop_xvfb

# Where the server cannot share memory with us (here it has no such extension, as a server on
# another machine cannot reach ours) the software path draws through SDL's framebuffer.
log "a server without shared memory: the walk shows, on the software path"
start_xvfb 1280x1024 24 -extension MIT-SHM
start_walk QUORVANE_STATS=1
sleep 0.7
expect_walk_shown "no shared memory" software
stop_xvfb
start_xvfb 1280x1024 30
expect_held_to_screen gpu "${GL_LOADED[@]}"
stop_xvfb
start_xvfb

# Keys pressed while the keyboard is elsewhere: the pointer off the window and the focus on
# the root window, so that no window of the program has it.
press_elsewhere() {
  xdotool mousemove 0 0
  xdotool windowfocus --sync "$(xwininfo -root | awk '/Window id:/ {print $4}')"
  xdotool keydown "$1"
}

log "Esc held when the window gets focus is no keystroke"
start_program 3
wait_window
sleep 0.5
press_elsewhere Escape
xdotool windowfocus --sync "$W"
sleep 0.8
program_running || fail "Esc held at focus ended the program"
xdotool keyup Escape
sleep 0.2
if program_running; then
  kill -TERM "$PROG_PID"
else
  fail "letting go of Esc held at focus ended the program"
fi
wait_program

log "A held when the window gets focus does not close the help window"
start_program 3
wait_window
sleep 0.5
wait_still help || fail "the help window does not hold still"
press_elsewhere a
xdotool windowfocus --sync "$W"
sleep 0.8
xdotool keyup a
sleep 0.3
screenshot held
[ "$(differing_pixels "$WORK/help.png" "$WORK/held.png")" = 0 ] ||
  fail "A held at focus closed the help window"
send_keys a
sleep 0.5
screenshot pressed
[ "$(differing_pixels "$WORK/help.png" "$WORK/pressed.png")" != 0 ] ||
  fail "A pressed with focus did not close the help window"
kill -TERM "$PROG_PID"
wait_program
expect_status "held keys" 0

finish
