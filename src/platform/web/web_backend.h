// web_backend.h: the browser backend: the picture on the page's canvas, keystrokes from the
// page's key events, the tone through Web Audio, and the page's own text as the text screen.
// Built with Emscripten only. Platform-internal.
#pragma once

#include <memory>

#include "platform/core/backend.h"

namespace qv {

std::unique_ptr<Backend> make_web_backend();

// Points the text screen at the page: what the program prints appears in the page's text, and
// the answer it reads is the line typed there, the read waiting (the browser running meanwhile)
// until Enter sends one.
void use_page_text_screen();

// After the program's end: the text screen stays, with nothing more to answer.
void page_finished();

}  // namespace qv
