// options.h: the window build's command line. One table row per option (its long name, its
// short letter, whether it takes a value, and the check that turns the value into a field of
// Options); parse_options reads argv against it and either fills Options or gives the one line
// that names the bad option and value. Pure code: no SDL, no display, so the unit tests check it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/given_keys.h"
#include "platform/core/shown.h"

namespace qv::desktop {

// What the command line asked for. The defaults are a start with no arguments: the display
// question on the terminal, the window at its default size, the clock's own seed, no keys.
struct Options {
  bool help = false;
  bool version = false;
  // The display question's answer, 1 (EGA 640x350), 2 (VGA 640x350) or 3 (VGA 640x480); 0
  // asks it.
  int mode = 0;
  bool fullscreen = false;
  // The window's first size in pixels; 0 x 0 takes the default.
  int window_width = 0;
  int window_height = 0;
  // The calendar clock's start, in seconds, instead of the real clock's.
  bool seeded = false;
  uint32_t seed = 0;
  // Keystrokes typed at start, one character each.
  std::string keys;
  // Keystrokes typed at emulated moments after the picture opened (--at), in the order given.
  given_keys::TimedKeys at;

  // Screensaver mode (--root or --window-id): the picture drawn into a window it is given.
  bool saver = false;
  // The window named by --window-id; 0 with --root alone: the daemon's XSCREENSAVER_WINDOW, or
  // else the screen's root window.
  unsigned long window_id = 0;
  // The screensaver's clear interval in seconds (0 never), its draw mode (1 to 5 as the keys
  // choose; 0 changes it now and then) and automatic mode with its flashing palette.
  long clear_every = 60;
  int draw_mode = 0;
  bool automatic = false;
  // Recording (--record FILE): the run written into FILE, without a window, for `duration`
  // seconds of emulated time, each pixel a block of record_scale x record_scale.
  std::string record;
  double duration = 30;
  int record_scale = 1;

  // The last option given that is for screensaver mode alone, the last that is for the window
  // alone and the last that is for recording alone (empty: none), for the line that says they
  // do not go together.
  std::string saver_only;
  std::string window_only;
  std::string record_only;
};

// The result of reading a command line: on failure `error` is the line for standard error
// (without its newline) and the process ends with status 2.
struct ParseResult {
  bool ok = true;
  std::string error;
};

ParseResult parse_options(int argc, const char* const* argv, Options* out);

// The longest --duration, in seconds: a day.
constexpr double kLongestRecording = 86'400;

// The largest window side --window takes: the largest the window may have.
constexpr int kMaxWindowSide = 8192;

// An argument as the terminal may safely show it: escaped, and cut when long (shown.h).
using qv::shown;

// Whether some key gives this character as a keystroke: printable ASCII, Ctrl+A..Z (1..26,
// among them Backspace 8, Tab 9 and Enter 13) and Esc (27).
bool key_gives(unsigned char ch);

}  // namespace qv::desktop
