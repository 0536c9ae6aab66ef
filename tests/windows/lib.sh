# shellcheck shell=bash
# Shared by the Wine tests: each runs the Windows programs of the Windows build (make windows) under
# wine64, in a Wine prefix of that build's own folder (never the user's ~/.wine), on its own Xvfb,
# with the end-to-end tests' helpers (../e2e/lib.sh). Sourced, not run.
#
#   bash TEST.sh WINDOWS-BUILD-DIR

WINDOWS_BUILD=${1:-}
if [ -z "$WINDOWS_BUILD" ] || [ ! -x "$WINDOWS_BUILD/quorvane.exe" ]; then
  # shellcheck source=../skip.sh
  source "$(dirname "${BASH_SOURCE[0]}")/../skip.sh"
  skip_test "no Windows build in '${WINDOWS_BUILD}' (make windows builds one)"
fi
WINDOWS_BUILD=$(cd "$WINDOWS_BUILD" && pwd)
# shellcheck source=../e2e/lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/../e2e/lib.sh" "$WINDOWS_BUILD/quorvane.exe"
skip_unless_tools wine wineserver winepath

# The prefix and the home folder Wine links the prefix's user folders to, inside the build
# folder; Wine's own messages off; no sound system of Linux (the tests that want the tone name
# SDL's disk output), and no installers of Wine's add-ons asked for.
export WINEPREFIX="$WINDOWS_BUILD/wine"
export HOME="$WINDOWS_BUILD/wine-home"
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml=;winealsa.drv,winepulse.drv=d"
mkdir -p "$HOME"

# The prefix is made once, the first time a test needs it, without a display (so that nothing
# of its making shows on a test's screen).
# Wine links the user's folders of the prefix (Desktop, Pictures, ...) to folders of the home
# folder; they become plain folders of the prefix, so that what the programs save stays there.
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  log "making the Wine prefix"
  env -u DISPLAY wineboot -i >/dev/null 2>&1 || true
  wineserver -w
  find "$WINEPREFIX/drive_c/users" -mindepth 2 -maxdepth 2 -type l | while IFS= read -r link; do
    rm -f "$link"
    mkdir -p "$link"
  done
fi

# Ends whatever still runs in the prefix before the X server goes.
stop_wine() {
  wineserver -k 2>/dev/null || true
  wineserver -w 2>/dev/null || true
}
wine_cleanup() {
  stop_wine
  cleanup
}
trap wine_cleanup EXIT

# The Windows path of a file of this machine (Wine maps / to Z:).
windows_path() {
  winepath -w "$1" 2>/dev/null
}

# Starts the program under Wine with ANSWER typed at its question, then its own arguments
# (--...) and VAR=value settings, in any order.
start_program() {
  local answer=$1 settings=() args=() a
  shift
  for a in "$@"; do
    case $a in
      (--*) args+=("$a") ;;
      (*=*) settings+=("$a") ;;
      (*) args+=("$a") ;;
    esac
  done
  printf '%s\r\n' "$answer" >"$WORK/answer"
  env "${settings[@]}" wine "$BIN" "${args[@]}" <"$WORK/answer" >"$WORK/out" 2>"$WORK/err" &
  PROG_PID=$!
}
