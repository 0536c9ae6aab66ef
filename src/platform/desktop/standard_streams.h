// standard_streams.h: the standard streams as the program finds them at start, and where it was
// started from: a terminal or a script, a desktop's menu, or (on Windows) a console window made
// for it alone. Platform-internal.
#pragma once

#include "platform/core/internal.h"

namespace qv::desktop {

// A standard descriptor that was closed at start gets a stand-in, so that the next file opened
// does not take its number (POSIX; Windows gives out no handle in a closed one's place).
void fill_closed_standard_descriptors();
// Whether the program was started as a desktop starts it, with nowhere to show its text: the
// message that ends it on an error is then shown in a box as well.
bool started_from_desktop();
// On Windows, when the program has a console window of its own (started from Explorer or a
// menu rather than from a command prompt), which would close the moment it ends: the last
// text stays until a key is pressed there. Nothing elsewhere.
void hold_own_console();

}  // namespace qv::desktop
