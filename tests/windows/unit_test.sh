#!/usr/bin/env bash
# The GoogleTest suite built for Windows, all of it, under Wine: quorvane_tests.exe and the
# scaler's comparison with SDL's renderer (scaler_sdl_test.exe, no display).
#
#   bash unit_test.sh WINDOWS-BUILD-DIR
source "$(dirname "$0")/lib.sh"

for suite in quorvane_tests scaler_sdl_test; do
  log "$suite.exe"
  status=0
  # The fuzzer's inputs are found from the test folder, as in the native build.
  (cd "$(dirname "$0")/.." && SDL_VIDEODRIVER=dummy wine "$WINDOWS_BUILD/tests/$suite.exe") \
    >"$WORK/$suite.log" 2>&1 || status=$?
  tr -d '\r' <"$WORK/$suite.log" | grep -E '^\[  (PASSED|FAILED) |tests? from .* ran' || true
  if [ "$status" -ne 0 ]; then
    fail "$suite.exe ended with status $status"
    tr -d '\r' <"$WORK/$suite.log" | grep -A 12 '^\[ RUN' | grep -B 12 '^\[  FAILED' >&2 || true
  fi
done

finish
