// Ellipses and arcs: the midpoint outline, the arc's choice of outline pixels by angle, and
// circle, arc and fillellipse.

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/core/emulated_time.h"
#include "platform/graphics.h"
#include "platform/raster/preamble.h"

namespace qv {
namespace raster {
namespace {

// The first-quadrant points (x >= 0, y >= 0) of an ellipse outline by the midpoint method, from
// (0, ry) to (rx, 0), each once; y counts downwards from the centre like screen rows.
template <class Emit>
void ellipse_quadrant(int64_t rx, int64_t ry, Emit&& emit) {
  if (ry == 0) {
    for (int64_t x = 0; x <= rx; ++x) emit(static_cast<int>(x), 0);
    return;
  }
  const int64_t rx2 = rx * rx;
  const int64_t ry2 = ry * ry;
  int64_t x = 0;
  int64_t y = ry;
  // Decision variables scaled by 4 so that they stay integers.
  int64_t p = 4 * ry2 - 4 * rx2 * ry + rx2;
  while (ry2 * x < rx2 * y) {
    emit(static_cast<int>(x), static_cast<int>(y));
    ++x;
    if (p < 0) {
      p += 4 * (2 * ry2 * x + ry2);
    } else {
      --y;
      p += 4 * (2 * ry2 * x - 2 * rx2 * y + ry2);
    }
  }
  p = ry2 * (2 * x + 1) * (2 * x + 1) + 4 * rx2 * (y - 1) * (y - 1) - 4 * rx2 * ry2;
  while (y >= 0) {
    emit(static_cast<int>(x), static_cast<int>(y));
    --y;
    if (p > 0) {
      p += 4 * (rx2 - 2 * rx2 * y);
    } else {
      ++x;
      p += 4 * (2 * ry2 * x - 2 * rx2 * y + rx2);
    }
  }
}

// Every pixel offset of the whole outline, each once, that images(x, y) takes of the four
// mirror images of first-quadrant point (x, y): bit 0 (x, y), bit 1 (-x, y), bit 2 (x, -y),
// bit 3 (-x, -y). Images that coincide (on an axis) are given once.
template <class Images, class Emit>
void ellipse_outline(int64_t rx, int64_t ry, Images&& images, Emit&& emit) {
  ellipse_quadrant(rx, ry, [&](int x, int y) {
    const unsigned take = images(x, y);
    if ((take & 1) != 0) emit(x, y);
    if (x != 0 && (take & 2) != 0) emit(-x, y);
    if (y != 0 && (take & 4) != 0) emit(x, -y);
    if (x != 0 && y != 0 && (take & 8) != 0) emit(-x, -y);
  });
}

// All four images of every point: a whole outline.
constexpr auto all_images = [](int, int) { return 15u; };

// A circle's vertical radius: the display's pixels are taller than wide in the 350-line modes,
// so a round circle has fewer rows than columns.
int64_t circle_yradius(int64_t r) {
  return (r * g_state.aspect_num + g_state.aspect_den / 2) / g_state.aspect_den;
}

int64_t magnitude(int v) {
  return std::llabs(int64_t{v});
}

// What an outline did: the pixels it wrote, and the points it is charged for. Like a line, an
// outline costs every point it takes, shown or not, once any of its bounding box can show.
struct OutlineResult {
  int written = 0;
  int64_t points = 0;
};

// Plots the outline points that images(x, y) takes (as ellipse_outline has it) and that lie in
// the clip rectangle, in copy mode: the write mode applies to straight lines only.
template <class Images>
OutlineResult draw_outline(Point centre, int64_t rx, int64_t ry, Images&& images) {
  const Rect r = g_state.clip();
  const uint8_t c = colour_number(g_state.color);
  const int64_t cx = centre.x;
  const int64_t cy = centre.y;
  OutlineResult out;
  if (r.empty() || cx + rx < r.left || cx - rx > r.right || cy + ry < r.top || cy - ry > r.bottom) {
    return out;
  }
  ellipse_outline(rx, ry, images, [&](int ox, int oy) {
    ++out.points;
    const int64_t px = cx + ox;
    const int64_t py = cy + oy;
    if (px < r.left || px > r.right || py < r.top || py > r.bottom) return;
    *pixel_at(static_cast<int>(px), static_cast<int>(py)) = c;
    ++out.written;
  });
  return out;
}

// Which pixels of an outline an arc from a0 to a1 degrees (counter-clockwise from 3 o'clock)
// takes. Each pixel's angle is measured from its absolute offsets within its quadrant, and the
// arc's range is carried into that quadrant with integer arithmetic, so mirror-image arcs
// select mirror-image pixels exactly.
class ArcFilter {
 public:
  ArcFilter(int a0, int a1, int64_t rx, int64_t ry) : rx_(rx), ry_(ry) {
    int64_t span = int64_t{a1} - a0;
    full_ = span >= 360;
    if (span < 0) span = ((span % 360) + 360) % 360;
    const int64_t s = ((int64_t{a0} % 360) + 360) % 360;
    const int64_t e = s + span;
    // theta = phi, 180 - phi, 180 + phi or 360 - phi by quadrant; theta and theta + 360 are
    // tested, which gives each quadrant two ranges of phi.
    quadrants_[0] = Quadrant(s, e, s - 360, e - 360);
    quadrants_[1] = Quadrant(180 - e, 180 - s, 540 - e, 540 - s);
    quadrants_[2] = Quadrant(s - 180, e - 180, s - 540, e - 540);
    quadrants_[3] = Quadrant(360 - e, 360 - s, 720 - e, 720 - s);
    make_regions();
  }

  // The mirror images of first-quadrant point (x, y) (y counting downwards) that the arc
  // takes, as ellipse_outline asks: all four have the same offsets within their quadrants, so
  // they are decided together, each by its own quadrant's ranges.
  //
  // The points come in the outline's order, from (0, ry) to (rx, 0), so the angle of the points
  // off the axes only falls: they pass the arc's bounds one after another, and each point is
  // set against the next bound alone (see make_regions), rather than against every bound of
  // every quadrant.
  unsigned operator()(int x, int y) const {
    // The centre of a radius-0 arc has no angle: it is always drawn.
    if (full_ || (x == 0 && y == 0)) return 15;
    if (x != 0 && y != 0) return region_of(Point{x, y});
    const Point p{x, y};
    auto takes = [&](const Quadrant& q) {
      if (q.all) return true;
      if (q.none) return false;
      return (at_least(p, q.lo[0]) && at_most(p, q.hi[0])) ||
             (at_least(p, q.lo[1]) && at_most(p, q.hi[1]));
    };
    // Quadrants counter-clockwise from the upper right, by the image's offset across and up:
    // (x, y) is up -y, on the axis (quadrant 0) or below it (3); (-x, y) is left of the centre,
    // on the axis (1) or below it (2); (x, -y) and (-x, -y) are above it (0 and 1).
    const unsigned down_right = takes(quadrants_[y == 0 ? 0 : 3]) ? 1 : 0;
    const unsigned down_left = x != 0 && takes(quadrants_[y == 0 ? 1 : 2]) ? 2 : 0;
    const unsigned up_right = y != 0 && takes(quadrants_[0]) ? 4 : 0;
    const unsigned up_left = x != 0 && y != 0 && takes(quadrants_[1]) ? 8 : 0;
    return down_right | down_left | up_right | up_left;
  }

  // The parts of the ellipse's box about c that the arc can draw in, into `parts`; returns how
  // many. They are the boxes of the quadrants it takes any point of, each from the centre to the
  // ellipse's edge with its axes, or the whole box where it takes all four. An arc marks only
  // these, so that a present compares no more of the page than the arc could have changed.
  int reach(const raster::Point& c, Rect parts[4]) const {
    const Rect b = box_around(c, rx_, ry_);
    // Quadrants counter-clockwise from the upper right, as operator() numbers them.
    const Rect boxes[4] = {{c.x, b.top, b.right, c.y},
                           {b.left, b.top, c.x, c.y},
                           {b.left, c.y, c.x, b.bottom},
                           {c.x, c.y, b.right, b.bottom}};
    int n = 0;
    for (int q = 0; q < 4; ++q) {
      if (full_ || !quadrants_[q].none) parts[n++] = boxes[q];
    }
    if (n == 4) {
      parts[0] = b;
      return 1;
    }
    return n;
  }

 private:
  // A quadrant's two ranges of phi. A quadrant angle lies in 0..90 (exactly 0 on the horizontal
  // axis and 90 on the vertical one), so a range that holds all of 0..90, or none of it,
  // decides every point of the quadrant without an angle.
  struct Quadrant {
    Quadrant() = default;
    Quadrant(int64_t lo0, int64_t hi0, int64_t lo1, int64_t hi1) : lo{lo0, lo1}, hi{hi0, hi1} {
      all = (lo0 <= 0 && hi0 >= 90) || (lo1 <= 0 && hi1 >= 90);
      none = misses(lo0, hi0) && misses(lo1, hi1);
    }
    static bool misses(int64_t l, int64_t h) { return l > h || h < 0 || l > 90; }
    int64_t lo[2] = {0, 0};
    int64_t hi[2] = {0, 0};
    bool all = false;
    bool none = false;
  };

  // A point's absolute offsets: along the horizontal axis and up from it.
  struct Point {
    int64_t ax, au;
  };

  // The bounds of the quadrants' ranges strictly between 0 and 90 degrees, highest first, cut
  // the angles of the points off the axes into regions: region 0 above the first bound, region
  // 2k + 1 exactly at bound k, region 2k + 2 between bounds k and k + 1, the last one below the
  // last bound. Within a region every quadrant decides alike, so each region has the images it
  // takes, worked out once an arc from a value of phi inside it.
  void make_regions() {
    count_ = 0;
    for (const Quadrant& q : quadrants_) {
      for (int i = 0; i < 2; ++i) {
        for (int64_t b : {q.lo[i], q.hi[i]}) {
          if (b > 0 && b < 90 && std::find(bounds_, bounds_ + count_, b) == bounds_ + count_) {
            bounds_[count_++] = b;
          }
        }
      }
    }
    std::sort(bounds_, bounds_ + count_, [](int64_t a, int64_t b) { return a > b; });
    for (int r = 0; r <= 2 * count_; ++r) {
      const int k = r / 2;
      const double upper = k == 0 ? 90.0 : static_cast<double>(bounds_[k - 1]);
      const double lower = k == count_ ? 0.0 : static_cast<double>(bounds_[k]);
      const double phi = r % 2 == 1 ? static_cast<double>(bounds_[k]) : (upper + lower) / 2;
      auto takes = [phi](const Quadrant& q) {
        return (phi >= static_cast<double>(q.lo[0]) && phi <= static_cast<double>(q.hi[0])) ||
               (phi >= static_cast<double>(q.lo[1]) && phi <= static_cast<double>(q.hi[1]));
      };
      // The images of a point off the axes, as operator() numbers them: (x, y) and (-x, y) below
      // the axis (quadrants 3 and 2), (x, -y) and (-x, -y) above it (0 and 1).
      masks_[r] = (takes(quadrants_[3]) ? 1u : 0u) | (takes(quadrants_[2]) ? 2u : 0u) |
                  (takes(quadrants_[0]) ? 4u : 0u) | (takes(quadrants_[1]) ? 8u : 0u);
    }
  }

  // The images a point off the axes takes: its region, found from the last point's onwards.
  unsigned region_of(const Point& p) const {
    while (region_ < 2 * count_) {
      const int v = versus(p, bounds_[region_ / 2]);
      if (region_ % 2 == 0) {
        // Between two bounds: the point reaches the next one, or passes it.
        if (v > 0) break;
        region_ += v == 0 ? 1 : 2;
        if (v == 0) break;
      } else {
        // At a bound: the point is still at it, or below.
        if (v >= 0) break;
        ++region_;
      }
    }
    return masks_[region_];
  }

  // The tangents of a hair below and above each whole degree from 1 to 89. A point whose
  // tangent (au·rx over ax·ry) lies outside that pair for degree b has an angle clearly on one
  // side of b, so it is decided without its angle; only points within a millionth of a degree
  // of b have it worked out, and are decided exactly as before.
  struct Tangents {
    double below[90] = {};
    double above[90] = {};
    Tangents() {
      constexpr double kHair = 1e-6;
      constexpr double kRadians = 3.14159265358979323846 / 180.0;
      for (int b = 1; b < 90; ++b) {
        below[b] = std::tan((b - kHair) * kRadians);
        above[b] = std::tan((b + kHair) * kRadians);
      }
    }
  };
  static const Tangents& tangents() {
    static const Tangents t;
    return t;
  }

  bool at_least(const Point& p, int64_t b) const { return versus(p, b) >= 0; }
  bool at_most(const Point& p, int64_t b) const { return versus(p, b) <= 0; }

  // Where the point's angle lies against b degrees: -1 below, 0 at, 1 above. Points on the axes
  // are at exactly 0 or 90 degrees, every other point strictly between (for the radii a figure
  // can have).
  int versus(const Point& p, int64_t b) const {
    const int64_t on_axis = p.au == 0 ? 0 : p.ax == 0 ? 90 : -1;
    if (on_axis >= 0) return on_axis < b ? -1 : on_axis > b ? 1 : 0;
    if (b <= 0) return 1;
    if (b >= 90) return -1;
    const double y = static_cast<double>(p.au * rx_);
    const double x = static_cast<double>(p.ax * ry_);
    if (y > x * tan_.above[b]) return 1;
    if (y < x * tan_.below[b]) return -1;
    return by_angle(p, b);
  }

  // versus() for the few points within a hair of b: by the angle itself. Kept out of line, so
  // that the common test above needs no stack frame for the arctangent's call.
  [[gnu::noinline]] int by_angle(const Point& p, int64_t b) const {
    const double angle = phi(p);
    const double bound = static_cast<double>(b);
    return angle < bound ? -1 : angle > bound ? 1 : 0;
  }

  // A point's four mirror images are decided in one call and have the same angle within their
  // quadrants: it is worked out once.
  double phi(const Point& p) const {
    if (p.ax != last_ax_ || p.au != last_au_) {
      last_ax_ = p.ax;
      last_au_ = p.au;
      last_phi_ = quadrant_angle(p.ax, p.au);
    }
    return last_phi_;
  }

  // Angle in degrees, 0..90, of an offset in the first quadrant, in the round circle's terms.
  double quadrant_angle(int64_t ax, int64_t au) const {
    if (au == 0) return 0.0;
    if (ax == 0) return 90.0;
    const double rad = std::atan2(static_cast<double>(au * rx_), static_cast<double>(ax * ry_));
    return rad * (180.0 / 3.14159265358979323846);
  }

  int64_t rx_, ry_;
  const Tangents& tan_ = tangents();  // looked up once an arc, not at every point
  bool full_ = false;
  Quadrant quadrants_[4];
  mutable int64_t last_ax_ = -1, last_au_ = -1;
  mutable double last_phi_ = 0.0;
  int64_t bounds_[16] = {};  // two ranges of two bounds for each of four quadrants at most
  int count_ = 0;
  unsigned masks_[2 * 16 + 1] = {};
  mutable int region_ = 0;  // the region of the last point off the axes
};
}  // namespace
}  // namespace raster

using raster::colour_number;
using raster::g_state;
using raster::Rect;

// Negative radii draw with their magnitude; radius 0 is one pixel.
void circle(int x, int y, int radius) {
  if (!raster::ready()) return;
  const int64_t r = raster::magnitude(raster::arg16(radius));
  const raster::Point c = raster::screen_point(x, y);
  const int64_t ry = raster::circle_yradius(r);
  const raster::OutlineResult o = raster::draw_outline(c, r, ry, raster::all_images);
  if (o.written > 0) g_state.touched(raster::box_around(c, r, ry));
  emu::charge(emu::kCallFigure + o.points * emu::kPixelStroke);
}

void arc(int x, int y, int stangle, int endangle, int radius) {
  if (!raster::ready()) return;
  using raster::arg16;
  const int64_t r = raster::magnitude(arg16(radius));
  const int64_t ry = raster::circle_yradius(r);
  const raster::ArcFilter keep(arg16(stangle), arg16(endangle), r, ry);
  const raster::Point c = raster::screen_point(x, y);
  const raster::OutlineResult o = raster::draw_outline(c, r, ry, keep);
  if (o.written > 0) {
    Rect parts[4];
    const int n = keep.reach(c, parts);
    for (int i = 0; i < n; ++i) g_state.touched(parts[i]);
  }
  emu::charge(emu::kCallFigure + o.points * emu::kPixelStroke);
}

// The inside in the fill colour, then the outline in the drawing colour; radii as given, no
// aspect correction.
void fillellipse(int x, int y, int xradius, int yradius) {
  if (!raster::ready()) return;
  using raster::arg16;
  const raster::Point centre = raster::screen_point(x, y);
  const int64_t rx = raster::magnitude(arg16(xradius));
  const int64_t ry = raster::magnitude(arg16(yradius));
  const Rect r = g_state.clip();
  const int64_t cx = centre.x;
  const int64_t cy = centre.y;
  int64_t filled = 0;
  if (!r.empty() && cx + rx >= r.left && cx - rx <= r.right && cy + ry >= r.top &&
      cy - ry <= r.bottom) {
    // Half-width of each row, from the outline itself, so fill and outline meet exactly.
    const int64_t row_lo = std::max<int64_t>(-ry, r.top - cy);
    const int64_t row_hi = std::min<int64_t>(ry, r.bottom - cy);
    std::vector<int> half(static_cast<std::size_t>(ry + 1), -1);
    raster::ellipse_quadrant(rx, ry, [&](int qx, int qy) {
      if (qx > half[qy]) half[qy] = qx;
    });
    const uint8_t fc = g_state.fill_pattern == EMPTY_FILL ? 0 : colour_number(g_state.fill_color);
    for (int64_t oy = row_lo; oy <= row_hi; ++oy) {
      const int64_t h = half[static_cast<std::size_t>(std::llabs(oy))];
      const int64_t lo = std::max<int64_t>(cx - h, r.left);
      const int64_t hi = std::min<int64_t>(cx + h, r.right);
      if (lo > hi) continue;
      std::memset(raster::pixel_at(static_cast<int>(lo), static_cast<int>(cy + oy)), fc,
                  static_cast<std::size_t>(hi - lo + 1));
      filled += hi - lo + 1;
    }
  }
  // The fill is cut to the clip rectangle row by row; only its visible pixels cost.
  const raster::OutlineResult o = raster::draw_outline(centre, rx, ry, raster::all_images);
  if (o.written > 0 || filled > 0) g_state.touched(raster::box_around(centre, rx, ry));
  emu::charge(emu::kCallFigure + o.points * emu::kPixelStroke + filled * emu::kPixelFill);
}

}  // namespace qv
