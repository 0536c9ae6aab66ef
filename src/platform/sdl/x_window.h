// x_window.h: the window backend's X window, where SDL leaves it to us: the X display and window
// behind SDL's window. The rest of what the backend asks of X is in window_system.h, which
// x_window.cpp implements. Platform-internal.
#pragma once

#include <SDL.h>
#include <X11/Xlib.h>

#include "platform/core/internal.h"
#include "platform/sdl/window_system.h"

namespace qv::sdl {

// The X display and window behind an SDL window; false where it has none.
bool x11_window(SDL_Window* window, Display** display, Window* xwindow);

}  // namespace qv::sdl
