#!/usr/bin/env bash
# The installer under Wine, silently as an administrator's script runs it: the program and its
# texts in Program Files\Quorvane, the screensaver in System32, the Start-menu entry and the
# entry of the installed programs; the installed program runs; then the silent uninstall leaves
# none of it behind.
#
#   bash installer_test.sh WINDOWS-BUILD-DIR ZIP VERSION
source "$(dirname "$0")/lib.sh"
SETUP="${2%.zip}-setup.exe"
VERSION=$3
KEY='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Quorvane'
[ -f "$SETUP" ] || { fail "no installer at $SETUP"; finish; }

c="$WINEPREFIX/drive_c"
installed=("$c/Program Files/Quorvane/quorvane.exe" "$c/Program Files/Quorvane/README.txt"
  "$c/Program Files/Quorvane/LICENSE.txt" "$c/Program Files/Quorvane/FONTS.txt"
  "$c/Program Files/Quorvane/uninstall.exe" "$c/windows/system32/quorvane.scr"
  "$c/ProgramData/Microsoft/Windows/Start Menu/Programs/Quorvane.lnk")

log "setup /S"
status=0
wine "$SETUP" /S || status=$?
wineserver -w
[ "$status" -eq 0 ] || fail "the installer ended with status $status"
for f in "${installed[@]}"; do
  [ -f "$f" ] || fail "not installed: ${f#"$c"/}"
done
wine reg query "$KEY" /v QuietUninstallString >"$WORK/key" 2>/dev/null ||
  fail "no entry among the installed programs"
grep -q 'uninstall.exe" /S' "$WORK/key" || fail "the entry has no silent uninstall"
out=$(wine "$c/Program Files/Quorvane/quorvane.exe" --version 2>&1 | tr -d '\r') || true
[ "$out" = "quorvane $VERSION" ] || fail "the installed program says '$out'"

log "uninstall.exe /S"
status=0
wine "$c/Program Files/Quorvane/uninstall.exe" /S || status=$?
# The uninstaller runs on from a copy of itself, which the prefix's server waits for.
wineserver -w
[ "$status" -eq 0 ] || fail "the uninstaller ended with status $status"
for f in "${installed[@]}"; do
  [ ! -e "$f" ] || fail "left behind: ${f#"$c"/}"
done
[ ! -e "$c/Program Files/Quorvane" ] || fail "left behind: Program Files/Quorvane"
if wine reg query "$KEY" >/dev/null 2>&1; then fail "the entry of the installed programs stays"; fi

finish
