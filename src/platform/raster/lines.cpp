// Lines and pixels: the Bresenham walk with its clipping, putpixel, getpixel, line and rectangle.

#include <algorithm>
#include <cstdlib>

#include "platform/core/emulated_time.h"
#include "platform/graphics.h"
#include "platform/raster/preamble.h"

namespace qv {
namespace raster {
namespace {

// A Bresenham line from (x0, y0) to (x1, y1), walked along its major axis. The decisions
// depend only on the absolute deltas, so a line and its mirror image (both ends mirrored) are
// pixel-for-pixel mirror images.
//
// Before step i along the major axis (major delta `major`, minor delta `minor`) the walk has
// taken k(i) = max(0, ceil((2·minor·i − major) / (2·major))) minor steps, and its error term is
// 2·minor·(i + 1) − major − 2·major·k(i). That lets the walk start at the first step inside the
// clip rectangle and stop after the last one, with no bounds test per pixel.
//
// The products of the closed form reach 2^66 for ends anywhere in the int range, so they are
// taken in 128 bits; the walk itself needs only 64.
__extension__ using Wide = __int128;

struct LineWalk {
  int64_t major, minor;  // absolute deltas, major >= minor
  int64_t minor_steps(int64_t i) const {
    const Wide f = Wide{2} * minor * i - major;
    return f <= 0 ? 0 : static_cast<int64_t>((f + Wide{2} * major - 1) / (Wide{2} * major));
  }
  // The error term before step i.
  int64_t error_at(int64_t i, int64_t k) const {
    return static_cast<int64_t>(Wide{2} * minor * (i + 1) - major - Wide{2} * major * k);
  }
  // Smallest i in [lo, hi] with k(i) >= k, or hi + 1 when there is none.
  int64_t first_reaching(int64_t k, int64_t lo, int64_t hi) const {
    while (lo <= hi) {
      const int64_t mid = lo + (hi - lo) / 2;
      if (minor_steps(mid) >= k) {
        hi = mid - 1;
      } else {
        lo = mid + 1;
      }
    }
    return lo;
  }
};

// The steps i at which a coordinate c0 + step·i lies within [lo, hi].
void steps_within(int64_t c0, int step, int64_t lo, int64_t hi, int64_t* first, int64_t* last) {
  if (step > 0) {
    *first = lo - c0;
    *last = hi - c0;
  } else {
    *first = c0 - hi;
    *last = c0 - lo;
  }
}

// The walk itself, from the page offset of step `first` with error term err, in one write
// mode: one offset step along the major axis per pixel and one along the minor axis whenever
// the error term says so.
template <int kMode>
void walk_steps(uint8_t* base, std::ptrdiff_t at, int64_t n, std::ptrdiff_t ma_ptr,
                std::ptrdiff_t mi_ptr, int64_t err, const LineWalk& w, uint8_t c) {
  for (int64_t i = 0; i < n; ++i, at += ma_ptr) {
    plot(base + at, c, kMode);
    if (err > 0) {
      at += mi_ptr;
      err -= 2 * w.major;
    }
    err += 2 * w.minor;
  }
}

// The same walk with no decision per pixel. Whether the error term calls for a minor step
// follows the line's slope in no pattern a branch predictor learns, and each decision waits for
// the one before. Counted from step `first`, the minor steps before step first + j are
// floor((e + 2·minor·j) / (2·major)), e being the error term moved into [0, 2·major). That
// quotient is taken in fixed point with kFraction bits, every term rounded up: the sum then
// runs ahead of the exact one by less than (j + 1)·2·major units of 2^-kFraction, which stays
// below the 1 / (2·major) by which an exact quotient short of an integer falls short of it, so
// each floor is exact. fixed_point_fits says when that holds.
constexpr int kFraction = 40;
// A line of a screen has a major delta below this: its n <= major + 1 steps and q = 2·major
// give (n + 1)·q·q < 2^32, well within the fraction.
constexpr int64_t kShortMajor = 1024;

bool fixed_point_fits(int64_t n, const LineWalk& w) {
  if (w.major > 0 && w.major < kShortMajor) return true;
  const int64_t q = 2 * w.major;
  return q > 0 && q <= (int64_t{1} << 16) && n < (int64_t{1} << 20) &&
         static_cast<uint64_t>(n + 1) * static_cast<uint64_t>(q) * static_cast<uint64_t>(q) <
             (uint64_t{1} << kFraction);
}

// 1 / q in fixed point, rounded up, for q = 2·major: from a table for short lines, since a
// 64-bit division costs more than a short line's pixels. The walk's lines are some 36 pixels
// long; past 256 pixels the division is a small part of the line, and a longer table would
// cost the page its size for nothing seen.
constexpr int kReciprocals = 256;  // majors with a table entry
static_assert(kReciprocals <= kShortMajor, "the table's lines are all short ones");
struct Reciprocals {
  uint64_t of_major[kReciprocals];
};
constexpr Reciprocals reciprocals() {
  Reciprocals t{};
  for (uint64_t major = 1; major < kReciprocals; ++major) {
    t.of_major[major] = ((uint64_t{1} << kFraction) + 2 * major - 1) / (2 * major);
  }
  return t;
}
constexpr Reciprocals kReciprocalTable = reciprocals();

uint64_t fixed_point_unit(uint64_t major) {
  if (major < kReciprocals) return kReciprocalTable.of_major[major];
  return ((uint64_t{1} << kFraction) + 2 * major - 1) / (2 * major);
}

// Always inlined into walk_line: a walk line's call and its seven arguments cost as much as a
// few of its pixels.
template <int kMode>
[[gnu::always_inline]] inline void walk_fixed_point(uint8_t* p, int64_t n, std::ptrdiff_t ma_ptr,
                                                    std::ptrdiff_t mi_ptr, int64_t err,
                                                    const LineWalk& w, uint8_t c) {
  const uint64_t e = static_cast<uint64_t>(err - 2 * w.minor + 2 * w.major - 1);
  const uint64_t unit = fixed_point_unit(static_cast<uint64_t>(w.major));  // 1 / q, rounded up
  const uint64_t step = 2 * static_cast<uint64_t>(w.minor) * unit;
  uint64_t f = e * unit;
  // Unrolled, each pixel is a shift, a multiplication and its store: the counter is shared.
#pragma GCC unroll 4
  for (int64_t j = 0; j < n; ++j, p += ma_ptr, f += step) {
    plot(p + static_cast<std::ptrdiff_t>(f >> kFraction) * mi_ptr, c, kMode);
  }
}

// Walks the line's pixels that lie in r (all of them when r holds both ends). With kInside the
// caller knows that r holds both ends, and r is not looked at.
template <bool kInside>
int walk_line(int x0, int y0, int x1, int y1, const Rect& r, uint8_t c, int mode) {
  State& s = g_state;
  const int64_t dx = std::llabs(int64_t{x1} - x0);
  const int64_t dy = std::llabs(int64_t{y1} - y0);
  const bool x_major = dx >= dy;
  const LineWalk w{x_major ? dx : dy, x_major ? dy : dx};
  // Major and minor axes as (coordinate, step, clip range).
  const int64_t ma0 = x_major ? x0 : y0;
  const int64_t mi0 = x_major ? y0 : x0;
  const int ma_step = (x_major ? x1 >= x0 : y1 >= y0) ? 1 : -1;
  const int mi_step = (x_major ? y1 >= y0 : x1 >= x0) ? 1 : -1;

  int64_t first = 0, last = w.major;
  int64_t k = 0;                        // minor steps taken before step `first`
  int64_t err = 2 * w.minor - w.major;  // the error term before step `first`
  // With both ends inside every step is inside; otherwise the closed form finds the first and
  // the last step that are.
  if (!kInside && (!r.contains(x0, y0) || !r.contains(x1, y1))) {
    const int64_t ma_lo = x_major ? r.left : r.top, ma_hi = x_major ? r.right : r.bottom;
    const int64_t mi_lo = x_major ? r.top : r.left, mi_hi = x_major ? r.bottom : r.right;
    int64_t a = 0, b = 0;
    steps_within(ma0, ma_step, ma_lo, ma_hi, &a, &b);
    first = std::max(first, a);
    last = std::min(last, b);
    if (first > last) return 0;
    if (w.major > 0) {
      int64_t ka = 0, kb = 0;
      steps_within(mi0, mi_step, mi_lo, mi_hi, &ka, &kb);
      first = std::max(first, w.first_reaching(ka, first, last));
      last = std::min(last, w.first_reaching(kb + 1, first, last) - 1);
      if (first > last) return 0;
    } else if (!r.contains(x0, y0)) {
      return 0;
    }
    k = w.minor_steps(first);
    err = w.error_at(first, k);
  }

  // Pointer steps along the two axes.
  const std::ptrdiff_t pitch = s.width;
  const std::ptrdiff_t ma_ptr = x_major ? ma_step : ma_step * pitch;
  const std::ptrdiff_t mi_ptr = x_major ? mi_step * pitch : mi_step;
  const int64_t px = x_major ? ma0 + ma_step * first : mi0 + mi_step * k;
  const int64_t py = x_major ? mi0 + mi_step * k : ma0 + ma_step * first;
  const std::ptrdiff_t at = py * pitch + px;
  const int64_t n = last - first + 1;
  if (fixed_point_fits(n, w)) {
    if (mode == 1) {
      walk_fixed_point<1>(s.page_data() + at, n, ma_ptr, mi_ptr, err, w, c);
    } else {
      walk_fixed_point<0>(s.page_data() + at, n, ma_ptr, mi_ptr, err, w, c);
    }
  } else if (mode == 1) {
    walk_steps<1>(s.page_data(), at, n, ma_ptr, mi_ptr, err, w, c);
  } else {
    walk_steps<0>(s.page_data(), at, n, ma_ptr, mi_ptr, err, w, c);
  }
  return static_cast<int>(n);
}

bool line_outside(int x0, int y0, int x1, int y1, const Rect& r) {
  return r.empty() || std::max(x0, x1) < r.left || std::min(x0, x1) > r.right ||
         std::max(y0, y1) < r.top || std::min(y0, y1) > r.bottom;
}

}  // namespace

int draw_line(int x0, int y0, int x1, int y1, const Rect& r, uint8_t c, int mode) {
  if (line_outside(x0, y0, x1, y1, r)) return 0;
  // A line of one or two pixels, as most strokes of small text are, is its two ends: the walk's
  // setup would cost more than the pixels.
  if (std::llabs(int64_t{x1} - x0) <= 1 && std::llabs(int64_t{y1} - y0) <= 1) {
    int written = 0;
    if (r.contains(x0, y0)) {
      plot(pixel_at(x0, y0), c, mode);
      ++written;
    }
    if ((x1 != x0 || y1 != y0) && r.contains(x1, y1)) {
      plot(pixel_at(x1, y1), c, mode);
      ++written;
    }
    return written;
  }
  return walk_line<false>(x0, y0, x1, y1, r, c, mode);
}

// Both ends on the page, so every point is drawn: the clipping is skipped.
int draw_line_inside(int x0, int y0, int x1, int y1, uint8_t c, int mode) {
  if (std::abs(x1 - x0) <= 1 && std::abs(y1 - y0) <= 1) {
    plot(pixel_at(x0, y0), c, mode);
    if (x1 == x0 && y1 == y0) return 1;
    plot(pixel_at(x1, y1), c, mode);
    return 2;
  }
  return walk_line<true>(x0, y0, x1, y1, Rect{}, c, mode);
}

int64_t line_steps(int x0, int y0, int x1, int y1, const Rect& r, int written) {
  if (written == 0 || line_outside(x0, y0, x1, y1, r)) return 0;
  const int64_t all = std::max(std::llabs(int64_t{x1} - x0), std::llabs(int64_t{y1} - y0)) + 1;
  const int64_t reach = std::max(g_state.width, g_state.height);
  return written + std::min(all - written, reach);
}

}  // namespace raster

using raster::colour_number;
using raster::g_state;
using raster::Rect;

void putpixel(int x, int y, int color) {
  if (!raster::ready()) return;
  const raster::Point p = raster::screen_point(x, y);
  // The clip rectangle lies on the screen (a viewport must), so the point does too.
  if (g_state.clip().contains(p.x, p.y)) {
    *raster::pixel_at(p.x, p.y) = colour_number(color);
    g_state.touched_on_screen(Rect{p.x, p.y, p.x, p.y});
  }
  emu::charge(emu::kCallPixel);
}

int getpixel(int x, int y) {
  if (!raster::ready()) return 0;
  emu::charge(emu::kCallPixel);
  const raster::Point p = raster::screen_point(x, y);
  if (!g_state.screen().contains(p.x, p.y)) return 0;
  return *raster::pixel_at(p.x, p.y);
}

void line(int x1, int y1, int x2, int y2) {
  if (!raster::ready()) return;
  const raster::Point a = raster::screen_point(x1, y1);
  const raster::Point b = raster::screen_point(x2, y2);
  const Rect clip = g_state.clip();
  const Rect box{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
  // Most lines lie wholly within the clip rectangle (and so on the screen): each of their points
  // is drawn and charged, and their box needs no cutting to the screen.
  if (box.left >= clip.left && box.top >= clip.top && box.right <= clip.right &&
      box.bottom <= clip.bottom) {
    const int n = raster::draw_line_inside(a.x, a.y, b.x, b.y, colour_number(g_state.color),
                                           g_state.write_mode);
    g_state.touched_on_screen(box);
    emu::charge(emu::kCallFigure + int64_t{n} * emu::kPixelStroke);
    return;
  }
  const int n =
      raster::draw_line(a.x, a.y, b.x, b.y, clip, colour_number(g_state.color), g_state.write_mode);
  if (n > 0) g_state.touched(box);
  emu::charge(emu::kCallFigure +
              raster::line_steps(a.x, a.y, b.x, b.y, clip, n) * emu::kPixelStroke);
}

// Four edges that share no pixel, so a rectangle drawn twice in XOR mode leaves nothing.
void rectangle(int left, int top, int right, int bottom) {
  if (!raster::ready()) return;
  const Rect box = raster::screen_rect(left, top, right, bottom);
  const int l = box.left, t = box.top, r = box.right, b = box.bottom;
  const Rect clip = g_state.clip();
  const uint8_t c = colour_number(g_state.color);
  const int mode = g_state.write_mode;
  int n = 0;
  int64_t steps = 0;
  // Each edge marks its own thin box, so a large rectangle does not mark its inside.
  auto edge = [&](int x0, int y0, int x1, int y1) {
    const int written = raster::draw_line(x0, y0, x1, y1, clip, c, mode);
    if (written > 0) g_state.touched(Rect{x0, y0, x1, y1});
    n += written;
    steps += raster::line_steps(x0, y0, x1, y1, clip, written);
  };
  edge(l, t, r, t);
  if (b != t) edge(l, b, r, b);
  if (b - t >= 2) {
    edge(l, t + 1, l, b - 1);
    if (r != l) edge(r, t + 1, r, b - 1);
  }
  emu::charge(emu::kCallFigure + steps * emu::kPixelStroke);
}

}  // namespace qv
