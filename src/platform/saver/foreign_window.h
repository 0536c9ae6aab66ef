// foreign_window.h: the backend of the screensaver: the picture drawn into an X window that
// another program made and owns (a screensaver daemon's window, or the screen's root window),
// with our own Xlib code. SDL can take such a window, but it is told neither of its destruction
// nor of its new size nor of its being covered, and its drawing into a window that is gone ends
// the process with Xlib's message; so this backend talks to the X server itself.
//
// It selects no key or pointer input on the window: those belong to the daemon. It follows
// the window's size, keeping the picture at 4:3 between black bars through our own scaler;
// while the window is unmapped or fully covered it presents nothing and sleeps until that
// changes. The window destroyed under it ends the program as a quit request does (status 0);
// the X connection lost ends it with one line and status 1. No tone. Platform-internal.
#pragma once

#include <memory>

#include "platform/core/backend.h"
#include "platform/desktop/options.h"

namespace qv {

// Draws into the X window `window`, or into the root window of the default screen when it is 0.
// The options' seed starts the clock, as in the window.
std::unique_ptr<Backend> make_foreign_window_backend(unsigned long window,
                                                     const desktop::Options& options);

}  // namespace qv
