// web_backend.h: the browser backend: the picture on the page's canvas, keystrokes from the
// page's key events, the tone through Web Audio, and the page's own text as the text screen.
// Built with Emscripten only. Platform-internal.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/core/backend.h"

namespace qv {

// The calendar clock starts at `seed` when the picture opens and runs on emulated time, so that
// the same seed and keys give the same pictures as a run of the window with --seed does.
std::unique_ptr<Backend> make_web_backend(uint32_t seed);

// The height of the picture last opened (350 or 480); 0 before one has been.
int opened_height();

// Points the text screen at the page: what the program prints appears in the page's text, and
// the answer it reads is the line typed there, the read waiting (the browser running meanwhile)
// until Enter sends one.
void use_page_text_screen();

// After the program's end: the text screen stays, with nothing more to answer.
void page_finished();

}  // namespace qv
