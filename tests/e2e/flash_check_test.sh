#!/usr/bin/env bash
# The flash check tool on files that ffmpeg makes (a video, a GIF, an animated PNG), on runs of
# the program, and on what it cannot use: status 0 within the limit, 1 over it, 2 with one line
# on standard error for a bad command line or a file it cannot read. Then the program's own
# recordings: one that flashes past the limit says so once it is written, and one made with
# flashing reduced passes the tool's check.
#
#   bash flash_check_test.sh PATH-TO-FLASH-CHECK PATH-TO-QUORVANE
source "$(dirname "$0")/lib.sh"
skip_unless_tools ffmpeg ffprobe
QUORVANE=$(realpath "${2:?usage: flash_check_test.sh PATH-TO-FLASH-CHECK PATH-TO-QUORVANE}")

# Runs the tool; sets STATUS and leaves its output in $WORK/out and $WORK/err.
check() {
  STATUS=0
  timeout 120 "$BIN" "$@" </dev/null >"$WORK/out" 2>"$WORK/err" || STATUS=$?
}

expect_line() {
  grep -qF -e "$2" "$WORK/out" || fail "$1: no line '$2' in: $(cat "$WORK/out" "$WORK/err")"
}

# make NAME FILTER [ARGS...]: a 3-second clip of 160x120 made by the filter from a black source.
make_clip() {
  local name=$1 rate=$2 filter=$3
  shift 3
  ffmpeg -v error -f lavfi -i "color=c=black:s=160x120:r=$rate:d=3" -vf "$filter" "$@" \
    "$WORK/$name" </dev/null || fail "ffmpeg could not make $name"
}
grey_at() {  # grey_at HZ: the whole picture white, then black, HZ times a second
  echo "geq=r='if(lt(mod(T*$1\\,1)\\,0.5)\\,255\\,0)':g='if(lt(mod(T*$1\\,1)\\,0.5)\\,255\\,0)':b='if(lt(mod(T*$1\\,1)\\,0.5)\\,255\\,0)'"
}

log "files: a video, a GIF and an animated PNG, within the limit and over it"
make_clip two.mp4 60 "$(grey_at 2)" -pix_fmt yuv420p
make_clip four.mp4 60 "$(grey_at 4)" -pix_fmt yuv420p
make_clip two.apng 30 "$(grey_at 2)" -plays 0 -f apng
# Saturated red against dark red, a frame each at 20 frames a second: red flashes alone.
make_clip red.gif 20 "geq=r='if(mod(N\\,2)\\,85\\,170)':g=0:b=0" -f gif
# Each case: file|status|a line the report must hold
cases=(
  "two.mp4|0|general flashes: 2 flashes (4 transitions)"
  "four.mp4|1|general flashes: 4 flashes (8 transitions)"
  "two.apng|0|within the limit of 3 flashes in any second"
  "red.gif|1|red flashes: 10 flashes (20 transitions)"
  "red.gif|1|general flashes: none"
)
for c in "${cases[@]}"; do
  IFS='|' read -r file status line <<<"$c"
  check "$WORK/$file"
  expect_status "$file" "$status"
  expect_line "$file" "$line"
  [ ! -s "$WORK/err" ] || fail "$file: stderr has: $(cat "$WORK/err")"
done
check "$WORK/four.mp4"
expect_line "four.mp4" "over the limit: more than 3 flashes in a second"

log "a file whose name begins with a dash and holds a colon, after --"
cp "$WORK/four.mp4" "$WORK/-odd name:1.mp4"
pushd "$WORK" >/dev/null
check -- "-odd name:1.mp4"
popd >/dev/null
expect_status "the odd name" 1
expect_line "the odd name" "general flashes: 4 flashes (8 transitions)"

log "a picture shown larger is checked more strictly"
# A square of 20x20 flashing 10 times a second in a corner: under a quarter of the field when
# the picture fills a 1024x768 screen, over it when shown twice as large.
make_clip corner.mp4 60 "geq=lum='if(lt(X\\,20)*lt(Y\\,20)*lt(mod(T*10\\,1)\\,0.5)\\,235\\,16)':cb=128:cr=128" -pix_fmt yuv444p
check "$WORK/corner.mp4"
expect_status "the square at 1024x768" 0
check --shown 2048x1536 "$WORK/corner.mp4"
expect_status "the square at 2048x1536" 1

log "runs of the program: Q flashes past the limit, and not with flashing reduced"
check --run --mode vga350 --seed 7 --keys " 1" --at 1 Q --seconds 3
expect_status "Q" 1
expect_line "Q" "flash-check: a run in mode vga350, seed 7, 3 s, flashing not reduced"
check --run --mode vga350 --seed 7 --keys " 1" --at 1 Q --seconds 3 --reduce-flashing
expect_status "Q with flashing reduced" 0
expect_line "Q with flashing reduced" "within the limit of 3 flashes in any second"

log "the screensaver's run in automatic mode: over the limit, and not with flashing reduced"
check --run --saver --auto --mode ega --seed 3 --seconds 3
expect_status "the screensaver" 1
expect_line "the screensaver" "a screensaver's run in automatic mode in mode ega, seed 3, 3 s"
check --run --saver --auto --mode ega --seed 3 --seconds 3 --reduce-flashing
expect_status "the screensaver with flashing reduced" 0

log "what it cannot use: one line on stderr, nothing on stdout, status 2"
echo "not a picture" >"$WORK/text.txt"
head -c 2000 "$WORK/four.mp4" >"$WORK/cut.mp4"
mkdir "$WORK/folder"
# Each case: the arguments, separated by |, and what the line must say.
cases=(
  "$WORK/text.txt|cannot decode '$WORK/text.txt' as a video, GIF or animated PNG (ffmpeg: "
  "$WORK/cut.mp4|cannot decode '$WORK/cut.mp4'"
  "$WORK/missing.mp4|cannot read '$WORK/missing.mp4': No such file or directory"
  "$WORK/folder|'$WORK/folder' is a folder, not a file"
  "|nothing to check: a FILE, or --run"
  "--bogus|unknown option '--bogus'"
  "--shown|0x9|$WORK/two.mp4|invalid value '0x9' for --shown"
  "--rate|0|$WORK/two.mp4|invalid value '0' for --rate"
  "--run|--mode|7|invalid value '7' for --mode"
  "--run|--keys|$(printf 'a\177')|no key gives '\\x7f'"
  "--run|--seconds|0|invalid value '0' for --seconds"
  "--run|--at|5|Q|--seconds|2|come after the run's end"
  "--run|$WORK/two.mp4|a run or a file, not both"
  "--run|--rate|30|no --rate"
  "--run|--auto|--auto is for --saver"
  "--run|--saver|--at|1|Q|no --at"
  "--seed|3|$WORK/two.mp4|option '--seed' is for --run"
  "$WORK/two.mp4|$WORK/four.mp4|one file at a time"
)
for c in "${cases[@]}"; do
  IFS='|' read -r -a args <<<"$c"
  want=${args[-1]}
  unset 'args[-1]'
  check "${args[@]}"
  expect_status "${args[*]}" 2
  [ ! -s "$WORK/out" ] || fail "${args[*]}: stdout has: $(cat "$WORK/out")"
  [ "$(wc -l <"$WORK/err")" -eq 1 ] || fail "${args[*]}: not one line: $(cat "$WORK/err")"
  grep -qF -e "$want" "$WORK/err" || fail "${args[*]}: stderr '$(cat "$WORK/err")' lacks '$want'"
done

log "recordings: past the limit one line says so when written; with flashing reduced none"
for reduced in no yes; do
  args=(--record "$WORK/q-$reduced.mp4" --duration 4 --seed 7 --keys " 1" --at 1:q)
  [ "$reduced" = yes ] && args+=(--reduce-flashing)
  STATUS=0
  timeout 120 "$QUORVANE" "${args[@]}" </dev/null >"$WORK/out" 2>"$WORK/said" || STATUS=$?
  expect_status "the recording, flashing reduced: $reduced" 0
  [ -s "$WORK/q-$reduced.mp4" ] || fail "flashing reduced $reduced: no recording"
  said=$(cat "$WORK/said")
  check "$WORK/q-$reduced.mp4"
  if [ "$reduced" = no ]; then
    expect_status "the recording past the limit, checked" 1
    line="^quorvane: $WORK/q-no.mp4 flashes more than 3 times a second: [0-9.]+ general flashes"
    line+=" in the second from [0-9.]+ s, [0-9.]+ red flashes in the second from [0-9.]+ s$"
    if [ "$(wc -l <"$WORK/said")" -ne 1 ] || ! grep -Eq "$line" "$WORK/said"; then
      fail "the recording past the limit: stderr is '$said'"
    fi
  else
    expect_status "the recording with flashing reduced, checked" 0
    [ -z "$said" ] || fail "the recording with flashing reduced: stderr has '$said'"
  fi
done

log "without ffmpeg: it says which package it needs"
STATUS=0
PATH=/nonexistent "$BIN" "$WORK/two.mp4" >"$WORK/out" 2>"$WORK/err" || STATUS=$?
expect_status "no ffmpeg" 2
grep -qF "is needed to read files (Debian package ffmpeg)" "$WORK/err" ||
  fail "no ffmpeg: stderr is '$(cat "$WORK/err")'"

finish
