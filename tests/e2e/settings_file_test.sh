#!/usr/bin/env bash
# The settings file in real runs: the usual file gives the display mode (no question), the
# window's size and the pictures folder, a line it cannot take is told naming the file and the
# line and the run goes on; the command line overrides it; --default-mode, as the desktop's
# entry starts the program, gives way to it; --config FILE reads another, --config none none;
# and screensaver mode reads it too.
source "$(dirname "$0")/lib.sh"

skip_unless_tools identify cc
start_xvfb

conf="$XDG_CONFIG_HOME/quorvane/quorvane.conf"
mkdir -p "$(dirname "$conf")" "$WORK/pictures"

# Runs the program with these options and ANSWER on its input, takes a picture with PrtSc once
# the window is there, ends the run with Esc, and sets SIZE to the picture's size.
picture_of_run() {
  local answer=$1
  shift
  rm -f "$WORK"/pictures/*.png
  printf '%s\n' "$answer" >"$WORK/answer"
  "$BIN" "$@" <"$WORK/answer" >"$WORK/out" 2>"$WORK/err" &
  PROG_PID=$!
  wait_window
  sleep 0.5
  send_keys Print
  SIZE=none
  for _ in $(seq 50); do
    local shot
    shot=$(find "$WORK/pictures" -name 'quorvane-*.png' | head -n 1)
    if [ -n "$shot" ]; then
      SIZE=$(image_size "$shot")
      break
    fi
    sleep 0.1
  done
  send_keys Escape
  wait_program
}

log "the usual file: its mode (nothing asked), its window, its pictures folder; a bad line told"
printf '%s\n' "# the settings that stay" "mode = vga350" "window = 800x600" "bogus = 1" \
  "pictures-folder = $WORK/pictures" >"$conf"
"$BIN" </dev/null >"$WORK/out" 2>"$WORK/err" &
PROG_PID=$!
wait_window
wait_window_size 800x600 || fail "the file's window: $(xdotool getwindowgeometry "$W")"
send_keys Escape
wait_program
expect_status "the usual file" 0
expect_parting_text "the usual file"
grep -q "What type of display" "$WORK/out" && fail "the file's mode: the question was asked"
[ "$(cat "$WORK/err")" = "quorvane: $conf:4: unknown setting 'bogus'; the line is left out" ] ||
  fail "the bad line: standard error is '$(cat "$WORK/err")'"

printf '%s\n' "mode = vga350" "pictures-folder = $WORK/pictures" >"$conf"
# Each case: what is answered on standard input, the options, and the picture's size.
while IFS='|' read -r name answer args want; do
  log "$name"
  read -r -a options <<<"$args"
  picture_of_run "$answer" "${options[@]}"
  expect_status "$name" 0
  [ "$SIZE" = "$want" ] || fail "$name: the picture is $SIZE, want $want"
done <<'CASES'
the file's mode|||640x350
the command line's mode over the file's||--mode 3|640x480
the desktop entry's --default-mode gives way to the file's mode||--default-mode 3|640x350
CASES

log "--config none: no file, so the question is asked"
picture_of_run 3 --config none --pictures-folder "$WORK/pictures"
expect_status "--config none" 0
grep -q "What type of display" "$WORK/out" || fail "--config none: the question was not asked"
[ "$SIZE" = 640x480 ] || fail "--config none: the picture is $SIZE"

log "--config FILE: that file instead"
printf '%s\n' "mode = ega" "pictures-folder = $WORK/pictures" >"$WORK/other.conf"
picture_of_run "" --config "$WORK/other.conf"
expect_status "--config FILE" 0
[ "$SIZE" = 640x350 ] || fail "--config FILE: the picture is $SIZE"

log "--config naming no file: one line and status 2, before any window"
STATUS=0
timeout 10 "$BIN" --config "$WORK/none.conf" </dev/null >"$WORK/out" 2>"$WORK/err" || STATUS=$?
expect_status "--config naming no file" 2
[ "$(cat "$WORK/err")" = \
  "quorvane: cannot read the settings file $WORK/none.conf: No such file or directory" ] ||
  fail "--config naming no file: standard error is '$(cat "$WORK/err")'"

log "screensaver mode reads it too: fps = true shows the frame rate, unless --config none"
cc -o "$WORK/saver_window" "$E2E_DIR/saver_window.c" -lX11
# The window's own setting is no fault in screensaver mode.
printf '%s\n' "fps = true" "fullscreen = true" >"$conf"
coproc WINDOW { "$WORK/saver_window" 640 480 2>>"$WORK/window.err"; }
HELPER_PIDS+=("$WINDOW_PID")
read -r -t 10 W <&"${WINDOW[0]}" || {
  echo "the window client did not start" >&2
  exit 1
}
# A frozen walk, so that only the label can differ between the two runs.
walk=(--seed 7 --draw-mode lines --keys "$(printf 'L%.0s' $(seq 500)) ")
for run in with none; do
  config=()
  [ "$run" = none ] && config=(--config none)
  "$BIN" --window-id "$W" "${config[@]}" "${walk[@]}" </dev/null >"$WORK/out" 2>"$WORK/err" &
  PROG_PID=$!
  sleep 2
  wait_still "saver-$run" || fail "screensaver, $run: the picture does not hold still"
  convert "$WORK/saver-$run.png" -crop 120x40+0+440 +repage "$WORK/corner-$run.png"
  kill -TERM "$PROG_PID"
  wait_program
  [ ! -s "$WORK/err" ] || fail "screensaver, $run: on standard error: $(cat "$WORK/err")"
done
[ "$(differing_pixels "$WORK/corner-with.png" "$WORK/corner-none.png")" -gt 50 ] ||
  fail "screensaver: the file's fps = true shows no frame rate"

finish
