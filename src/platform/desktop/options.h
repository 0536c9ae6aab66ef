// options.h: the window build's command line. One table row per option (its long name, its
// short letter, whether it takes a value, and the check that turns the value into a field of
// Options); parse_options reads argv against it and either fills Options or gives the one line
// that names the bad option and value. Pure code: no SDL, no display, so the unit tests check it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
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
  // Flashing reduced (common/flashing.h), in the window and in screensaver mode alike.
  bool reduce_flashing = false;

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
  // How fast the walk runs against real time, 1 being the program's own pace (kSlowest to
  // kFastest), and whether the frame rate is shown in a corner.
  double speed = 1.0;
  bool show_fps = false;
  // The settings file to read instead of the usual one (settings_file.h); none at all with
  // --config none.
  std::string config;
  bool no_config = false;
  // The display mode where neither --mode nor the settings file gives one (0: the question is
  // asked), as the desktop's menu entry starts the program.
  int default_mode = 0;
  // The folder PrtSc saves pictures in; empty: the XDG pictures folder (screenshot.h).
  std::string pictures_folder;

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

// The same, over options that a settings file has already set: what the command line gives
// overrides them.
ParseResult parse_options_over(int argc, const char* const* argv, const Options& base,
                               Options* out);

// One line of a settings file, `name = value`: the option of that long name, read as
// --name=value would be; for an option without a value, true, yes, on or 1 gives it and false,
// no, off or 0 leaves it out. An option for screensaver mode alone, or for the window alone, is
// taken either way and counts only where it applies. False, with the reason, for a name that is
// no option, an option that makes no sense in a file (--help, --version, --config, --root,
// --window-id, --default-mode, --at, --record, --duration, --record-scale), or a bad value;
// `out` is then as it was.
bool apply_setting(std::string_view name, std::string_view value, Options* out, std::string* why);

// The longest --duration, in seconds: a day.
constexpr double kLongestRecording = 86'400;

// The largest window side --window takes: the largest the window may have.
constexpr int kMaxWindowSide = 8192;

// Whether QUORVANE_REDUCE_FLASHING (its value, or null when it is not set) asks for flashing
// reduced: 1, yes, true or on do, and 0, no, false, off or an empty value do not, in any case.
// Any other value reduces flashing too, for whoever set it may need that, and *warning gets the
// line that says so.
bool reduce_flashing_from_env(const char* value, std::string* warning);
// The range of --speed.
constexpr double kSlowest = 0.1;
constexpr double kFastest = 10.0;

// An argument as the terminal may safely show it: escaped, and cut when long (shown.h).
using qv::shown;

// Whether some key gives this character as a keystroke: printable ASCII, Ctrl+A..Z (1..26,
// among them Backspace 8, Tab 9 and Enter 13) and Esc (27).
bool key_gives(unsigned char ch);

}  // namespace qv::desktop
