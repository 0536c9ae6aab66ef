// saver_entry.h: the binary as a screensaver: the window it draws in, and the screensaver's run
// on the backend of that window. Platform-internal.
#pragma once

#include "platform/core/internal.h"
#include "platform/desktop/options.h"

namespace qv::saver {

// Runs the screensaver that the options ask for (options.saver); the process's exit status.
int run_saver(const desktop::Options& options);

}  // namespace qv::saver
