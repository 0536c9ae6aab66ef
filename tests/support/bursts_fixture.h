// The fixture of the burst effects' tests: a picture no copy reproduces by accident, readers of
// the screen, and a fresh screen with the centre anywhere.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/graphics.h"
#include "shell/shell.h"
#include "support/fixture.h"

namespace qv::test {

inline int screen_w() {
  return getmaxx() + 1;
}
inline int screen_h() {
  return getmaxy() + 1;
}
inline bool on_screen(int x, int y) {
  return x >= 0 && y >= 0 && x < screen_w() && y < screen_h();
}

// A colour for every pixel that no copy or shift of the picture reproduces by accident.
inline uint8_t pattern(int x, int y) {
  uint32_t h = static_cast<uint32_t>(x) * 73856093u ^ static_cast<uint32_t>(y) * 19349663u;
  h ^= h >> 13;
  h *= 0x5bd1e995u;
  h ^= h >> 15;
  return static_cast<uint8_t>(h & 15);
}

inline void paint_pattern() {
  for (int y = 0; y < screen_h(); ++y)
    for (int x = 0; x < screen_w(); ++x) putpixel(x, y, pattern(x, y));
}

inline void paint_solid(int color) {
  setfillstyle(SOLID_FILL, color);
  bar(0, 0, getmaxx(), getmaxy());
}

inline std::vector<uint8_t> active_page_copy() {
  return headless::page(headless::active_page());
}

class BurstsTest : public HeadlessTest {
 protected:
  void SetUp() override {
    HeadlessTest::SetUp();
    pixelnum = 0;
    pixelseed = 0;
    zmode = 0;
  }
  void TearDown() override {
    zmode = 0;
    HeadlessTest::TearDown();
  }
  // A fresh 640 x 350 screen with the centre put where the C key could have moved it.
  void start_at_centre(int16_t x, int16_t y) {
    hl = &headless::install();
    open_graphics(EGA, EGAHI);
    cx = x;
    cy = y;
  }
};

}  // namespace qv::test
