#include "support/raster_support.h"

#include <algorithm>
#include <cstdlib>

namespace qv::test {

// The lit pixels of the active page inside a screen rectangle (clamped to the screen).
PixelSet lit_in(int left, int top, int right, int bottom) {
  PixelSet out;
  left = std::max(left, 0);
  top = std::max(top, 0);
  right = std::min(right, getmaxx());
  bottom = std::min(bottom, getmaxy());
  for (int y = top; y <= bottom; ++y) {
    for (int x = left; x <= right; ++x) {
      if (px(x, y) != 0) out.insert({x, y});
    }
  }
  return out;
}

PixelSet lit_all() {
  return lit_in(0, 0, getmaxx(), getmaxy());
}

std::string show(const PixelSet& s) {
  std::string out;
  for (const auto& [x, y] : s) out += "(" + std::to_string(x) + "," + std::to_string(y) + ")";
  return out;
}

// A plain Bresenham walk from the first end point, every point of the whole line.
std::vector<Pixel> reference_line(int x0, int y0, int x1, int y1) {
  std::vector<Pixel> out;
  const int dx = std::abs(x1 - x0), dy = std::abs(y1 - y0);
  const int sx = x1 >= x0 ? 1 : -1, sy = y1 >= y0 ? 1 : -1;
  int x = x0, y = y0;
  if (dx >= dy) {
    int err = 2 * dy - dx;
    for (int i = 0; i <= dx; ++i, x += sx) {
      out.push_back({x, y});
      if (err > 0) {
        y += sy;
        err -= 2 * dx;
      }
      err += 2 * dy;
    }
  } else {
    int err = 2 * dx - dy;
    for (int i = 0; i <= dy; ++i, y += sy) {
      out.push_back({x, y});
      if (err > 0) {
        x += sx;
        err -= 2 * dy;
      }
      err += 2 * dx;
    }
  }
  return out;
}

std::vector<uint8_t> grab(int l, int t, int r, int b) {
  std::vector<uint8_t> buf(imagesize(l, t, r, b));
  getimage(l, t, r, b, buf.data());
  return buf;
}

}  // namespace qv::test
