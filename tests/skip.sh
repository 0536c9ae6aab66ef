# shellcheck shell=bash
# Sourced by the tests that need tools beyond the build's own (an X server, a browser, the
# Debian package tools). A test that cannot run here says which tool is missing and ends with
# status 77, which ctest reports as skipped, so that a plain CMake build's ctest fails nothing
# it cannot run. `make test` sets QV_REQUIRE_ALL_TESTS=1: there a missing tool is a failure,
# since scripts/deps installs them all.

# skip_test REASON: ends the test as skipped (or failed, where every test must run).
skip_test() {
  if [ -n "${QV_REQUIRE_ALL_TESTS:-}" ]; then
    echo "FAIL: cannot run: $1" >&2
    exit 1
  fi
  echo "SKIP: $1"
  exit 77
}

# skip_unless_tools TOOL...: skips the test unless every TOOL is on PATH.
skip_unless_tools() {
  local missing=() tool
  for tool in "$@"; do
    command -v "$tool" >/dev/null 2>&1 || missing+=("$tool")
  done
  if [ ${#missing[@]} -ne 0 ]; then
    skip_test "needs ${missing[*]}, not installed here (scripts/deps installs it)"
  fi
}
