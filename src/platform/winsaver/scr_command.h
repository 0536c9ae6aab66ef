// scr_command.h: what Windows asks of a screensaver on its command line: /s to run it full
// screen, /p HWND to draw into the preview of the Screen Saver settings, /c (or nothing) to
// show its settings. Pure code, so that the tests check it. Platform-internal.
#pragma once

#include <cstdint>
#include <string>

#include "platform/core/internal.h"

namespace qv::winsaver {

struct ScrCommand {
  enum class Kind { kScreen, kPreview, kSettings, kNone };
  Kind kind = Kind::kSettings;
  // For /p, the window to draw in; for /c, the window the settings belong to (0: none).
  uintptr_t window = 0;
};

// Reads the arguments as Windows and its settings write them: the letter after / or -, in
// either case, with the window's number after a colon or as the next argument ("/p 1234",
// "/c:1234"). Nothing is the settings too (Explorer's "Configure"); /a (a password, which
// Windows no longer asks screensavers for) and anything unknown are kNone, with why.
ScrCommand parse_scr_command(int argc, const char* const* argv, std::string* why);

}  // namespace qv::winsaver
