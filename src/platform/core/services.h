// services.h: the console services' own hooks, for the entry point, the backends and the tests:
// where the text screen reads and writes, its last flush, the terminal's interrupt echo, and an
// allocation made to fail. Implemented in console.cpp. Platform-internal.
#pragma once

#include <cstdio>
#include <string>

#include "platform/core/internal.h"

namespace qv {

// Flushes the text screen and says whether all that was written to it got there. When it did
// not, says so on standard error, naming the cause.
bool finish_text_screen();
// What the program printed since it last cleared the text screen (its last 4 KiB at most): an
// entry point shows it where no terminal does, when the program ends on an error.
const std::string& text_since_cleared();
// The terminal has just echoed an interrupt key (its "^C"): the next text starts on a new line.
void text_after_interrupt();
// Where the text screen reads and writes; stdin and stdout unless a test says otherwise.
void set_text_streams(std::FILE* in, std::FILE* out);
// Makes the n-th allocation from now (1 = the next one) fail; 0 disarms. For tests.
void fail_allocation(int n);
// The console services' part of platform_reset: generator state 1, no allocation set to fail,
// no failed write remembered, no interrupt echo pending.
void reset_console_services();

}  // namespace qv
