// effects.h: the effect engine's state and its main loop. animate() owns one EffectState for
// the whole run; the frame step and the key commands take it by reference, so tests can drive
// single frames and single keys.
#pragma once

#include <cstdint>

#include "platform/console.h"
#include "platform/graphics.h"

namespace qv {

struct EffectState {
  int16_t dx = 22;           // horizontal draw length
  int16_t dy = 14;           // vertical draw length
  int16_t c = 1;             // current drawing colour number
  int16_t writemode = 0;     // line write mode last chosen: 0 copy, 1 XOR
  int16_t dmode = 1;         // 0 nothing, 1 lines, 2 circles, 3 arcs, 4 filled circles, 5 ellipses
  int16_t dcolor = 12;       // the colour advances in one frame out of dcolor on average
  int16_t automode = 0;      // automatic mode on (1) or off (0)
  int16_t flashstart = 0;    // first palette entry the palette effects change
  int16_t flashstop = 15;    // last palette entry the palette effects change
  int16_t fmode = 0;         // 0 entries 0..15, 1 entries 1..15, 2 entry 0 only
  int16_t flowstep = 1;      // flow step of the flowing vibrate
  int16_t flashtime = 0;     // pause in milliseconds between vibrate steps
  int16_t randmode = 1;      // step bound: 1 from the (-,-) image's position, 0 from dx, dy
  int16_t seed = 0;          // replay seed for drawing again in black; set by G
  int16_t blackmode = 0;     // draw in black (1) or not (0)
  int16_t pagect = 0;        // page counter of X and Z
  int16_t tpage = 0;         // page counter of the automatic page switch and of V
  int16_t flipmode = 0;      // automatic page switch on (1) or off (0)
  uint16_t count = 0;        // frame counter
  uint16_t wmcount = 0;      // frame of the last automatic write-mode change
  uint16_t blkcount = 3000;  // frame of the last automatic block copy
  int16_t choice = '0';      // last key read
  palettetype defaultpal{};  // the palette as it was when the loop began
  palettetype savepal{};     // scratch copy around the help screen
  int16_t qx = 0, qy = 0;    // the walking point, as an offset from the centre
  int16_t x = 0, y = 0;      // this frame's step; also the radii of the figures
  int16_t ddd = 0;           // position-dependent step bound
  int16_t start = 0, stop = 0;  // arc angles of this frame, degrees
  REGS inr{}, outr{};           // registers for the screen scroll

  // Automatic mode's palette steps with flashing reduced (common/flashing.h): their count, and
  // the elapsed_ms of the last.
  uint16_t turn = 0;
  int64_t turned_at = -1000;
};

// The main loop: runs frames until one ends with Esc.
void animate();
// The start of the loop: pages, the starting palette, the clock seed, the first point.
void start_loop(EffectState& s);
// One frame: count, automatic mode, one step of the walk, the page switch, one key.
void frame_step(EffectState& s);
// The frame without its key: count, automatic mode, one step of the walk, the page switch. The
// screensaver runs these and takes its keys itself.
void walk_frame(EffectState& s);
// One step of the walk: the step, the colour chance, the four mirror images, the advance.
void draw_step(EffectState& s);

}  // namespace qv
