#!/usr/bin/env bash
# The install rules: `cmake --install` of a built tree into a staging directory puts exactly the
# program, its manual page, desktop entry, icons, metadata, licence and font acknowledgement
# where a distribution looks for them, below the prefix it is given, and the screensaver's hack
# (a relative link to the program) and settings file where the screensaver daemon looks.
#
#   bash install_test.sh BUILD_DIR
set -euo pipefail

BUILD_DIR=$1
STAGE=$(mktemp -d "${TMPDIR:-/tmp}/quorvane-install.XXXXXX")
trap 'rm -rf "$STAGE"' EXIT
failures=0

for prefix in /usr /usr/local /opt/quorvane; do
  echo "== cmake --install --prefix $prefix"
  rm -rf "${STAGE:?}"/*
  DESTDIR="$STAGE" cmake --install "$BUILD_DIR" --prefix "$prefix" >/dev/null
  want=$(
    cat <<WANT
$prefix/games/quorvane
$prefix/share/applications/org.quorvane.quorvane.desktop
$prefix/share/bash-completion/completions/quorvane
$prefix/share/doc/quorvane/FONTS
$prefix/share/doc/quorvane/LICENSE
$prefix/share/icons/hicolor/128x128/apps/quorvane.png
$prefix/share/icons/hicolor/16x16/apps/quorvane.png
$prefix/share/icons/hicolor/256x256/apps/quorvane.png
$prefix/share/icons/hicolor/32x32/apps/quorvane.png
$prefix/share/icons/hicolor/48x48/apps/quorvane.png
$prefix/share/icons/hicolor/64x64/apps/quorvane.png
$prefix/share/man/man6/quorvane.6
$prefix/share/metainfo/org.quorvane.quorvane.metainfo.xml
$prefix/share/xscreensaver/config/quorvane.xml
WANT
  )
  got=$(cd "$STAGE" && find . -type f | sed 's/^\.//' | LC_ALL=C sort)
  if [ "$got" != "$(LC_ALL=C sort <<<"$want")" ]; then
    echo "FAIL: installed files below $prefix differ:" >&2
    diff <(LC_ALL=C sort <<<"$want") <(echo "$got") >&2 || true
    failures=$((failures + 1))
  fi
  if [ ! -x "$STAGE$prefix/games/quorvane" ]; then
    echo "FAIL: $prefix/games/quorvane is not executable" >&2
    failures=$((failures + 1))
  fi
  hack="$STAGE$prefix/libexec/xscreensaver/quorvane"
  if [ "$(readlink "$hack" || true)" != ../../games/quorvane ] || [ ! -x "$hack" ]; then
    echo "FAIL: $prefix/libexec/xscreensaver/quorvane is no relative link to the program" >&2
    failures=$((failures + 1))
  fi
done

if [ "$failures" -ne 0 ]; then exit 1; fi
echo "all checks passed"
