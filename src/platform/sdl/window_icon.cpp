// The window's icon from the built-in pixels.

#include "platform/sdl/window_icon.h"

namespace qv {

void set_window_icon(SDL_Window* window) {
  // SDL reads the pixels in place and copies them for the window system; it never writes them.
  SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormatFrom(
      const_cast<unsigned char*>(kWindowIconRgba), kWindowIconSize, kWindowIconSize, 32,
      kWindowIconSize * 4, SDL_PIXELFORMAT_RGBA32);
  if (icon == nullptr) return;
  SDL_SetWindowIcon(window, icon);
  SDL_FreeSurface(icon);
}

}  // namespace qv
