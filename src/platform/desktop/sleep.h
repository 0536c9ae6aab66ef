// sleep.h: the window backend's clock and its two sleeps: to a moment, and until an event (on
// the X connection, or on Windows a message for the thread's windows) or a quit signal.
// Platform-internal.
#pragma once

#include "platform/core/internal.h"

namespace qv::desktop {

// Seconds on the monotonic clock.
double monotonic_seconds();
// Sleeps until the moment on that clock; a quit signal cuts the sleep short.
void sleep_until(double moment);
// Sleeps until the moment, until the X connection `x_fd` has something to read, or until a quit
// signal comes, whichever is first.
void sleep_until_event(int x_fd, double moment);
// Windows: sleeps until the moment, until a message comes for the thread's windows, or until a
// quit signal comes, whichever is first.
void sleep_until_message(double moment);

}  // namespace qv::desktop
