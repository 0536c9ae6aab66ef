#!/usr/bin/env bash
# Faults of the surroundings, on the real binary in a real X window: no audio device of several
# kinds (the tone is silence and the program runs on), and the window closed or SIGTERM sent
# while the long effects run, while the help window waits and at moments spread over the run.
# Each time the program must leave through its own ending: the parting text and status 0.
# (Before the window opens and after it has closed the default action of SIGTERM stands: there
# is nothing to undo there; the ending test covers the display question.)
source "$(dirname "$0")/lib.sh"

start_xvfb
cc -o "$WORK/wm_delete" "$E2E_DIR/wm_delete.c" -lX11

# A sanitizer report on stderr is a failure whatever the status says.
expect_no_report() {
  if grep -qE 'Sanitizer|runtime error' "$WORK/err"; then
    fail "$1: sanitizer report"
    head -c 4000 "$WORK/err" >&2
  fi
}

expect_own_ending() {
  expect_status "$1" 0
  expect_parting_text "$1"
  expect_no_report "$1"
}

# Ends the program the way HOW says: "close" asks the window to close as a window manager's
# close button does, "term" sends SIGTERM.
end_by() {
  case $1 in
    close) "$WORK/wm_delete" "$W" ;;
    term) kill -TERM "$PROG_PID" ;;
  esac
}

# ---- No audio device --------------------------------------------------------------------------
# Answer "word" sounds the tone before auto-detection, before any window; [ at a pause of 0 and 9
# at a flow step of 1 sound it again in the walk. None of them may stop the program.
audio_names=(
  "no such audio driver"
  "disk output into a missing folder"
  "OSS device missing"
  "sound server not running"
)
audio_envs=(
  "SDL_AUDIODRIVER=no-such-driver"
  "SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=$WORK/missing/tone.raw"
  "SDL_AUDIODRIVER=dsp AUDIODEV=$WORK/no-dsp"
  "SDL_AUDIODRIVER=pulseaudio PULSE_SERVER=unix:$WORK/no-pulse-socket"
)
for i in "${!audio_names[@]}"; do
  name=${audio_names[$i]}
  log "tone with $name"
  # shellcheck disable=SC2086  # the settings are words on purpose
  start_program word ${audio_envs[$i]}
  wait_window
  sleep 0.3
  send_keys 1 bracketleft 9 bracketleft
  sleep 0.6
  program_running || fail "$name: the program ended after the tone"
  send_keys Escape
  wait_program
  expect_own_ending "$name"
  grep -q 'Auto-detection\.\.\.\.$' "$WORK/out" || fail "$name: no auto-detection notice"
done

# ---- Closed or stopped in the middle of a long effect -----------------------------------------
# Each row: what runs, the keys that start it after the walk has begun, and how long it has been
# running when the window is closed or the signal comes.
effect_names=(
  "diamond wipe (J)"
  "screen scroll (S)"
  "scatter (T)"
  "help screen (?)"
  "flowing vibrate (Q) with a pause"
  "random vibrate (W)"
  "freeze (space)"
  "page flicker (V)"
)
effect_keys=(
  "j"
  "s"
  "t"
  "question"
  "bracketright bracketright q"
  "w"
  "space"
  "v"
)
effect_after=(0.4 0.3 0.1 0.5 0.5 0.5 0.5 0.5)
for how in close term; do
  for i in "${!effect_names[@]}"; do
    name="$how during the ${effect_names[$i]}"
    log "$name"
    start_program 3
    wait_window
    sleep 0.3
    # shellcheck disable=SC2086
    send_keys 1 ${effect_keys[$i]}
    sleep "${effect_after[$i]}"
    program_running || fail "$name: the program ended before it was asked to"
    end_by "$how"
    wait_program 15
    expect_own_ending "$name"
  done
done

# ---- SIGTERM the moment the window shows -------------------------------------------------------
# The handler must be in place before the window can be seen; a signal in between would take the
# default action and end the program without its ending (status 143). The gap, when there was
# one, was hit about one start in fifteen under the sanitizers, so try it a number of times.
for try in $(seq 12); do
  name="SIGTERM as the window shows, start $try"
  start_program 3
  W=""
  for _ in $(seq 2000); do
    W=$(xdotool search --onlyvisible --name '^Quorvane$' 2>/dev/null | head -n 1 || true)
    [ -n "$W" ] && break
    program_running || break
    sleep 0.005
  done
  [ -n "$W" ] || fail "$name: no window appeared"
  kill -TERM "$PROG_PID"
  wait_program 15
  expect_own_ending "$name"
done

# ---- SIGTERM at moments spread over the run ---------------------------------------------------
# A sequence of commands keeps the program busy with one thing after another; the signal comes at
# a different moment of it each time, from the instant the window is shown on.
for at in 0 0.05 0.2 0.45 0.8 1.3 2.1; do
  name="SIGTERM ${at} s into a busy run"
  log "$name"
  start_program 2
  wait_window
  (xdotool windowfocus --sync "$W" && xdotool key --delay 40 1 t j 3 i u a q w s question 5 v) \
    >/dev/null 2>&1 &
  keys_pid=$!
  sleep "$at"
  kill -TERM "$PROG_PID"
  wait_program 15
  wait "$keys_pid" 2>/dev/null || true
  expect_own_ending "$name"
done

finish
