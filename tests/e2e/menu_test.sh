#!/usr/bin/env bash
# The display question answered every way: 1 and 2 open the 640 x 350 modes, a word detects the
# display after the 880 Hz warning tone and opens 640 x 480.
source "$(dirname "$0")/lib.sh"

start_xvfb

# Runs the walk for a moment in the mode the answer picks, captures it, then ends with Esc.
# Leaves the capture in $WORK/NAME.png.
walk_and_end() {
  local answer=$1 name=$2
  shift 2
  start_program "$answer" "$@"
  wait_window
  sleep 0.3
  send_keys 1
  sleep 1
  # Back quote stops the drawing, so the capture is of a picture that holds still.
  send_keys grave
  wait_still "$name" || fail "answer $answer: the picture still changes after back quote"
  send_keys Escape
  wait_program
  expect_status "answer $answer" 0
  expect_parting_text "answer $answer"
}

# Whether a capture shows the walk, mirrored left to right about the centre column 319. Every
# mode is 640 pixels wide, shown in 1280 columns: picture column x is window columns 2x and
# 2x + 1, and its mirror 638 - x. So window columns 0..1277 mirror exactly; the bound leaves
# room for the renderer's filtering of rows.
expect_walk() {
  local name=$1 what=$2 lit across
  lit=$(lit_pixels "$WORK/$name.png")
  [ "$lit" -gt 40000 ] || fail "$what: the walk is not drawn ($lit pixels lit)"
  convert "$WORK/$name.png" -crop 1278x960+0+0 +repage "$WORK/$name-crop.png"
  convert "$WORK/$name-crop.png" -flop "$WORK/$name-flop.png"
  across=$(differing_pixels "$WORK/$name-crop.png" "$WORK/$name-flop.png")
  echo "$what: $lit pixels lit, $across unlike their mirror image"
  [ "$across" -le 3000 ] || fail "$what: not symmetric left to right ($across pixels)"
}

# Under Xvfb GL is Mesa's CPU rasteriser, so the program takes its own software path by itself;
# answer 2 names the GL renderer, and the program takes its own path all the same, since a GL
# on the CPU would cost several times as much for the same picture.
for run in "1 software" "2 opengl"; do
  read -r answer renderer <<<"$run"
  log "answer $answer: a 640x350 picture in the 1280x960 window ($renderer renderer named)"
  if [ "$renderer" = opengl ]; then
    walk_and_end "$answer" "mode$answer" SDL_RENDER_DRIVER=opengl QUORVANE_STATS=1 \
      "${GL_LOADED[@]}"
    grep -q "quorvane stats:.* path=software" "$WORK/err" ||
      fail "answer $answer: SDL_RENDER_DRIVER=opengl on a CPU GL did not take the software path"
  else
    walk_and_end "$answer" "mode$answer"
  fi
  [ "$(image_size "$WORK/mode$answer.png")" = "1280x960" ] || fail "answer $answer: window size"
  expect_walk "mode$answer" "answer $answer"
done

log "a word: the warning tone, auto-detection, 640x480"
walk_and_end hello detected SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$WORK/tone.raw"
grep -q 'What type of display? Auto-detection\.\.\.\.$' "$WORK/out" ||
  fail "no auto-detection notice after the question"
expect_walk detected "detected"
# Detection picks 640 x 480: the window is exactly twice the picture, so every picture pixel is
# a whole 2x2 block.
expect_whole_blocks "$WORK/detected.png" "detected mode is not 640x480 shown at twice its size"

# The tone as the audio device received it: 16-bit mono samples at 48 kHz. Count its samples
# and the sign changes among them: a square wave of f Hz changes sign 2f times a second.
if [ ! -s "$WORK/tone.raw" ]; then
  fail "no audio written"
else
  read -r sounding changes < <(od -An -v -td2 -w2 "$WORK/tone.raw" | awk '
    $1 != 0 { n++; s = ($1 > 0) ? 1 : -1; if (last != 0 && s != last) c++; last = s }
    END { print n + 0, c + 0 }')
  echo "tone: $sounding samples sounding, $changes sign changes"
  if [ "$sounding" -eq 0 ]; then
    fail "the warning tone was silent"
  else
    hz=$(awk -v n="$sounding" -v c="$changes" 'BEGIN { printf "%d", c / 2 / (n / 48000) + 0.5 }')
    ms=$(awk -v n="$sounding" 'BEGIN { printf "%d", n / 48 + 0.5 }')
    echo "tone: about $hz Hz for $ms ms"
    { [ "$hz" -ge 860 ] && [ "$hz" -le 900 ]; } || fail "tone is $hz Hz, want 880"
    # The device plays in real time: on a loaded machine the stop can come a little late.
    { [ "$ms" -ge 70 ] && [ "$ms" -le 300 ]; } || fail "tone lasts $ms ms, want about 100"
  fi
fi

finish
