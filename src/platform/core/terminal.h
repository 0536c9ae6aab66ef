// terminal.h: the text screen's stream as the system shows it: whether it is a terminal, whether
// it shows the escapes that clear it and colour its text, and whether it echoes the interrupt
// key. On POSIX a terminal (terminal_posix.cpp); on Windows a console (terminal_windows.cpp).
// Platform-internal.
#pragma once

#include <cstdio>

#include "platform/core/internal.h"

namespace qv::terminal {

// Whether the stream is a terminal (a console on Windows); a stream with no descriptor is none.
bool is_terminal(std::FILE* stream);
// Whether the escapes that clear the screen and colour the text may be written to the stream:
// a terminal; on Windows a console that takes them (its virtual-terminal mode, turned on here
// where Windows has it). Elsewhere they would show as text, and are left out.
bool shows_escapes(std::FILE* stream);
// Whether the terminal echoes control characters, as it echoes the interrupt key ("^C").
bool echoes_interrupt_key(std::FILE* stream);

}  // namespace qv::terminal
