// entry.h: what an entry point needs to run the program: the program's main routine, and the run
// that turns the program's exit into the process's exit status. Each build (the window, the
// browser) has its own entry point, which installs its backend and then calls run_program.
// Platform-internal.
#pragma once

#include "platform/core/internal.h"

namespace qv {

// The program's main routine (src/shell).
void main();

// Runs the program to its end: the status it gave exit(), or 0 when it returned. Shuts the
// platform down (tone, picture) before returning, and flushes the text screen; when its text
// could not all be written, says so on standard error and gives 1 instead of 0.
int run_program(void (*program)());

}  // namespace qv
