// preview_window.h: the backend of the screensaver's preview (quorvane.scr /p HWND): the picture
// drawn into a window of our own made inside the window that the Screen Saver settings give,
// through our own scaler and the system's drawing calls, as the X screensaver draws into its
// daemon's window. No keys, no tone. The given window destroyed (the settings closed, another
// saver chosen) ends the program as a quit request does, status 0. Platform-internal.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/core/backend.h"

namespace qv::winsaver {

std::unique_ptr<Backend> make_preview_backend(uintptr_t parent);

}  // namespace qv::winsaver
