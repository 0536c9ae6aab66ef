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
  // Walked along its major axis u, the minor one being v; x is major when dx >= dy.
  const bool x_major = std::abs(x1 - x0) >= std::abs(y1 - y0);
  const int u0 = x_major ? x0 : y0, u1 = x_major ? x1 : y1;
  const int v0 = x_major ? y0 : x0, v1 = x_major ? y1 : x1;
  const int du = std::abs(u1 - u0), dv = std::abs(v1 - v0);
  const int su = u1 >= u0 ? 1 : -1, sv = v1 >= v0 ? 1 : -1;
  std::vector<Pixel> out;
  int v = v0;
  int err = 2 * dv - du;
  for (int i = 0, u = u0; i <= du; ++i, u += su) {
    out.push_back(x_major ? Pixel{u, v} : Pixel{v, u});
    if (err > 0) {
      v += sv;
      err -= 2 * du;
    }
    err += 2 * dv;
  }
  return out;
}

std::vector<uint8_t> grab(int l, int t, int r, int b) {
  std::vector<uint8_t> buf(imagesize(l, t, r, b));
  getimage(l, t, r, b, buf.data());
  return buf;
}

}  // namespace qv::test
