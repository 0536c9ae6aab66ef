// run_check.h: the flash check of a run of the program on the headless backend: the program's
// options (display mode, seed, keys typed at start and later, flashing reduced), a length in
// emulated seconds, and every refresh of that time handed to the check as a display would show
// it. The tool and the tests both check runs through it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/flash/flash_check.h"

namespace qv::flash {

// Keys typed at a moment of the run.
struct TimedKeys {
  double at_seconds = 0;
  std::string keys;
  // Typed as a person types, as fast as the keys come: a key that finds the keyboard's queue
  // full is lost, as it would be. Otherwise each waits for room.
  bool as_typed = false;
};

struct RunSettings {
  int mode = 3;       // the display question's answer: 1 EGA 640x350, 2 VGA 640x350, 3 VGA 640x480
  uint32_t seed = 1;  // the clock's start, as the program's --seed
  std::string keys;   // typed at start: the first closes the help window
  std::vector<TimedKeys> later;
  double seconds = 10;  // how long the run lasts, in emulated time
  bool reduce_flashing = false;
  // The screensaver's run instead of the program's: its draw mode changing every 15 seconds,
  // the screen cleared every minute, automatic mode if asked for; the keys at start alone.
  bool saver = false;
  bool saver_automatic = false;
  int shown_width = 1024;  // the picture's size on a 1024 x 768 screen
  int shown_height = 768;
};

// The longest run checked, in emulated seconds.
constexpr double kLongestRun = 3600;

// Runs the program and checks every refresh. Throws std::invalid_argument for settings out of
// range and std::runtime_error when the run does not end as asked (the program ended itself on
// an error, or stopped answering).
Report check_run(const RunSettings& settings);

}  // namespace qv::flash
