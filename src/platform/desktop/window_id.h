// window_id.h: the window a screensaver is given to draw in, as its command line or its
// daemon's environment names it. Pure code, no X calls, so that the tests can check it.
// Platform-internal.
#pragma once

#include <string>

#include "platform/core/internal.h"

namespace qv::desktop {

// An X window id written in hex (0x...) or decimal, as the daemon and xwininfo write them. X
// ids are 29-bit numbers other than 0: anything else, or a text with more than the number, is
// none (false).
bool parse_window_id(const char* text, unsigned long* id);

// The window to draw in when none is named but the screen is asked for: the one whose id the
// daemon put in `env_value` (its XSCREENSAVER_WINDOW), or 0 for the screen's root window when
// it put none there. False, with why, when what it put there is no window id.
bool saver_window_from_env(const char* env_value, unsigned long* id, std::string* why);

}  // namespace qv::desktop
