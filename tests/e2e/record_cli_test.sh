#!/usr/bin/env bash
# The recorder's command line, with no display: a recording says nothing when standard error
# is not a terminal and redraws one progress line when it is; the lossless formats give the
# same bytes for the same options; the settings file counts, unless --config none; a quit
# signal finishes the file at its last whole frame, says how long it is and gives a status that
# is not 0; each bad input is one line, a status that is not 0, and no file left behind, an
# existing file of that name untouched.
#
#   bash record_cli_test.sh PATH-TO-QUORVANE
source "$(dirname "$0")/lib.sh"
skip_unless_tools ffprobe ffmpeg python3
export LC_ALL=C

# Runs the binary without a display; sets STATUS, leaves its output in $WORK/out and $WORK/err.
run_rec() {
  STATUS=0
  (cd "$WORK/files" && env -u DISPLAY -u WAYLAND_DISPLAY timeout 120 "$BIN" "$@" </dev/null \
    >"$WORK/out" 2>"$WORK/err") || STATUS=$?
}

frames_of() {
  ffprobe -v error -count_frames -select_streams v -show_entries stream=nb_read_frames \
    -of csv=p=0 "$1"
}

# Nothing but the named files in the folder: no hidden part left beside them.
expect_files() {
  local what=$1 want=$2 got
  got=$(cd "$WORK/files" && find . -mindepth 1 -maxdepth 1 -printf '%f\n' | sort | tr '\n' ' ')
  [ "$got" = "$want" ] || fail "$what: the folder holds '$got', want '$want'"
}

mkdir -p "$WORK/files"

log "a recording prints nothing where standard error is no terminal"
run_rec --record quiet.gif --duration 2 --seed 3 --keys 1
expect_status "quiet.gif" 0
if [ -s "$WORK/out" ] || [ -s "$WORK/err" ]; then
  fail "a recording printed: $(cat "$WORK/out" "$WORK/err")"
fi
[ "$(frames_of "$WORK/files/quiet.gif")" = 60 ] || fail "quiet.gif: not 60 frames"
expect_files "after a recording" "quiet.gif "
rm -f "$WORK/files/quiet.gif"

log "the lossless formats: the same options give the same bytes"
for f in same.gif same.apng same.mkv; do
  run_rec --record "1-$f" --duration 1.5 --mode 2 --seed 9 --keys "1T"
  expect_status "1-$f" 0
  run_rec --record "2-$f" --duration 1.5 --mode 2 --seed 9 --keys "1T"
  expect_status "2-$f" 0
  cmp -s "$WORK/files/1-$f" "$WORK/files/2-$f" || fail "$f: two recordings differ"
done
rm -f "$WORK/files/"*

log "the settings file counts for a recording, the window's settings no fault; --config none"
conf="$XDG_CONFIG_HOME/quorvane/quorvane.conf"
mkdir -p "$(dirname "$conf")"
printf '%s\n' "mode = 2" "seed = 9" "keys = 1" "fullscreen = true" >"$conf"
# The file's mode, seed and keys, with a key at a moment from the command line.
run_rec --record file.apng --duration 1.5 --at 1:T
expect_status "file.apng" 0
[ ! -s "$WORK/err" ] || fail "a recording with the settings file: $(cat "$WORK/err")"
run_rec --record given.apng --duration 1.5 --at 1:T --mode 2 --seed 9 --keys 1 --config none
expect_status "given.apng" 0
cmp -s "$WORK/files/file.apng" "$WORK/files/given.apng" ||
  fail "the settings file's mode, seed and keys did not count for the recording"
run_rec --record none.apng --duration 1.5 --at 1:T --mode 2 --seed 9 --config none
expect_status "none.apng" 0
cmp -s "$WORK/files/given.apng" "$WORK/files/none.apng" &&
  fail "--config none: the settings file's keys still counted"
rm -f "$WORK/files/"* "$conf"

log "Esc in --keys ends the recording early, as a finished file"
run_rec --record early.mkv --duration 30 --seed 4 --keys "$(printf '1\033')"
expect_status "early.mkv" 0
n=$(frames_of "$WORK/files/early.mkv")
if ! { [ -n "$n" ] && [ "$n" -ge 1 ] && [ "$n" -lt 60 ]; }; then fail "early.mkv holds $n frames"; fi
rm -f "$WORK/files/"*

log "on a terminal: one progress line, redrawn, erased at the end"
python3 - "$BIN" "$WORK/files/shown.mkv" >"$WORK/tty" <<'PY'
import os, pty, sys
pid, fd = pty.fork()
if pid == 0:
    os.execv(sys.argv[1], [sys.argv[1], "--record", sys.argv[2], "--duration", "20",
                           "--seed", "1", "--keys", "1"])
out = b""
while True:
    try:
        chunk = os.read(fd, 4096)
    except OSError:
        break
    if not chunk:
        break
    out += chunk
_, status = os.waitpid(pid, 0)
sys.stdout.write(out.decode("utf-8", "replace"))
sys.stdout.write("\nstatus %d\n" % os.waitstatus_to_exitcode(status))
PY
grep -q "status 0" "$WORK/tty" || fail "the recording on a terminal failed: $(cat "$WORK/tty")"
grep -Eq "recording .*shown\.mkv: [0-9.]+ s of 20\.0 s, [0-9]+ frames/s, [0-9]+ s left" "$WORK/tty" ||
  fail "no progress line on the terminal: $(cat -v "$WORK/tty")"
[ "$(grep -c $'\r' "$WORK/tty")" -ge 1 ] || fail "the progress line is not redrawn in place"
rm -f "$WORK/files/"*

log "a quit signal finishes the file at its last whole frame, says how long, status 128+N"
for cut in INT:mkv TERM:apng HUP:mp4 INT:gif; do
  sig=${cut%:*} ext=${cut#*:}
  STATUS=0
  (cd "$WORK/files" && exec env -u DISPLAY "$BIN" --record "cut.$ext" --duration 3000 --seed 2 \
    --keys 1 </dev/null >"$WORK/out" 2>"$WORK/err") &
  pid=$!
  sleep 1.5
  kill -s "$sig" "$pid"
  wait "$pid" || STATUS=$?
  want=$((128 + $(kill -l "$sig")))
  expect_status "SIG$sig" "$want"
  secs=$(sed -n "s/^quorvane: recording interrupted: cut\\.$ext holds \\([0-9.]*\\) seconds\$/\\1/p" \
    "$WORK/err")
  [ -n "$secs" ] || fail "SIG$sig: no line saying how long the file is: $(cat "$WORK/err")"
  n=$(frames_of "$WORK/files/cut.$ext")
  per=1
  [ "$ext" = gif ] && per=2  # a GIF takes every second refresh
  python3 -c "import sys; sys.exit(abs(int('$n') - round(float('$secs') * 60 / $per)) > 1)" ||
    fail "SIG$sig: cut.$ext holds $n frames, the message says $secs s"
  if ! ffmpeg -v error -i "$WORK/files/cut.$ext" -f null - 2>"$WORK/decode" ||
    [ -s "$WORK/decode" ]; then
    fail "SIG$sig: cut.$ext does not play: $(cat "$WORK/decode")"
  fi
  expect_files "after SIG$sig" "cut.$ext "
  rm -f "$WORK/files/"*
done

log "bad input: one line naming the cause, a status not 0, nothing left behind"
echo "old" >"$WORK/files/keep.gif"
touch "$WORK/files/plain"
mkdir "$WORK/files/folder.mp4"
# what | want status | want text | arguments
while IFS='|' read -r what want text args; do
  read -ra argv <<<"$args"
  run_rec "${argv[@]}"
  expect_status "$what" "$want"
  [ "$(wc -l <"$WORK/err")" = 1 ] || fail "$what: not one line: $(cat "$WORK/err")"
  grep -q -- "$text" "$WORK/err" || fail "$what: '$(cat "$WORK/err")' does not say '$text'"
  expect_files "$what" "folder.mp4 keep.gif plain "
  [ "$(cat "$WORK/files/keep.gif")" = old ] || fail "$what: keep.gif was changed"
done <<'CASES'
unknown extension|2|unknown file type (use .mp4, .webm, .mkv, .gif, .apng, .png)|--record run.avi
no extension|2|unknown file type|--record keep
a folder that is not there|1|cannot write in the folder of no/such/run.mp4: No such file|--record no/such/run.mp4
a file where a folder should be|1|Not a directory|--record plain/run.mp4
a name that is a folder|1|folder.mp4: Is a directory|--record folder.mp4
duration 0 for a video|2|a recording lasts more than 0 seconds|--record run.mp4 --duration 0
duration negative|2|invalid value '-1' for --duration|--record run.mp4 --duration -1
duration beyond a day|2|invalid value '86401' for --duration|--record run.mp4 --duration 86401
duration not a number|2|invalid value 'ten' for --duration|--record run.mp4 --duration ten
duration without a recording|2|'--duration' is for recording (with --record)|--duration 5
scale out of range|2|invalid value '5' for --record-scale|--record run.gif --record-scale 5
with --root|2|'--record' does not go with screensaver mode|--record run.mp4 --root
with --window-id|2|'--record' does not go with screensaver mode|--record run.mp4 --window-id 0x400001
with --fullscreen|2|'--fullscreen' is for the program's own window|--record run.mp4 --fullscreen
CASES

log "a full disk midway: the cause, status 1, no file, the old one kept"
STATUS=0
(cd "$WORK/files" && ulimit -f 2000 && trap '' XFSZ &&
  exec env -u DISPLAY "$BIN" --record keep.gif --duration 60 --seed 5 --keys 1T \
    </dev/null >"$WORK/out" 2>"$WORK/err") || STATUS=$?
expect_status "a full disk" 1
[ "$(wc -l <"$WORK/err")" = 1 ] || fail "a full disk: not one line: $(cat "$WORK/err")"
grep -q "keep.gif: File too large" "$WORK/err" || fail "a full disk: $(cat "$WORK/err")"
expect_files "after a full disk" "folder.mp4 keep.gif plain "
[ "$(cat "$WORK/files/keep.gif")" = old ] || fail "a full disk: keep.gif was changed"

log "a complete recording replaces the file of its name"
run_rec --record keep.gif --duration 0.5 --seed 5 --keys 1
expect_status "keep.gif" 0
[ "$(head -c 3 "$WORK/files/keep.gif")" = GIF ] || fail "keep.gif was not replaced"

finish
