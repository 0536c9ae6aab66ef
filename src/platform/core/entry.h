// entry.h: what an entry point needs to run the program: the program's main routine, and the run
// that turns the program's exit into the process's exit status. Each build (the window, the
// browser) has its own entry point, which installs its backend and then calls run_program.
// Platform-internal.
#pragma once

#include <string>

#include "platform/core/internal.h"

namespace qv {

// The program's main routine (src/shell).
void main();

// Runs the program to its end: the status it gave exit(), or 0 when it returned. Shuts the
// platform down (tone, picture) before returning, and flushes the text screen; when its text
// could not all be written, says so on standard error and gives 1 instead of 0. When the
// program itself ends with a status other than 0, `on_error_exit` (if any) is called after the
// shutdown with what it printed since it last cleared the text screen.
int run_program(void (*program)(), void (*on_error_exit)(const std::string& text) = nullptr);

}  // namespace qv
