// sdl_backend.h: the SDL2 backend: the picture in a real window, keystrokes from its keyboard,
// the tone on the audio device, and PrtSc's picture in a file. How it starts (full screen, the
// window's size, the clock's seed) comes from the command line; the keys given there are the
// platform's to type (given_keys.h).
// Platform-internal.
#pragma once

#include <memory>

#include "platform/core/backend.h"
#include "platform/desktop/options.h"

namespace qv {

// What the window is for: the program's own window, or a screensaver's full screen (the
// Windows screensaver's /s), which takes no keystrokes and ends on a key, a click or a real
// move of the mouse.
enum class WindowUse { kProgram, kScreensaver };

std::unique_ptr<Backend> make_sdl_backend(const desktop::Options& options = {},
                                          WindowUse use = WindowUse::kProgram);

}  // namespace qv
