// The main loop and its frame step: a point wanders about the centre in random steps and at
// every step a figure is drawn at it and at its three mirror images.

#include <cmath>
#include <cstdlib>

#include "common/flashing.h"
#include "common/screen.h"
#include "common/wrap.h"
#include "effects/automode.h"
#include "effects/commands.h"
#include "effects/effects.h"

namespace qv {
namespace {

constexpr int16_t kEsc = 27;

// The four mirror images in drawing order: (+,+), (-,+), (+,-), (-,-).
constexpr int kSigns[4][2] = {{1, 1}, {-1, 1}, {1, -1}, {-1, -1}};

void draw_images(const EffectState& s) {
  for (int i = 0; i < 4; ++i) {
    const int sx = kSigns[i][0];
    const int sy = kSigns[i][1];
    const int16_t px = wrap(cx + sx * s.qx);
    const int16_t py = wrap(cy + sy * s.qy);
    switch (s.dmode) {
      case 1:
        line(px, py, wrap(cx + sx * wrap(s.qx + s.x)), wrap(cy + sy * wrap(s.qy + s.y)));
        break;
      case 2:
        circle(px, py, s.x);
        break;
      case 3: {
        // Each image's angles are the (+,+) arc mirrored into its quadrant.
        int a0 = s.start, a1 = s.stop;
        if (sx == 1 && sy == 1) {
          a0 = s.start + 180;
          a1 = s.stop + 180;
        } else if (sx == -1 && sy == 1) {
          a0 = 360 - s.stop;
          a1 = 360 - s.start;
        } else if (sx == 1 && sy == -1) {
          a0 = 540 - s.stop;
          a1 = 540 - s.start;
        }
        arc(px, py, a0, a1, s.x);
        break;
      }
      case 4:
        fillellipse(px, py, s.x, s.x);
        break;
      case 5:
        fillellipse(px, py, s.x, s.y);
        break;
      default:
        break;
    }
  }
}

}  // namespace

void draw_step(EffectState& s) {
  if (s.randmode == 0) {
    s.x = wrap(rand() % wrap(2 * s.dx) - s.dx);
    s.y = wrap(rand() % wrap(2 * s.dy) - s.dy);
  } else {
    // The distance of the (-,-) image from the screen's top-left corner, a seventh of it.
    const int ax = std::abs(wrap(cx - s.qx));
    const int ay = std::abs(wrap(cy - s.qy));
    s.ddd = static_cast<int16_t>(hypot(ax, ay) / 7.0);
    if (s.ddd < 2) s.ddd = 2;
    s.x = wrap(rand() % (2 * s.ddd) - s.ddd);
    s.y = wrap(rand() % (2 * s.ddd) - s.ddd);
  }

  // Filled figures cover large parts of the picture in the new colour at once: with flashing
  // reduced their colour changes keep the flash gap, a chance that comes too soon is let go, and
  // the random numbers are drawn as always.
  const bool fills = s.dmode == 4 || s.dmode == 5;
  if (rand() % s.dcolor == 0 && (!fills || flash_may_come())) {
    s.c = wrap(s.c + 1);
    if (s.c > 15) {
      s.c = 0;
      s.dcolor = 20;
    }
    setcolor(s.c);
    setfillstyle(SOLID_FILL, s.c);
    if (fills) flash_came();
  }
  if (s.blackmode == 1) setcolor(0);

  if (s.dmode == 3) {
    s.start = static_cast<int16_t>(rand() % 360);
    s.stop = static_cast<int16_t>(rand() % 360);
  }
  draw_images(s);

  s.qx = wrap(s.qx + s.x);
  s.qy = wrap(s.qy + s.y);
  // The magnitude is a 16-bit value as well: that of -32768 wraps back to -32768, which is
  // below any centre, so a point there stays.
  if (wrap(std::abs(int{s.qx})) > cx) s.qx = 0;
  if (wrap(std::abs(int{s.qy})) > cy) s.qy = 0;
}

void walk_frame(EffectState& s) {
  s.count = static_cast<uint16_t>(s.count + 1);
  if (s.automode == 1) automatic_step(s);
  if (s.dmode != 0) draw_step(s);
  // With flashing reduced, a switch that would come too soon after the last flashing change is
  // let go until a later third frame.
  if (s.flipmode == 1 && s.count % 3 == 0 && flash_may_come()) {
    s.tpage = static_cast<int16_t>(wrap(s.tpage + 1) % 2);
    setvisualpage(s.tpage);
    setactivepage(s.tpage);
    flash_came();
  }
}

void frame_step(EffectState& s) {
  walk_frame(s);
  if (kbhit()) {
    s.choice = static_cast<int16_t>(toupper(getch()));
    run_command(s, s.choice);
  }
}

void start_loop(EffectState& s) {
  s = EffectState{};
  forget_flashes();
  setactivepage(0);
  setvisualpage(0);
  getpalette(&s.defaultpal);
  srand(static_cast<uint16_t>(time(nullptr)));
  s.qx = static_cast<int16_t>(rand() % s.dx);
  s.qy = static_cast<int16_t>(rand() % s.dy);
}

void animate() {
  EffectState s;
  start_loop(s);
  do {
    frame_step(s);
  } while (s.choice != kEsc);
}

}  // namespace qv
