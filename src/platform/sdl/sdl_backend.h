// sdl_backend.h: the SDL2 backend: the picture in a real window, keystrokes from its keyboard,
// the tone on the audio device. Platform-internal.
#pragma once

#include <memory>

#include "platform/core/backend.h"

namespace qv {

std::unique_ptr<Backend> make_sdl_backend();

}  // namespace qv
