// pacer.h: the pacer, which keeps emulated time from running ahead of real time. At every
// display refresh of emulated time it sleeps until real time has caught up, asks the rasteriser
// whether the picture changed and, if it did, presents what changed; then it takes in the
// backend's events, sounds the warning for a keystroke that found the queue full (speaker.h),
// and turns a quit request from outside into QuitRequest. Installed as the
// refresh handler of emulated time when a backend is installed. Platform-internal.
#pragma once

#include <cstdint>

#include "platform/core/internal.h"

namespace qv::pacer {

// The work of one refresh boundary (the refresh handler of emulated_time.h).
void at_refresh();

// Where in emulated time a key that goes into the queue now stands, for the key log
// (key_log.h): at the picture's opening, or at a refresh for which a key given for any moment
// after `after_ns` and up to now goes in.
struct Entering {
  bool at_opening;
  int64_t after_ns;
};
Entering entering();
// The picture is opening: keys that go in before the next refresh go in at the opening.
void picture_opening();
// Forgets the real moment it was paced against, and runs at the program's own pace again
// (platform_reset).
void reset();
// How many emulated seconds pass in a real second: 1 is the program's own pace; 2 draws the
// same pictures twice as fast. For the screensaver's speed setting.
void set_speed(double speed);

}  // namespace qv::pacer
