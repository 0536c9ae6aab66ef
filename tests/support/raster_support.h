// Helpers of the rasteriser's tests: sets of lit pixels, a reference line walk written apart
// from the rasteriser's, and a fixture with VGA 640 x 480 open.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "support/fixture.h"

namespace qv::test {

using Pixel = std::pair<int, int>;
using PixelSet = std::set<Pixel>;

class RasterTest : public HeadlessTest {
 protected:
  void SetUp() override {
    HeadlessTest::SetUp();
    open_graphics(VGA, VGAHI);
  }
};

// The lit pixels of the active page inside a screen rectangle (clamped to the screen).
PixelSet lit_in(int left, int top, int right, int bottom);
PixelSet lit_all();
std::string show(const PixelSet& s);

// A plain Bresenham walk from the first end point, every point of the whole line.
std::vector<Pixel> reference_line(int x0, int y0, int x1, int y1);

// An image of the rectangle, taken with getimage.
std::vector<uint8_t> grab(int l, int t, int r, int b);

}  // namespace qv::test
