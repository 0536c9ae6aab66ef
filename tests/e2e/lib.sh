# shellcheck shell=bash
# Shared by the end-to-end tests: each runs the real binary ($1) in a real X window under its own
# Xvfb, drives it with xdotool, looks at it with ImageMagick, and leaves nothing running.
# Sourced, not run. With KEEP_E2E set, the screenshots and output are kept.

set -euo pipefail
# shellcheck source=../skip.sh
source "$(dirname "${BASH_SOURCE[0]}")/../skip.sh"

if [ $# -lt 1 ] || [ ! -x "$1" ]; then
  echo "usage: bash $0 PATH-TO-QUORVANE" >&2
  exit 2
fi
BIN=$(realpath "$1")
# The tests that source this file find their helpers (wm_delete.c, pty_interrupt.py) here.
# shellcheck disable=SC2034
E2E_DIR=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
WORK=$(mktemp -d "${TMPDIR:-/tmp}/quorvane-e2e.XXXXXX")
XVFB_PID=""
PROG_PID=""
HELPER_PIDS=()  # other programs a test starts on its display, stopped before the server
STATUS=""
FAILURES=0

# No audio device of any kind unless a test asks for one: the tone is then silence.
export SDL_AUDIODRIVER=none
# No settings file of the machine's user changes what a test sees: the usual one is looked for
# in a folder of the test's own, where none is unless the test puts one there.
export XDG_CONFIG_HOME="$WORK/config"

# Settings for a run that loads GL (Mesa's swrast driver under Xvfb). In the sanitizer
# build leak checking is on for every run, with system libraries' own leaks suppressed by
# library name (tests/sanitize/lsan.supp); but swrast keeps allocations it never frees and is
# unloaded before the check at exit, so its leaks name no library and cannot be suppressed.
# Only such runs go without the leak check; address and undefined-behaviour checks stay on.
# shellcheck disable=SC2034  # used by the tests that source this file
if ldd "$BIN" 2>/dev/null | grep -q libasan; then GL_LOADED=(ASAN_OPTIONS=detect_leaks=0); else GL_LOADED=(); fi

cleanup() {
  if [ -n "$PROG_PID" ]; then
    kill -KILL "$PROG_PID" 2>/dev/null || true
    wait "$PROG_PID" 2>/dev/null || true
  fi
  local pid
  for pid in "${HELPER_PIDS[@]}"; do
    kill -TERM "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
  if [ -n "$XVFB_PID" ]; then
    kill -TERM "$XVFB_PID" 2>/dev/null || true
    wait "$XVFB_PID" 2>/dev/null || true
  fi
  if [ -n "${KEEP_E2E:-}" ]; then
    echo "screenshots and output kept in $WORK" >&2
  else
    rm -rf "$WORK"
  fi
}
trap cleanup EXIT

log() { echo "== $*"; }

fail() {
  echo "FAIL: $*" >&2
  FAILURES=$((FAILURES + 1))
}

# Ends the script with the verdict.
finish() {
  if [ "$FAILURES" -ne 0 ]; then
    echo "$FAILURES check(s) failed" >&2
    exit 1
  fi
  echo "all checks passed"
}

# Starts Xvfb on a display number that the server itself finds free (-displayfd: it writes the
# number once it is ready), so that the tests run beside other X servers, and exports DISPLAY.
# The screen is 1280x1024 at 24 bits per pixel unless a size (WxH) and a depth are given.
start_xvfb() {
  local size=${1:-1280x1024} depth=${2:-24} n=""
  shift 2 2>/dev/null || shift $#
  skip_unless_tools Xvfb xdpyinfo xdotool import
  : >"$WORK/xvfb-display"
  # Any further arguments go to the server as they are (-extension MIT-SHM, say).
  Xvfb -displayfd 3 -screen 0 "${size}x${depth}" -nolisten tcp -noreset "$@" \
    3>"$WORK/xvfb-display" >"$WORK/xvfb.log" 2>&1 &
  XVFB_PID=$!
  for _ in $(seq 200); do
    # The number comes with a newline; until that is there the server is not ready.
    if IFS= read -r n <"$WORK/xvfb-display"; then break; fi
    n=""
    if ! kill -0 "$XVFB_PID" 2>/dev/null; then break; fi
    sleep 0.05
  done
  if [ -z "$n" ] || ! xdpyinfo -display ":$n" >/dev/null 2>&1; then
    echo "Xvfb did not start:" >&2
    cat "$WORK/xvfb.log" >&2 || true
    exit 1
  fi
  export DISPLAY=":$n"
}

stop_xvfb() {
  kill -TERM "$XVFB_PID" 2>/dev/null || true
  wait "$XVFB_PID" 2>/dev/null || true
  XVFB_PID=""
  unset DISPLAY
}

# Starts the program with ANSWER as the display question's answer and optional VAR=value
# settings for its environment. Its output goes to $WORK/out, its errors to $WORK/err.
start_program() {
  local answer=$1
  shift
  printf '%s\n' "$answer" >"$WORK/answer"
  env "$@" "$BIN" <"$WORK/answer" >"$WORK/out" 2>"$WORK/err" &
  PROG_PID=$!
}

# Whether the program is still running (a finished one stays a zombie until waited for).
program_running() {
  local state
  state=$(awk '{print $3}' "/proc/$PROG_PID/stat" 2>/dev/null || true)
  [ -n "$state" ] && [ "$state" != "Z" ]
}

# Waits up to SECONDS (default 10) for the program to end and sets STATUS to its exit status.
wait_program() {
  local limit=${1:-10}
  for _ in $(seq $((limit * 20))); do
    program_running || break
    sleep 0.05
  done
  if program_running; then
    fail "the program did not end within $limit s"
    kill -KILL "$PROG_PID" 2>/dev/null || true
  fi
  STATUS=0
  wait "$PROG_PID" || STATUS=$?
  PROG_PID=""
}

# Waits for the program's window to be mapped and sets W to its id.
wait_window() {
  W=""
  for _ in $(seq 200); do
    W=$(xdotool search --onlyvisible --name '^Quorvane$' 2>/dev/null | head -n 1 || true)
    if [ -n "$W" ]; then return 0; fi
    if ! program_running; then break; fi
    sleep 0.05
  done
  fail "no window titled Quorvane appeared"
  echo "--- program output:" >&2
  cat "$WORK/out" "$WORK/err" >&2 || true
  exit 1
}

# Sends xdotool key names to the window. There is no window manager, so the window is given
# the focus directly (windowactivate needs one); without the focus modifiers are lost.
send_keys() {
  xdotool windowfocus --sync "$W"
  xdotool key --delay 30 "$@"
}

# Captures the window into $WORK/NAME.png.
screenshot() {
  import -window "$W" "$WORK/$1.png"
}

# Waits up to 5 s for the picture to hold still (two captures 0.2 s apart alike) and leaves the
# capture in $WORK/NAME.png. Returns 1 if it never does.
wait_still() {
  local name=$1
  screenshot "$name"
  for _ in $(seq 25); do
    sleep 0.2
    screenshot "$name-next"
    if [ "$(differing_pixels "$WORK/$name.png" "$WORK/$name-next.png")" = 0 ]; then return 0; fi
    mv "$WORK/$name-next.png" "$WORK/$name.png"
  done
  return 1
}

# Waits up to 5 s for the window to show what $WORK/WANT.png shows; leaves the last capture in
# $WORK/NAME.png. Returns 1 if it never does.
wait_shows() {
  local name=$1 want=$2
  for _ in $(seq 25); do
    screenshot "$name"
    if [ "$(differing_pixels "$WORK/$name.png" "$WORK/$want.png")" = 0 ]; then return 0; fi
    sleep 0.2
  done
  return 1
}

# How many pixels of an image are not black.
lit_pixels() {
  convert "$1" -colorspace gray -threshold 0 -format '%[fx:int(mean*w*h+0.5)]' info:
}

# How many pixels differ between two images of the same size.
differing_pixels() {
  compare -metric AE "$1" "$2" null: 2>&1 || true
}

# Fails unless a screenshot of a 640x480 picture at exactly twice its size is mirror-symmetric
# about the centre (319, 239): sampling gives the picture back, and the point (x, y) mirrors to
# (638 - x, 478 - y), so the part with all four images on screen is columns 0..638 and rows
# 0..478.
expect_mirror_symmetric() {
  local across down
  convert "$1" -sample 640x480! -crop 639x479+0+0 +repage "$WORK/picture.png"
  convert "$WORK/picture.png" -flop "$WORK/flop.png"
  convert "$WORK/picture.png" -flip "$WORK/flip.png"
  across=$(differing_pixels "$WORK/picture.png" "$WORK/flop.png")
  down=$(differing_pixels "$WORK/picture.png" "$WORK/flip.png")
  echo "pixels unlike their mirror image: $across left-right, $down top-bottom"
  [ "$across" -eq 0 ] || fail "not symmetric left to right: $across pixels differ"
  [ "$down" -eq 0 ] || fail "not symmetric top to bottom: $down pixels differ"
}

# Fails unless a 1280x960 screenshot of a 640x480 picture is crisp: every window pixel a whole
# copy of a picture pixel, each picture pixel a 2x2 block. $2 names the case in the failure.
expect_whole_blocks() {
  local blur
  convert "$1" -sample 640x480! -scale 1280x960! "$WORK/blocks.png"
  blur=$(differing_pixels "$1" "$WORK/blocks.png")
  [ "$blur" -eq 0 ] || fail "${2:+$2: }$blur window pixels are not whole copies of a picture pixel"
}

# Width and height of an image, as WxH.
image_size() {
  identify -format '%wx%h' "$1"
}

# Waits for the picture to hold still as $WORK/help.png and checks that it shows the help window
# in the middle of a black screen (a 1280 x 960 window).
expect_help_window() {
  wait_still help || fail "the help window does not hold still"
  convert "$WORK/help.png" -crop 240x240+520+360 +repage "$WORK/help-middle.png"
  convert "$WORK/help.png" -crop 200x100+0+0 +repage "$WORK/help-corner.png"
  [ "$(lit_pixels "$WORK/help-middle.png")" -gt 20000 ] || fail "no help window in the middle"
  [ "$(lit_pixels "$WORK/help-corner.png")" -eq 0 ] || fail "the help window fills the corner"
}

# Waits up to 2.5 s for the window to take the size WxH.
wait_window_size() {
  for _ in $(seq 25); do
    [ "$(xdotool getwindowgeometry "$W" | awk '/Geometry/ {print $2}')" = "$1" ] && return 0
    sleep 0.1
  done
  return 1
}

# Checks that the screenshot $WORK/NAME.png of WIDTH x HEIGHT holds a picture of PW x PH at
# (PX, PY), lit, between black bars on the two sides it leaves free (left and right when PX > 0,
# else top and bottom). The picture is left in $WORK/NAME-picture.png.
expect_letterbox() {
  local name=$1 w=$2 h=$3 pw=$4 ph=$5 px=$6 py=$7
  local shot="$WORK/$name.png"
  [ "$(image_size "$shot")" = "${w}x${h}" ] ||
    fail "$name: the window is $(image_size "$shot"), want ${w}x${h}"
  local bars
  if [ "$px" -gt 0 ]; then
    bars="left:${px}x${h}+0+0 right:${px}x${h}+$((px + pw))+0"
  else
    bars="top:${w}x${py}+0+0 bottom:${w}x${py}+0+$((py + ph))"
  fi
  for bar in $bars; do
    convert "$shot" -crop "${bar#*:}" +repage "$WORK/$name-bar.png"
    [ "$(lit_pixels "$WORK/$name-bar.png")" -eq 0 ] || fail "$name: ${bar%%:*} bar is not black"
  done
  convert "$shot" -crop "${pw}x${ph}+${px}+${py}" +repage "$WORK/$name-picture.png"
  local lit
  lit=$(lit_pixels "$WORK/$name-picture.png")
  [ "$lit" -gt 40000 ] || fail "$name: no picture between the bars ($lit pixels lit)"
}

# The parting text's first and last lines.
expect_parting_text() {
  local what=$1
  # The answer is not echoed, so the first line follows the question on its line.
  if ! grep -q "Seriously though, we're a bit strapped this month.$" "$WORK/out" ||
    ! grep -q "^         how it turns out.$" "$WORK/out"; then
    fail "$what: no parting text"
    cat "$WORK/out" >&2
  fi
}

expect_status() {
  local what=$1 want=$2
  if [ "$STATUS" != "$want" ]; then
    fail "$what: exit status $STATUS, want $want"
    cat "$WORK/err" >&2 || true
  fi
}

# Starts the program with the given arguments and XDG_PICTURES_DIR on a file system of 8 KB of
# its own, mounted where only the program's run sees it (a PNG of a scatter is several times
# that), the folder $full; after the run, what the file system held is listed in $WORK/left. Returns 1, having
# started nothing, where no file system of its own can be mounted here.
start_on_full_disk() {
  local private_mount=(unshare --mount)
  [ "$(id -u)" = 0 ] || private_mount=(unshare --user --map-root-user --mount)
  full="$WORK/full"  # the folder, named by the tests' checks too
  mkdir -p "$full"
  # shellcheck disable=SC2016  # the inner script's own $1
  if ! "${private_mount[@]}" sh -c 'mount -t tmpfs -o size=8k tmpfs "$1"' sh "$full" 2>/dev/null; then
    echo "skipped: no file system of its own can be mounted here (${private_mount[*]})"
    return 1
  fi
  # shellcheck disable=SC2016  # the inner script's own $1, $2 and $@
  "${private_mount[@]}" bash -c '
    mount -t tmpfs -o size=8k tmpfs "$1" || exit 99
    status=0
    XDG_PICTURES_DIR="$1" "${@:3}" || status=$?
    ls -A "$1" >"$2"
    exit "$status"' sh "$full" "$WORK/left" "$BIN" "$@" </dev/null >"$WORK/out" 2>"$WORK/err" &
  PROG_PID=$!
}

# Starts the program with VAR=value settings, then --, then its options; nothing on its input.
start_with_env() {
  local settings=()
  while [ "$1" != -- ]; do
    settings+=("$1")
    shift
  done
  shift
  env "${settings[@]}" "$BIN" "$@" </dev/null >"$WORK/out" 2>"$WORK/err" &
  PROG_PID=$!
}
