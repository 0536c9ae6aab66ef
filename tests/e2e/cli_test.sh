#!/usr/bin/env bash
# The command line of the real binary: --help (-h) and --version answer on standard output with
# status 0; an unknown option, a stray argument or a bad value is one line on standard error
# naming it, and status 2, before any window or terminal change. No display is needed: none of these may try to open one.
#
#   bash cli_test.sh PATH-TO-QUORVANE VERSION
source "$(dirname "$0")/lib.sh"
VERSION=$2

# Runs the binary with the given arguments, no display and nothing on standard input; sets
# STATUS and leaves its output in $WORK/out and $WORK/err.
run_cli() {
  STATUS=0
  env -u DISPLAY -u WAYLAND_DISPLAY timeout 10 "$BIN" "$@" </dev/null >"$WORK/out" \
    2>"$WORK/err" || STATUS=$?
}

log "--help and -h: the usage, the question, every option, the keys, the warning; status 0"
for help in --help -h; do
  run_cli "$help"
  expect_status "$help" 0
  [ ! -s "$WORK/err" ] || fail "$help wrote to stderr: $(cat "$WORK/err")"
  for want in "^Usage: quorvane \[OPTION\]\.\.\.$" "asks on this terminal" "quorvane\(6\)" \
    "-m, --mode MODE" "ega, vga350 or vga480" "-f, --fullscreen" "-w, --window WxH" \
    "-s, --seed N" "-k, --keys STRING" "--at S:KEYS" "-h, --help" "--version" "F11 or Alt\+Enter" "PrtSc" \
    "photosensitive epilepsy"; do
    grep -Eq -e "$want" "$WORK/out" || fail "$help does not say '$want'"
  done
  # Where PrtSc saves, in the order the program looks, as the manual page and the README say.
  tr '\n' ' ' <"$WORK/out" |
    grep -Eq "XDG_PICTURES_DIR, else .*xdg-user-dir PICTURES.*, else the home folder" ||
    fail "$help does not give the pictures folder's order"
  long=$(awk 'length > 79' "$WORK/out")
  [ -z "$long" ] || fail "$help has lines wider than 79 columns: $long"
done

log "--version: name and version; status 0"
run_cli --version
expect_status "--version" 0
[ "$(cat "$WORK/out")" = "quorvane $VERSION" ] || fail "--version says '$(cat "$WORK/out")'"
[ ! -s "$WORK/err" ] || fail "--version wrote to stderr"

log "--help and --version that cannot be written: a message and status 1"
for arg in --help --version; do
  for where in full closed; do
    STATUS=0
    if [ "$where" = full ]; then
      env -u DISPLAY timeout 10 "$BIN" "$arg" </dev/null >/dev/full 2>"$WORK/err" || STATUS=$?
    else
      env -u DISPLAY timeout 10 "$BIN" "$arg" </dev/null >&- 2>"$WORK/err" || STATUS=$?
    fi
    expect_status "$arg, standard output $where" 1
    grep -q "^quorvane: the text could not be written to standard output (.*)$" "$WORK/err" ||
      fail "$arg, standard output $where: stderr is '$(cat "$WORK/err")'"
  done
done

log "anything else: one line on stderr naming the argument or value, nothing on stdout, status 2"
esc=$(printf '\033[2J')
# Each case: the arguments, separated by |, and what the line must show of the bad one.
cases=(
  "--bogus|'--bogus'"
  "-x|unknown option '-x'"
  "--HELP|'--HELP'"
  "help|'help'"
  "|''"
  "--help|extra|unexpected argument 'extra'"
  "--version|--help|unexpected argument '--help'"
  "3|unexpected argument '3'"
  "--mode|7|invalid value '7' for --mode"
  "--mode|needs a value"
  "--seed|x|invalid value 'x' for --seed"
  "--window|0x0|invalid value '0x0' for --window"
  "--keys|a$(printf '\177')|invalid value 'a\\x7f' for --keys"
  "--at|-1:q|invalid value '-1:q' for --at"
  "--at|nan:q|invalid value 'nan:q' for --at"
  "--at|5|invalid value '5' for --at"
  "--fullscreen=1|'--fullscreen' takes no value"
  "${esc}x|'\\x1b[2Jx'"
)
for c in "${cases[@]}"; do
  IFS='|' read -r -a parts <<<"$c"
  want=${parts[-1]}
  unset 'parts[-1]'
  shown=$(printf '%q ' "${parts[@]}")
  run_cli "${parts[@]}"
  expect_status "args $shown" 2
  [ ! -s "$WORK/out" ] || fail "args $shown: wrote to stdout"
  [ "$(wc -l <"$WORK/err")" = 1 ] || fail "args $shown: want exactly one line on stderr"
  if ! grep -qF "$want" "$WORK/err" ||
    ! grep -q "^quorvane: .* (try 'quorvane --help')$" "$WORK/err"; then
    fail "args $shown: stderr is '$(cat -v "$WORK/err")'"
  fi
  # grep matches within lines, so the newline that ends the line is not among what it sees.
  if LC_ALL=C grep -q '[[:cntrl:]]' "$WORK/err"; then
    fail "args $shown: a control character reached stderr: '$(cat -v "$WORK/err")'"
  fi
done
finish
