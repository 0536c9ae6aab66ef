#!/usr/bin/env bash
# scripts/deps on machines it cannot see here: run with stand-ins for the package tools on a
# PATH of its own (every package missing), as root, as a user with sudo, as one without, and
# as one whose sudo needs a password that nobody can type. Nothing is installed: apt-get and
# sudo are stand-ins that write down how they were called.
set -euo pipefail
source "$(dirname "$0")/../skip.sh"

DEPS="$(cd "$(dirname "$0")/../.." && pwd)/scripts/deps"
WORK=$(mktemp -d "${TMPDIR:-/tmp}/quorvane-deps.XXXXXX")
trap 'rm -rf "$WORK"' EXIT
FAILURES=0
fail() {
  echo "FAIL: $*" >&2
  FAILURES=$((FAILURES + 1))
}

# The tools scripts/deps uses besides the package tools, as they are.
tools=(dirname sed grep tr sort env)
for t in "${tools[@]}"; do
  command -v "$t" >/dev/null || skip_test "needs $t"
done
BASH_BIN=$(command -v bash)

# make_path DIR UID SUDO NPM: a PATH directory where `id -u` says UID, dpkg-query knows no
# package, apt-get writes its arguments to $WORK/calls, SUDO is none (no sudo), works (runs
# the command with the environment reset, after "sudo" in $WORK/calls) or password (refuses
# without a terminal), and npm
# is there or not (NPM yes or no).
# The stand-ins' own "$1", "$*" and "$@" are theirs to expand.
# shellcheck disable=SC2016
make_path() {
  local dir=$1 uid=$2 sudo=$3 npm=$4 t
  rm -rf "$dir"
  mkdir -p "$dir"
  for t in "${tools[@]}"; do ln -s "$(command -v "$t")" "$dir/$t"; done
  printf '#!%s\n[ "$1" = -u ] && echo %s || echo "uid=%s"\n' "$BASH_BIN" "$uid" "$uid" >"$dir/id"
  printf '#!%s\nexit 1\n' "$BASH_BIN" >"$dir/dpkg-query"
  printf '#!%s\necho "apt-get $* (DEBIAN_FRONTEND=$DEBIAN_FRONTEND)" >>"%s/calls"\n' "$BASH_BIN" "$WORK" >"$dir/apt-get"
  case $sudo in
    works) printf '#!%s\n[ "$1" = -n ] && shift\n[ "$1" = true ] && exit 0\necho sudo >>"%s/calls"\nexec env -i PATH="$PATH" "$@"\n' \
      "$BASH_BIN" "$WORK" >"$dir/sudo" ;;
    password) printf '#!%s\necho "sudo: a password is required" >&2\nexit 1\n' "$BASH_BIN" >"$dir/sudo" ;;
  esac
  [ "$npm" = no ] || printf '#!%s\necho "npm $*" >>"%s/calls"\n' "$BASH_BIN" "$WORK" >"$dir/npm"
  # The stand-ins only: chmod would follow the links to the real tools.
  find "$dir" -type f -exec chmod +x {} +
}

# One case a line: name, group, uid, sudo, npm, the status wanted, and what is wanted of it:
# "installs" (apt-get install called, nothing on standard error), "via-sudo" (the same
# through sudo), "line" (status 1, the apt-get line to run on standard error, no apt-get).
cases=(
  "root installs with apt-get|run|0|none|no|0|installs"
  "a user with sudo installs through it|run|1000|works|no|0|via-sudo"
  "a user without sudo gets the line to run|run|1000|none|no|1|line"
  "a user whose sudo needs a password, no terminal, gets the line|run|1000|password|no|1|line"
  "the tests' packages without npm: npm in the line|test|1000|none|no|1|line npm"
  "the tests' packages with npm there: no npm in the line|test|1000|none|yes|1|line no-npm"
)

for c in "${cases[@]}"; do
  IFS='|' read -r name group uid sudo npm want_status want <<<"$c"
  echo "== $name"
  make_path "$WORK/bin" "$uid" "$sudo" "$npm"
  : >"$WORK/calls"
  status=0
  PATH="$WORK/bin" "$BASH_BIN" "$DEPS" "$group" </dev/null >"$WORK/out" 2>"$WORK/err" || status=$?
  [ "$status" = "$want_status" ] || fail "$name: status $status, want $want_status: $(cat "$WORK/err")"
  install=$(grep '^apt-get .*install' "$WORK/calls" || true)
  case $want in
    installs | via-sudo)
      [ -n "$install" ] || fail "$name: apt-get install was not called"
      [[ "$install" == *" libsdl2-dev"* ]] || fail "$name: the install misses libsdl2-dev: $install"
      [ ! -s "$WORK/err" ] || fail "$name: standard error: $(cat "$WORK/err")"
      # Where debconf may ask nothing, it asks nothing: no terminal is there to answer.
      [[ "$install" == *"(DEBIAN_FRONTEND=noninteractive)" ]] ||
        fail "$name: apt-get ran without DEBIAN_FRONTEND=noninteractive: $install"
      if [ "$want" = via-sudo ]; then
        grep -q '^sudo$' "$WORK/calls" || fail "$name: apt-get was not run through sudo"
      else
        ! grep -q '^sudo$' "$WORK/calls" || fail "$name: sudo was used as root"
      fi
      ;;
    line*)
      [ -z "$install" ] || fail "$name: apt-get was called: $install"
      line=$(grep '^  apt-get update && apt-get install --no-install-recommends ' "$WORK/err" || true)
      [ -n "$line" ] || fail "$name: no apt-get line to run: $(cat "$WORK/err")"
      [[ "$line" == *" libsdl2-dev"* ]] || fail "$name: the line misses libsdl2-dev: $line"
      case $want in
        *" npm") [[ "$line" == *" npm"* ]] || fail "$name: the line misses npm: $line" ;;
        *" no-npm") [[ "$line" != *" npm"* ]] || fail "$name: npm is in the line: $line" ;;
      esac
      [ ! -s "$WORK/out" ] || fail "$name: it said it installs: $(cat "$WORK/out")"
      ;;
  esac
done

if [ "$FAILURES" -ne 0 ]; then
  echo "$FAILURES check(s) failed" >&2
  exit 1
fi
echo "all checks passed"
