// settings_dialog.h: the screensaver's settings dialog (quorvane.scr /c, or started with no
// arguments): the settings read from the registry, shown, and written back on OK.
// Platform-internal.
#pragma once

#include <cstdint>

#include "platform/core/internal.h"

namespace qv::winsaver {

// Shows the dialog over the window `owner` (0: none) until OK or Cancel; true when OK stored
// the settings.
bool run_settings_dialog(uintptr_t owner);

}  // namespace qv::winsaver
