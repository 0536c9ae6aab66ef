// settings.h: the Windows screensaver's settings, as its dialog sets them and /s and /p read
// them: the display mode, the draw mode, the clear interval, automatic mode and flashing
// reduced, the same choices as the X screensaver's. Kept per user in the registry, under
// HKEY_CURRENT_USER\Software\Quorvane\Screensaver. Platform-internal.
#pragma once

#include <cstdint>

#include "platform/core/internal.h"

namespace qv::winsaver {

struct Settings {
  int mode = 3;       // the display question's answer: 1 EGA 640x350, 2 VGA 640x350, 3 VGA 640x480
  int draw_mode = 0;  // 0 changing now and then, 1 to 5 as the keys choose
  long clear_every = 60;  // seconds, 0 never
  bool automatic = false;
  bool reduce_flashing = false;  // common/flashing.h
};

// The longest clear interval, as --clear-every takes it: a day.
constexpr long kLongestClear = 86400;

// The settings from the registry's values, each one that is missing or out of range taken from
// the defaults.
Settings load_settings();
// Writes the settings; false when the registry would not take them.
bool save_settings(const Settings& settings);

}  // namespace qv::winsaver
