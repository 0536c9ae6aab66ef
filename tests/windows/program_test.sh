#!/usr/bin/env bash
# quorvane.exe under Wine, as a user runs it: the question answered on its console, the help
# window, a walk that is mirror-symmetric, PrtSc's and F12's pictures in the Pictures folder, Esc,
# and the exact text of the console with status 0; the options and the picture between bars;
# then a word for an answer, and the warning tone measured through SDL's disk audio output.
#
#   bash program_test.sh WINDOWS-BUILD-DIR
source "$(dirname "$0")/lib.sh"

# A screen with room for the 1280 x 960 window and the frame Windows puts around it.
start_xvfb 1600x1200

# The prefix's Pictures folder, emptied of earlier runs' pictures.
pictures=$(find "$WINEPREFIX/drive_c/users" -mindepth 2 -maxdepth 2 -name Pictures | head -n 1)
[ -n "$pictures" ] || { fail "the prefix has no Pictures folder"; finish; }
rm -f "$pictures"/quorvane-*.png

log "answer 3: the help window, then the walk"
start_program 3
wait_window
expect_help_window
send_keys 1
sleep 1
# Back quote stops the drawing, so the capture is of a picture that holds still.
send_keys grave
wait_still walk || fail "the picture still changes after back quote"
lit=$(lit_pixels "$WORK/walk.png")
[ "$lit" -gt 40000 ] || fail "the walk is not drawn ($lit pixels lit)"
expect_mirror_symmetric "$WORK/walk.png"
# The window is twice the picture: each picture pixel a whole 2x2 block, nothing blurred.
[ "$(image_size "$WORK/walk.png")" = 1280x960 ] || fail "the window is $(image_size "$WORK/walk.png")"
expect_whole_blocks "$WORK/walk.png"

log "PrtSc: the picture as a PNG in the Pictures folder"
send_keys Print
saved=""
for _ in $(seq 50); do
  saved=$(find "$pictures" -name 'quorvane-*.png' | head -n 1)
  [ -n "$saved" ] && break
  sleep 0.1
done
if [ -z "$saved" ]; then
  fail "PrtSc saved no picture in $pictures"
else
  echo "saved $(basename "$saved")"
  [[ "$(basename "$saved")" =~ ^quorvane-[0-9]{8}-[0-9]{6}\.png$ ]] ||
    fail "the picture's name is $(basename "$saved")"
  [ "$(image_size "$saved")" = 640x480 ] || fail "the picture is $(image_size "$saved")"
  convert "$saved" -scale 1280x960! "$WORK/saved-large.png"
  [ "$(differing_pixels "$WORK/saved-large.png" "$WORK/walk.png")" -eq 0 ] ||
    fail "the saved picture is not the one shown"
fi

log "F12, the capture key no desktop takes: another picture beside it"
send_keys F12
for _ in $(seq 50); do
  [ "$(find "$pictures" -name 'quorvane-*.png' | wc -l)" -ge 2 ] && break
  sleep 0.1
done
[ "$(find "$pictures" -name 'quorvane-*.png' | wc -l)" -eq 2 ] ||
  fail "F12 saved no second picture in $pictures"

log "Esc: the parting text, exactly, and status 0"
send_keys Escape
wait_program
expect_status "Esc" 0
# The console's text as Windows writes it, each line ending in CR LF; the answer is not echoed.
{
  printf '1 - EGA   640 x 350 x 16\n2 - VGA   640 x 350\n3 - VGA   640 x 480\n\n'
  printf 'What type of display? '
  printf '%s\n' "Seriously though, we're a bit strapped this month." \
    "Send us a gift in return for this fine product." \
    "Smokes, tapes, money, kugerands, twigs, fine inscense," \
    "money, guitars, friends, whatever you can spare." \
    "Enjoy it." "" "     Dovin Corvash" "     1407 Larkspur Lane" "     Fennimore, WI 53809" "" \
    "P.S. - please, please, please, we are starving college" \
    "       students with no shame.  send gift today, it's easy." "" \
    "P.P.S. - this is untested in color or VGA, please let me know" \
    "         how it turns out."
} | sed 's/$/\r/' | head -c -1 >"$WORK/want"
# sed gave the question's line its own CR LF; it has none.
python3 - "$WORK/want" <<'PY'
import sys
p = sys.argv[1]
s = open(p, "rb").read().replace(b"display? \r\nSeriously", b"display? Seriously")
open(p, "wb").write(s + b"\n")
PY
if ! cmp -s "$WORK/want" "$WORK/out"; then
  fail "the console's text is not the menu and the parting text"
  diff <(od -c "$WORK/want") <(od -c "$WORK/out") | head -n 20 >&2 || true
fi
[ ! -s "$WORK/err" ] || fail "standard error: $(cat "$WORK/err")"

log "options: --mode, --window of another shape, --keys; the picture between black bars"
start_program "" --mode 3 --window 1000x600 --keys 1
wait_window
sleep 1
send_keys grave
wait_still bars || fail "the picture still changes after back quote"
expect_letterbox bars 1000 600 800 600 100 0
send_keys Escape
wait_program
expect_status "options" 0
grep -q "What type of display" "$WORK/out" && fail "--mode asked the question all the same"

log "a word: the warning tone, auto-detection"
start_program hello SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$(windows_path "$WORK/tone.raw")"
wait_window
send_keys Escape
wait_program
expect_status "a word" 0
grep -q 'What type of display? Auto-detection\.\.\.\.' "$WORK/out" ||
  fail "no auto-detection notice after the question"
# The tone as the audio device received it: 16-bit mono samples at 48 kHz. A square wave of
# f Hz changes sign 2f times a second.
if [ ! -s "$WORK/tone.raw" ]; then
  fail "no audio written"
else
  read -r sounding changes < <(od -An -v -td2 -w2 "$WORK/tone.raw" | awk '
    $1 != 0 { n++; s = ($1 > 0) ? 1 : -1; if (last != 0 && s != last) c++; last = s }
    END { print n + 0, c + 0 }')
  if [ "$sounding" -eq 0 ]; then
    fail "the warning tone was silent"
  else
    hz=$(awk -v n="$sounding" -v c="$changes" 'BEGIN { printf "%d", c / 2 / (n / 48000) + 0.5 }')
    ms=$(awk -v n="$sounding" 'BEGIN { printf "%d", n / 48 + 0.5 }')
    echo "tone: about $hz Hz for $ms ms"
    { [ "$hz" -ge 860 ] && [ "$hz" -le 900 ]; } || fail "tone is $hz Hz, want 880"
    { [ "$ms" -ge 70 ] && [ "$ms" -le 300 ]; } || fail "tone lasts $ms ms, want about 100"
  fi
fi

finish
