// The libraries' messages on Windows: SDL's log alone (there are no sound or display libraries
// of their own to quieten).

#include <SDL.h>

#include "platform/sdl/library_messages.h"

namespace qv::sdl {
namespace {

void SDLCALL quiet_sdl(void* /*user*/, int /*category*/, SDL_LogPriority /*priority*/,
                       const char* /*message*/) {}

}  // namespace

void quiet_libraries() {
  SDL_LogSetOutputFunction(quiet_sdl, nullptr);
}

}  // namespace qv::sdl
