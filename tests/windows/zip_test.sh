#!/usr/bin/env bash
# The zip that make windows packs: the folder of its name and in it exactly the two programs
# and the three texts; the programs 64-bit Windows ones of the right kind (the program a console
# one, the screensaver a GUI one) that need no DLL but Windows' own, with the icon and the
# version; the texts with Windows' line ends. Then the zip unpacked as a user would and the
# program's --version run from there.
#
#   bash zip_test.sh WINDOWS-BUILD-DIR ZIP VERSION
source "$(dirname "$0")/lib.sh"
ZIP=$2
VERSION=$3
NAME="quorvane-$VERSION-windows-x64"
skip_unless_tools unzip x86_64-w64-mingw32-objdump

[ "$(basename "$ZIP")" = "$NAME.zip" ] || fail "the zip is named $(basename "$ZIP")"
[ -f "$ZIP" ] || { fail "no zip at $ZIP"; finish; }

log "the zip's contents"
unzip -Z1 "$ZIP" | sort >"$WORK/listed"
printf '%s\n' "$NAME/" "$NAME/FONTS.txt" "$NAME/LICENSE.txt" "$NAME/README.txt" \
  "$NAME/quorvane.exe" "$NAME/quorvane.scr" | sort >"$WORK/want"
diff "$WORK/want" "$WORK/listed" >&2 || fail "the zip holds other files than the five"
unzip -q "$ZIP" -d "$WORK/unpacked"
dir="$WORK/unpacked/$NAME"

log "the programs: 64-bit, their subsystems, Windows' DLLs alone, icon and version"
# The DLLs every Windows has; anything else would have to lie beside the programs.
system_dlls="advapi32 gdi32 imm32 kernel32 msvcrt ole32 oleaut32 setupapi shell32 user32 \
  version winmm"
for program in quorvane.exe:3 quorvane.scr:2; do
  file=${program%:*}
  x86_64-w64-mingw32-objdump -p "$dir/$file" >"$WORK/$file.headers" 2>&1 ||
    { fail "$file is no Windows program"; continue; }
  grep -q "^Magic.*020b" "$WORK/$file.headers" || fail "$file is not a 64-bit program"
  grep -Eq "^Subsystem[[:space:]]+0*${program#*:}[[:space:]]" "$WORK/$file.headers" ||
    fail "$file: $(grep '^Subsystem' "$WORK/$file.headers")"
  while read -r dll; do
    case " $system_dlls " in
      (*" $dll "*) ;;
      (*) fail "$file needs $dll.dll, which Windows does not have" ;;
    esac
  done < <(awk '/DLL Name:/ {print tolower($3)}' "$WORK/$file.headers" | sed 's/\.dll$//')
  # The resources as the resource compiler reads them back: the icon's sizes and the version.
  x86_64-w64-mingw32-windres -i "$dir/$file" -J coff -O rc >"$WORK/$file.rc" 2>&1 ||
    { fail "$file has no resources"; continue; }
  [ "$(grep -c 'RT_ICON \*/' "$WORK/$file.rc")" -eq 6 ] || fail "$file has not the icon's six sizes"
  grep -q "VALUE \"FileVersion\", \"$VERSION\"" "$WORK/$file.rc" ||
    fail "$file carries no version $VERSION"
done

log "the texts: CR LF line ends, the README for this version"
for text in README.txt LICENSE.txt FONTS.txt; do
  lf=$(tr -cd '\n' <"$dir/$text" | wc -c)
  crlf=$(grep -c $'\r$' "$dir/$text" || true)
  if [ "$lf" -eq 0 ] || [ "$lf" -ne "$crlf" ]; then
    fail "$text: $crlf of $lf lines end in CR LF"
  fi
done
grep -q "^Quorvane $VERSION for Windows" "$dir/README.txt" || fail "README.txt is not for $VERSION"
grep -q "Hershey" "$dir/FONTS.txt" || fail "FONTS.txt has not the font's acknowledgement"

log "unpacked, as a user runs it: quorvane.exe --version"
out=$(cd "$dir" && wine quorvane.exe --version 2>&1 | tr -d '\r') || fail "--version failed"
[ "$out" = "quorvane $VERSION" ] || fail "--version says '$out'"

finish
