// window_icon.h: the window's icon, the picture the icon tool draws at build time with the
// program's own rasteriser (data/icon/), built into the window backend. Platform-internal.
#pragma once

#include <SDL.h>

#include "platform/core/internal.h"

namespace qv {

// The icon's pixels: kWindowIconSize squared, 8-bit R, G, B, A in that order (generated).
extern const int kWindowIconSize;
extern const unsigned char kWindowIconRgba[];

// Gives the window its icon. A window system that takes no icon loses nothing.
void set_window_icon(SDL_Window* window);

}  // namespace qv
