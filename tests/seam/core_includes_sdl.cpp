// A platform core file that calls SDL: this must not build.
#include <SDL2/SDL.h>

void open_a_window() {
  SDL_Init(SDL_INIT_VIDEO);
}
