#!/usr/bin/env bash
# Hostile answers to the display question, given to the real binary on standard input: none of
# them is 1, 2 or 3, so each must take the auto-detection path with its notice and nothing
# else. Run with no display at all: detection then finds none and the program ends with the
# graphics error and status 1, which shows the whole answer path (read, parse, tone, notice,
# detection) without a window; under the sanitizer build any undefined behaviour or overflow
# in reading the answer aborts with a report on stderr instead.
set -uo pipefail
bin=${1:?usage: robust_input_test.sh path/to/quorvane}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
unset DISPLAY WAYLAND_DISPLAY SDL_VIDEODRIVER
# The tone before detection goes to SDL's silent audio driver: no sound card messages.
export SDL_AUDIODRIVER=dummy

menu=$'1 - EGA   640 x 350 x 16\n2 - VGA   640 x 350\n3 - VGA   640 x 480\n\nWhat type of display? '
expected_start="${menu}Auto-detection....
So sorry...
Graphics System Error: "

long_line=$(head -c 10000 /dev/zero | tr '\0' 'x')
long_number=$(head -c 10000 /dev/zero | tr '\0' '7')

names=() inputs=()
add() { names+=("$1"); inputs+=("$2"); }
add "end of input" ""
add "empty line" $'\n'
add "a word" $'word\n'
add "minus one" $'-1\n'
add "zero" $'0\n'
add "four" $'4\n'
add "eleven digits" $'99999999999\n'
add "just past 16 bits" $'65539\n'
add "sign alone" $'-\n'
add "10,000-character line" "${long_line}"$'\n'
add "10,000-digit number" "${long_number}"$'\n'
add "10,000 characters, no newline" "${long_line}"
add "escape sequences" $'\e[2J\e]0;title\a\r\n'
add "format directives" $'%n%s%s%s%x\n'

fails=0
check() {  # name, input file ("-": standard input closed)
  local name=$1 in=$2 status
  if [ "$in" = - ]; then
    timeout 60 "$bin" <&- >"$work/out" 2>"$work/err"
  else
    timeout 60 "$bin" <"$in" >"$work/out" 2>"$work/err"
  fi
  status=$?
  local out
  out=$(cat "$work/out"; printf .)  # keep trailing newlines
  out=${out%.}
  local why=""
  if [ "$status" -ne 1 ]; then why="status $status, expected 1"; fi
  if [ "${out:0:${#expected_start}}" != "$expected_start" ]; then why="$why; output does not start with the menu and the auto-detection notice"; fi
  if [ "${out: -2}" != $'\n\r' ]; then why="$why; error line does not end in \\n\\r"; fi
  if [ "$(grep -c 'Auto-detection' "$work/out")" -ne 1 ]; then why="$why; notice not printed exactly once"; fi
  if grep -qE 'Sanitizer|runtime error' "$work/err"; then why="$why; stderr: $(head -c 3000 "$work/err")"; fi
  if [ -n "$why" ]; then
    echo "FAIL: $name: ${why#; }"
    echo "--- output:"; head -c 600 "$work/out" | od -c | head -20
    fails=$((fails + 1))
  else
    echo "ok: $name"
  fi
}

for i in "${!names[@]}"; do
  printf '%s' "${inputs[$i]}" >"$work/in"
  check "${names[$i]}" "$work/in"
done
# Bytes a shell string cannot hold: NULs and every byte value, and standard input closed.
printf '\0\0\0\n' >"$work/in"; check "NUL bytes" "$work/in"
for b in $(seq 0 255); do printf '%b' "\\x$(printf %02x "$b")"; done >"$work/in"
check "every byte value" "$work/in"
check "standard input at its end" /dev/null
check "standard input closed" -

total=$((${#names[@]} + 4))
if [ "$fails" -ne 0 ]; then
  echo "$fails of $total answers went wrong"
  exit 1
fi
echo "all $total answers took the auto-detection path"
