// message_box.h: a message in a small window of its own on the X display, for the error that
// ends a run started from a desktop where the usual box cannot be shown (an X server without
// the core fonts that box draws with). Its text is drawn with the built-in bitmap font, so it
// needs no font of the server. Xlib alone, no SDL. Platform-internal.
#pragma once

#include <string>

#include "platform/core/internal.h"

namespace qv::x11 {

// Shows `text` (lines apart at '\n', longer ones wrapped) under `title` with an OK button,
// centred on the screen, and returns once the user closes it: Enter, Esc, Space, a click on
// OK or the window manager's close. False, and nothing shown, where the display named by
// DISPLAY cannot be opened.
bool show_message_box(const std::string& title, const std::string& text);

}  // namespace qv::x11
