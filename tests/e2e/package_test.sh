#!/usr/bin/env bash
# The Debian package as a user gets it: built from a clean copy of the tree (scripts/deb, with
# nocheck since make test runs the unit tests itself), clean under lintian, unpacked with
# dpkg -x, its files where a distribution looks for them and carrying the project's version,
# and its binary run end to end in a real X window: the menu answered, the window with its
# icon and the help window, Esc, the parting text, status 0.
#
#   bash package_test.sh WORK_DIR VERSION
set -euo pipefail

if [ $# -ne 2 ]; then
  echo "usage: bash $0 WORK_DIR VERSION" >&2
  exit 2
fi
PKG_DIR=$1
VERSION=$2
SOURCE_DIR=$(cd "$(dirname "$0")/../.." && pwd)
# shellcheck source=../skip.sh
source "$SOURCE_DIR/tests/skip.sh"
skip_unless_tools dpkg-buildpackage dh lintian desktop-file-validate appstreamcli man Xvfb \
  xdpyinfo xdotool import

echo "== building the package"
deb=$(DEB_BUILD_OPTIONS="nocheck${DEB_BUILD_OPTIONS:+ $DEB_BUILD_OPTIONS}" \
  "$SOURCE_DIR/scripts/deb" "$PKG_DIR/build" "$PKG_DIR/out" | tail -n 1)
ROOT="$PKG_DIR/root"
rm -rf "$ROOT"
dpkg -x "$deb" "$ROOT"

# From here on the helpers of the other end-to-end tests, on the unpacked binary.
set -- "$ROOT/usr/games/quorvane"
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

log "lintian: no error and no warning"
if ! lintian --fail-on error,warning "$deb" >"$WORK/lintian" 2>&1 ||
  grep -q '^[EW]: ' "$WORK/lintian"; then
  fail "lintian complains"
  cat "$WORK/lintian" >&2
fi

log "the package's name, section and version"
[ "$(dpkg-deb -f "$deb" Package)" = quorvane ] || fail "package name"
[ "$(dpkg-deb -f "$deb" Section)" = games ] || fail "section is not games"
[ "$(dpkg-deb -f "$deb" Version)" = "$VERSION" ] || fail "package version is not $VERSION"
# The core fonts of the box that shows a desktop start's error.
[ "$(dpkg-deb -f "$deb" Recommends)" = xfonts-base ] || fail "the package recommends no xfonts-base"

log "the files are in place"
share="$ROOT/usr/share"
for f in usr/games/quorvane usr/share/man/man6/quorvane.6.gz \
  usr/share/applications/org.quorvane.quorvane.desktop \
  usr/share/bash-completion/completions/quorvane usr/share/metainfo/org.quorvane.quorvane.metainfo.xml \
  usr/share/doc/quorvane/copyright usr/share/doc/quorvane/FONTS \
  usr/share/xscreensaver/config/quorvane.xml; do
  [ -s "$ROOT/$f" ] || fail "missing: /$f"
done
[ -x "$ROOT/usr/games/quorvane" ] || fail "the binary is not executable"

log "the screensaver hack: a relative link to the program, and Enhances: xscreensaver"
[ "$(readlink "$ROOT/usr/libexec/xscreensaver/quorvane" || true)" = ../../games/quorvane ] ||
  fail "/usr/libexec/xscreensaver/quorvane is no relative link to /usr/games/quorvane"
[ "$(dpkg-deb -f "$deb" Enhances)" = xscreensaver ] || fail "the package enhances no xscreensaver"
for size in 16 32 48 64 128 256; do
  png="$share/icons/hicolor/${size}x${size}/apps/quorvane.png"
  got=$(identify -format '%m %wx%h' "$png" 2>/dev/null || echo missing)
  if [ "$got" != "PNG ${size}x${size}" ]; then
    fail "icon ${size}x${size}: $got"
    continue
  fi
  # The walk is symmetric about its centre, and so is every size of its picture.
  convert "$png" -flop "$WORK/flop.png" && convert "$png" -flip "$WORK/flip.png"
  { [ "$(differing_pixels "$png" "$WORK/flop.png")" = 0 ] &&
    [ "$(differing_pixels "$png" "$WORK/flip.png")" = 0 ]; } ||
    fail "icon ${size}x${size} is not mirror-symmetric"
  [ "$(convert "$png" -colorspace gray -format '%[fx:mean>0.1]' info:)" = 1 ] ||
    fail "icon ${size}x${size} is nearly black"
done
grep -q '^License: MIT$' "$share/doc/quorvane/copyright" || fail "copyright names no MIT licence"
grep -q 'Hershey Fonts were originally created by Dr' "$share/doc/quorvane/copyright" ||
  fail "copyright lacks the font's acknowledgement"

log "desktop entry and metadata validate"
desktop="$share/applications/org.quorvane.quorvane.desktop"
desktop-file-validate "$desktop" >"$WORK/desktop" 2>&1 ||
  fail "desktop-file-validate: $(cat "$WORK/desktop")"
# The menu's entry opens the window with no terminal; its action asks in one, kept open.
grep -qx 'Terminal=false' "$desktop" || fail "not Terminal=false"
grep -qx 'Exec=quorvane --default-mode 3' "$desktop" ||
  fail "the entry does not start --default-mode 3"
grep -qx 'Actions=ask;' "$desktop" || fail "no desktop action"
grep -q '^Exec=x-terminal-emulator -e .*quorvane; read' "$desktop" ||
  fail "the action does not run the question in a terminal that waits"
metainfo="$share/metainfo/org.quorvane.quorvane.metainfo.xml"
appstreamcli validate --no-net "$metainfo" >"$WORK/appstream" 2>&1 ||
  fail "appstreamcli: $(cat "$WORK/appstream")"
grep -q "<release version=\"$VERSION\"" "$metainfo" || fail "metadata is not at version $VERSION"

log "the manual page: man6, the version, no formatting warnings"
man_page="$share/man/man6/quorvane.6.gz"
MANWIDTH=80 man --warnings -l "$man_page" >"$WORK/man.txt" 2>"$WORK/man.err" ||
  fail "man cannot show the page"
[ ! -s "$WORK/man.err" ] || fail "man warns: $(cat "$WORK/man.err")"
zcat "$man_page" | grep -q "^\.TH QUORVANE 6 .*\"quorvane $VERSION\"" ||
  fail "the page is not a man6 page at version $VERSION"
for want in "What type of display\?" photosensitive SDL_VIDEODRIVER \
  SDL_AUDIODRIVER "EXIT STATUS" "Esc" "Alt\+Enter" "--mode" "--seed" "--keys" PrtSc \
  XDG_PICTURES_DIR; do
  grep -Eq -e "$want" "$WORK/man.txt" || fail "the manual page does not mention '$want'"
done

log "the manual page has an entry for every key command and the window's own keys"
# The keys of the items (.TP, then .B or .BR) of the KEYS section, one a line.
zcat "$man_page" | awk '/^\.SH KEYS/ { k = 1; next } /^\.SH/ { k = 0 }
    k && prev == ".TP" && /^\.BR? / { $1 = ""; print } { prev = $0 }' |
  sed -e 's/\\(ga/`/g' -e 's/\\-/-/g' -e 's/"//g' -e 's/ and / /g' -e 's/ or / /g' |
  tr ' ' '\n' | grep -v '^$' >"$WORK/man-keys"
# The key commands as the program lists them (kCommandKeys, its C++ escapes read), space by its
# name; then Esc and the window's own keys.
command_keys=$(sed -n 's/^inline constexpr std::string_view kCommandKeys = "\(.*\)";$/\1/p' \
  "$SOURCE_DIR/src/effects/commands.h" | sed 's/\\\(.\)/\1/g')
[ -n "$command_keys" ] || fail "src/effects/commands.h has no kCommandKeys"
keys=(Esc Alt+Enter F11)
for ((i = 0; i < ${#command_keys}; i++)); do
  key=${command_keys:i:1}
  [ "$key" != " " ] || key=space
  keys+=("$key")
done
for key in "${keys[@]}"; do
  grep -qxF -- "$key" "$WORK/man-keys" || fail "the manual page has no entry for the key $key"
done

log "the unpacked binary's command line"
out=$("$BIN" --version) || fail "--version failed"
[ "$out" = "quorvane $VERSION" ] || fail "--version says '$out'"
"$BIN" --bogus >"$WORK/cli.out" 2>"$WORK/cli.err" && fail "--bogus exited 0"
{ [ "$(wc -l <"$WORK/cli.err")" = 1 ] && [ ! -s "$WORK/cli.out" ]; } ||
  fail "--bogus: want one line on stderr"

log "run end to end in a window on a free display"
start_xvfb

start_program 3
wait_window

log "the window's icon is the 64-pixel picture the package installs"
# _NET_WM_ICON: width, height, then one ARGB value a pixel; the PNG as #RRGGBBAA a pixel.
xprop -id "$W" -notype -f _NET_WM_ICON 32c _NET_WM_ICON | sed 's/^[^=]*= //' | tr -d ' ' |
  tr ',' '\n' >"$WORK/icon-prop"
convert "$share/icons/hicolor/64x64/apps/quorvane.png" -depth 8 txt:- |
  sed -n 's/.*#\([0-9A-F]\{6\}\)\([0-9A-F]\{2\}\).*/\2\1/p' | tr 'A-F' 'a-f' >"$WORK/icon-png"
if [ "$(head -n 2 "$WORK/icon-prop" | tr '\n' ' ')" != "64 64 " ]; then
  fail "no 64x64 window icon: $(head -c 80 "$WORK/icon-prop")"
else
  tail -n +3 "$WORK/icon-prop" | while read -r v; do printf '%08x\n' "$v"; done \
    >"$WORK/icon-argb"
  cmp -s "$WORK/icon-argb" "$WORK/icon-png" || fail "the window icon differs from the PNG"
fi

log "the help window stands in the middle of a black screen"
expect_help_window

log "a key closes it and the walk is drawn; Esc ends the program"
send_keys 1
sleep 1
screenshot walk
[ "$(differing_pixels "$WORK/help.png" "$WORK/walk.png")" -gt 1000 ] ||
  fail "nothing changed after the help window closed"
send_keys Escape
wait_program
expect_status "Esc" 0
expect_parting_text "Esc"
finish
