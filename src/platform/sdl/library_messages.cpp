// The libraries' messages, quietened through their own hooks.

#include "platform/sdl/library_messages.h"

#include <SDL.h>
#include <dlfcn.h>

#include <cstdarg>

namespace qv::sdl {
namespace {

extern "C" void quiet_alsa(const char* /*file*/, int /*line*/, const char* /*function*/,
                           int /*err*/, const char* /*fmt*/, ...) {}

extern "C" void quiet_wayland(const char* /*fmt*/, va_list /*args*/) {}

void SDLCALL quiet_sdl(void* /*user*/, int /*category*/, SDL_LogPriority /*priority*/,
                       const char* /*message*/) {}

// A function of a shared library, when the library is there; it stays loaded, so that SDL finds
// the same copy with the handler in place.
void* library_function(const char* library, const char* name) {
  void* handle = dlopen(library, RTLD_NOW | RTLD_LOCAL);
  return handle != nullptr ? dlsym(handle, name) : nullptr;
}

}  // namespace

void quiet_libraries() {
  SDL_LogSetOutputFunction(quiet_sdl, nullptr);
  using AlsaHandler = void (*)(const char*, int, const char*, int, const char*, ...);
  using SetAlsaHandler = int (*)(AlsaHandler);
  if (auto set = reinterpret_cast<SetAlsaHandler>(
          library_function("libasound.so.2", "snd_lib_error_set_handler"))) {
    set(quiet_alsa);
  }
  using WaylandHandler = void (*)(const char*, va_list);
  using SetWaylandHandler = void (*)(WaylandHandler);
  if (auto set = reinterpret_cast<SetWaylandHandler>(
          library_function("libwayland-client.so.0", "wl_log_set_handler_client"))) {
    set(quiet_wayland);
  }
}

}  // namespace qv::sdl
