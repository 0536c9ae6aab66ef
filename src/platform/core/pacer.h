// pacer.h: the pacer, which keeps emulated time from running ahead of real time. At every
// display refresh of emulated time it sleeps until real time has caught up, asks the rasteriser
// whether the picture changed and, if it did, presents what changed; then it takes in the
// backend's events, sounds the warning for a keystroke that found the queue full (speaker.h),
// and turns a quit request from outside into QuitRequest. Installed as the
// refresh handler of emulated time when a backend is installed. Platform-internal.
#pragma once

#include "platform/core/internal.h"

namespace qv::pacer {

// The work of one refresh boundary (the refresh handler of emulated_time.h).
void at_refresh();
// Forgets the real moment it was paced against, and runs at the program's own pace again
// (platform_reset).
void reset();
// How many emulated seconds pass in a real second: 1 is the program's own pace; 2 draws the
// same pictures twice as fast. For the screensaver's speed setting.
void set_speed(double speed);

}  // namespace qv::pacer
