// Program code that calls SDL itself: this must not build.
#include <SDL.h>

void open_a_window() {
  SDL_Init(SDL_INIT_VIDEO);
}
