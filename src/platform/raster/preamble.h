// preamble.h: how every primitive of the rasteriser begins. It checks that graphics has started,
// cuts its arguments to 16 bits, orders a rectangle's corners, moves viewport coordinates onto
// the screen, and finds a row of the active page. Platform-internal.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>

#include "platform/graphics.h"
#include "platform/raster/raster.h"

namespace qv::raster {

// Graphics calls take 16-bit arguments: a wider value is cut to its low 16 bits. This also keeps
// every sum and product of the rasteriser far from overflow.
inline int arg16(int v) {
  return static_cast<int16_t>(v);
}

// A figure drawn before initgraph (or after closegraph) draws nothing and says so.
inline bool ready() {
  if (g_state.open) return true;
  g_state.error = grNoInitGraph;
  return false;
}

struct Point {
  int x, y;
};

// The box of an outline of radii rx, ry about c, for the changed region. Radii are cut to 16
// bits and centres lie within a few screens, so the box is far from overflow; it is cut to the
// screen where it is used.
inline Rect box_around(const Point& c, int64_t rx, int64_t ry) {
  return Rect{static_cast<int>(c.x - rx), static_cast<int>(c.y - ry), static_cast<int>(c.x + rx),
              static_cast<int>(c.y + ry)};
}

// A point given relative to the viewport, on the screen.
inline Point screen_point(int x, int y) {
  return Point{arg16(x) + g_state.view.left, arg16(y) + g_state.view.top};
}

// A rectangle given by two corners in either order relative to the viewport, on the screen,
// with left <= right and top <= bottom.
inline Rect screen_rect(int left, int top, int right, int bottom) {
  left = arg16(left);
  top = arg16(top);
  right = arg16(right);
  bottom = arg16(bottom);
  if (left > right) std::swap(left, right);
  if (top > bottom) std::swap(top, bottom);
  const int l = g_state.view.left;
  const int t = g_state.view.top;
  return Rect{left + l, top + t, right + l, bottom + t};
}

// The active page's pixel (x, y) of the screen, and with it the start of a run along row y.
inline uint8_t* pixel_at(int x, int y) {
  return g_state.page_data() + static_cast<std::ptrdiff_t>(y) * g_state.width + x;
}

}  // namespace qv::raster
