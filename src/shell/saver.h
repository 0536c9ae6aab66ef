// saver.h: the program as a screensaver: the walk drawing itself for ever in a window it is
// given, with nothing asked and nothing printed, until it is told from outside to end.
#pragma once

#include <cstdint>

#include "effects/effects.h"
#include "platform/graphics.h"
#include "shell/top_floor.h"

namespace qv {

// What the screensaver draws, chosen on its command line.
struct SaverSettings {
  int16_t driver = VGA;  // the display mode, VGA 640 x 480 unless chosen otherwise
  int16_t mode = VGAHI;
  // The screen is cleared this often, so that the picture never turns to noise; 0 never.
  long clear_every = 60;
  // 1 to 5 as the keys 1 to 5 choose it, held for the whole run; 0 (the default) changes it
  // now and then.
  int16_t draw_mode = 0;
  // Automatic mode, whose palette rotation flashes: off unless asked for.
  bool automatic = false;
};

// Set by the entry point before saver_main runs.
extern SaverSettings saver_settings;

// Seconds between the screensaver's changes of draw mode, where it chooses them.
constexpr long kDrawModeChangeSeconds = 15;

// The walk as the screensaver runs it: the effect state and when it last cleared the screen and
// changed the draw mode, in time() seconds. saver_start and saver_frame take it by reference,
// so that tests can drive single frames.
struct SaverRun {
  EffectState s;
  long cleared = 0;
  long changed = 0;
};

// The start of the walk, on a screen that graphics has opened.
void saver_start(SaverRun& run, const SaverSettings& settings);
// One frame of the walk, a keystroke typed at start if one is waiting, and the clear and the
// change of draw mode when their time has come.
void saver_frame(SaverRun& run, const SaverSettings& settings);

// The screensaver's whole run: graphics in the chosen mode, then the walk until a quit request
// ends it with status 0 and no text. Keystrokes typed at start are taken as commands, all but
// the help window and Esc. A display that cannot be used ends it with one line and status 1.
void saver_main();

}  // namespace qv
