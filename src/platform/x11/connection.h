// connection.h: the X display connection as both desktop backends (the window and the
// screensaver's foreign window) keep it: a lost connection ends the program at once with one
// message, and a display that cannot be reached is put in words of the cause that was found.
// Xlib alone, no SDL. Platform-internal.
#pragma once

#include <string>

#include "platform/core/internal.h"

namespace qv::x11 {

// From here on a broken connection to the X display (its server gone, the window's client
// killed) ends the process with a message on standard error and status 1, tearing nothing
// down over the dead connection. Called once the video system has started.
void watch_display_connection();
// Why no window system could be used, as far as can be found out: no descriptor free for a
// connection, a display named by DISPLAY that does not answer; else `fallback`.
std::string display_failure(const std::string& fallback);

}  // namespace qv::x11
