// The rasteriser behind graphics.h: start-up and shutdown, settings, pages, palette and every
// figure but text. Each primitive translates to screen coordinates, clips once, then writes
// bytes in a plain loop; each charges its emulated drawing time when it is done.

#include "platform/graphics.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>
#include <string>

#include "platform/backend.h"
#include "platform/clock.h"
#include "platform/raster/raster.h"

namespace qv {
namespace raster {
namespace {

State g_state;
std::string g_open_failure;  // the backend's reason when the display could not be opened
std::string g_message;       // storage for grapherrormsg

// A figure drawn before initgraph (or after closegraph) draws nothing and says so.
bool ready() {
  if (g_state.open) return true;
  g_state.error = grNoInitGraph;
  return false;
}

Rect intersect(const Rect& a, const Rect& b) {
  return Rect{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
              std::min(a.bottom, b.bottom)};
}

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

// Walks the line's pixels that lie in r (all of them when r holds both ends).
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
  const int64_t ma_lo = x_major ? r.left : r.top, ma_hi = x_major ? r.right : r.bottom;
  const int64_t mi_lo = x_major ? r.top : r.left, mi_hi = x_major ? r.bottom : r.right;

  int64_t first = 0, last = w.major;
  int64_t k = 0;                        // minor steps taken before step `first`
  int64_t err = 2 * w.minor - w.major;  // the error term before step `first`
  // With both ends inside every step is inside; otherwise the closed form finds the first and
  // the last step that are.
  if (!r.contains(x0, y0) || !r.contains(x1, y1)) {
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
  if (mode == 1) {
    walk_steps<1>(s.page_data(), at, n, ma_ptr, mi_ptr, err, w, c);
  } else {
    walk_steps<0>(s.page_data(), at, n, ma_ptr, mi_ptr, err, w, c);
  }
  return static_cast<int>(n);
}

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

// Every pixel offset of the whole outline, each once.
template <class Emit>
void ellipse_outline(int64_t rx, int64_t ry, Emit&& emit) {
  ellipse_quadrant(rx, ry, [&](int x, int y) {
    emit(x, y);
    if (x != 0) emit(-x, y);
    if (y != 0) emit(x, -y);
    if (x != 0 && y != 0) emit(-x, -y);
  });
}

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

// Plots the outline points accepted by keep(ox, oy) that lie in the clip rectangle, in copy
// mode: the write mode applies to straight lines only.
template <class Keep>
OutlineResult draw_outline(int x, int y, int64_t rx, int64_t ry, Keep&& keep) {
  State& s = g_state;
  const Rect r = s.clip();
  const uint8_t c = colour_number(s.color);
  uint8_t* base = s.page_data();
  const int64_t cx = int64_t{x} + s.view.left;
  const int64_t cy = int64_t{y} + s.view.top;
  OutlineResult out;
  if (r.empty() || cx + rx < r.left || cx - rx > r.right || cy + ry < r.top || cy - ry > r.bottom) {
    return out;
  }
  ellipse_outline(rx, ry, [&](int ox, int oy) {
    if (!keep(ox, oy)) return;
    ++out.points;
    const int64_t px = cx + ox;
    const int64_t py = cy + oy;
    if (px < r.left || px > r.right || py < r.top || py > r.bottom) return;
    base[py * s.width + px] = c;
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
  }

  bool operator()(int ox, int oy) const {
    // The centre of a radius-0 arc has no angle: it is always drawn.
    if (full_ || (ox == 0 && oy == 0)) return true;
    const int64_t up = -int64_t{oy};
    const Quadrant& q = quadrants_[up >= 0 ? (ox >= 0 ? 0 : 1) : (ox < 0 ? 2 : 3)];
    if (q.all) return true;
    if (q.none) return false;
    const Point p{std::llabs(ox), std::llabs(up)};
    return (at_least(p, q.lo[0]) && at_most(p, q.hi[0])) ||
           (at_least(p, q.lo[1]) && at_most(p, q.hi[1]));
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

  // Whether the point's angle is at least b degrees. Points on the axes are at exactly 0 or 90
  // degrees, every other point strictly between (for the radii a figure can have).
  bool at_least(const Point& p, int64_t b) const {
    if (b <= 0) return true;
    if (b > 90) return false;
    if (p.ax == 0) return true;
    if (p.au == 0 || b == 90) return false;
    const double y = static_cast<double>(p.au * rx_);
    const double x = static_cast<double>(p.ax * ry_);
    if (y > x * tangents().above[b]) return true;
    if (y < x * tangents().below[b]) return false;
    return phi(p) >= static_cast<double>(b);
  }

  // Whether the point's angle is at most b degrees.
  bool at_most(const Point& p, int64_t b) const {
    if (b >= 90) return true;
    if (b < 0) return false;
    if (p.au == 0) return true;
    if (p.ax == 0 || b == 0) return false;
    const double y = static_cast<double>(p.au * rx_);
    const double x = static_cast<double>(p.ax * ry_);
    if (y > x * tangents().above[b]) return false;
    if (y < x * tangents().below[b]) return true;
    return phi(p) <= static_cast<double>(b);
  }

  // The outline gives each quadrant point's four mirror images in a row: their angle within the
  // quadrant is the same, so it is worked out once.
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
  bool full_ = false;
  Quadrant quadrants_[4];
  mutable int64_t last_ax_ = -1, last_au_ = -1;
  mutable double last_phi_ = 0.0;
};

void fill_rect(const Rect& area, uint8_t c) {
  State& s = g_state;
  const int w = area.right - area.left + 1;
  uint8_t* row = s.page_data() + static_cast<std::ptrdiff_t>(area.top) * s.width + area.left;
  for (int y = area.top; y <= area.bottom; ++y, row += s.width) std::memset(row, c, w);
}

// One row of an image combined into the page. Each operation works on every byte alone, so a
// 16-byte vector takes sixteen pixels at once, and a 64-bit word eight.
using Pixels16 = uint64_t __attribute__((vector_size(16)));

template <class Op>
void combine_row(uint8_t* dst, const uint8_t* src, int w, Op op) {
  int i = 0;
  for (; i + 16 <= w; i += 16) {
    Pixels16 d;
    Pixels16 v;
    std::memcpy(&d, dst + i, sizeof d);
    std::memcpy(&v, src + i, sizeof v);
    d = op(d, v);
    std::memcpy(dst + i, &d, sizeof d);
  }
  for (; i + 8 <= w; i += 8) {
    uint64_t d = 0;
    uint64_t v = 0;
    std::memcpy(&d, dst + i, sizeof d);
    std::memcpy(&v, src + i, sizeof v);
    d = op(d, v);
    std::memcpy(dst + i, &d, sizeof d);
  }
  for (; i < w; ++i) dst[i] = static_cast<uint8_t>(op(uint64_t{dst[i]}, uint64_t{src[i]}));
}

struct ImageHeader {
  uint16_t width_minus_1;
  uint16_t height_minus_1;
};

}  // namespace

State& state() {
  return g_state;
}

void State::touched() const {
  if (active == visual) clock::mark_dirty();
}

void reset() {
  g_state = State{};
  g_open_failure.clear();
}

void visual_frame(Frame* f) {
  f->pixels = g_state.pages[g_state.visual].data();
  f->width = g_state.width;
  f->height = g_state.height;
  for (int i = 0; i < 16; ++i) f->rgb[i] = hardware_rgb(g_state.palette[i]);
}

namespace {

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
    State& s = g_state;
    int written = 0;
    if (r.contains(x0, y0)) {
      plot(s.page_data() + static_cast<std::ptrdiff_t>(y0) * s.width + x0, c, mode);
      ++written;
    }
    if ((x1 != x0 || y1 != y0) && r.contains(x1, y1)) {
      plot(s.page_data() + static_cast<std::ptrdiff_t>(y1) * s.width + x1, c, mode);
      ++written;
    }
    return written;
  }
  return walk_line(x0, y0, x1, y1, r, c, mode);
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

// ---- Start-up and shutdown -------------------------------------------------------------------

// A display that can be opened is the VGA's best mode. Without one the backend is asked to open
// anyway: it refuses at once and says why, and grapherrormsg passes that on.
void detectgraph(int16_t* graphdriver, int16_t* graphmode) {
  using raster::g_open_failure;
  Backend& b = backend();
  g_open_failure.clear();
  bool found = b.has_display();
  if (!found && b.open(640, 480, &g_open_failure)) {
    b.close();
    found = true;
  }
  if (found) {
    g_open_failure.clear();
    *graphdriver = VGA;
    *graphmode = VGAHI;
    return;
  }
  *graphdriver = grNotDetected;
  g_state.error = grNotDetected;
}

void initgraph(int16_t* graphdriver, int16_t* graphmode, const char* /*pathtodriver*/) {
  using raster::g_open_failure;
  if (*graphdriver == DETECT) {
    detectgraph(graphdriver, graphmode);
    if (*graphdriver < 0) return;
  } else if (*graphdriver >= 0) {
    // A failed detection handed on as the driver keeps its reason.
    g_open_failure.clear();
  }
  int width = 640;
  int height = 0;
  if (*graphdriver == EGA && *graphmode == EGAHI) {
    height = 350;
  } else if (*graphdriver == VGA && *graphmode == VGAMED) {
    height = 350;
  } else if (*graphdriver == VGA && *graphmode == VGAHI) {
    height = 480;
  } else {
    const int16_t code = (*graphdriver == EGA || *graphdriver == VGA) ? grInvalidMode
                         : (*graphdriver < 0)                         ? *graphdriver
                                                                      : grInvalidDriver;
    g_state.error = code;
    *graphdriver = code;
    return;
  }

  raster::State fresh;
  try {
    for (auto& p : fresh.pages) p.assign(static_cast<std::size_t>(width) * height, 0);
  } catch (const std::bad_alloc&) {
    g_state.error = grNoLoadMem;
    *graphdriver = grNoLoadMem;
    return;
  }
  if (!backend().open(width, height, &g_open_failure)) {
    g_state.error = grNotDetected;
    *graphdriver = grNotDetected;
    return;
  }
  fresh.open = true;
  fresh.width = width;
  fresh.height = height;
  // 640 x 350 on a 4:3 screen: a pixel is 48:35 as tall as it is wide.
  fresh.aspect_num = height == 350 ? 35 : 1;
  fresh.aspect_den = height == 350 ? 48 : 1;
  fresh.cell_height = height == 350 ? 14 : 16;
  std::memcpy(fresh.palette, raster::kDefaultPalette, sizeof fresh.palette);
  fresh.view = Rect{0, 0, width - 1, height - 1};
  g_state = std::move(fresh);
  clock::mark_dirty();
}

int16_t graphresult() {
  const int16_t e = g_state.error;
  g_state.error = grOk;
  return e;
}

const char* grapherrormsg(int16_t errorcode) {
  using raster::g_message;
  switch (errorcode) {
    case grOk:
      g_message = "No error";
      break;
    case grNoInitGraph:
      g_message = "Graphics have not been started";
      break;
    case grNotDetected:
      g_message = "No graphics display could be found";
      break;
    case grFileNotFound:
      g_message = "A graphics support file is missing";
      break;
    case grInvalidDriver:
      g_message = "That display driver is unknown";
      break;
    case grNoLoadMem:
      g_message = "Not enough memory for the display pages";
      break;
    case grFontNotFound:
      g_message = "The font could not be found";
      break;
    case grInvalidMode:
      g_message = "That display does not offer this mode";
      break;
    case grError:
      g_message = "Graphics error";
      break;
    case grInvalidFont:
      g_message = "The font is damaged";
      break;
    default:
      g_message = "Graphics error number " + std::to_string(errorcode);
      break;
  }
  if (errorcode == grNotDetected && !raster::g_open_failure.empty()) {
    g_message += " (" + raster::g_open_failure + ")";
  }
  return g_message.c_str();
}

void closegraph() {
  backend().close();
  const std::string reason = raster::g_open_failure;
  raster::reset();
  raster::g_open_failure = reason;
}

void restorecrtmode() {
  backend().close();
}

// ---- Viewport, pages, clearing --------------------------------------------------------------

void getviewsettings(viewporttype* vp) {
  vp->left = static_cast<int16_t>(g_state.view.left);
  vp->top = static_cast<int16_t>(g_state.view.top);
  vp->right = static_cast<int16_t>(g_state.view.right);
  vp->bottom = static_cast<int16_t>(g_state.view.bottom);
  vp->clip = g_state.view_clip ? 1 : 0;
}

void setviewport(int left, int top, int right, int bottom, int clip) {
  clock::charge(clock::kCallSetting);
  if (!raster::ready()) return;
  left = raster::arg16(left);
  top = raster::arg16(top);
  right = raster::arg16(right);
  bottom = raster::arg16(bottom);
  if (left < 0 || top < 0 || right >= g_state.width || bottom >= g_state.height || right < left ||
      bottom < top) {
    g_state.error = grError;
    return;
  }
  g_state.view = Rect{left, top, right, bottom};
  g_state.view_clip = clip != 0;
}

void clearviewport() {
  if (!raster::ready()) return;
  const Rect& v = g_state.view;
  raster::fill_rect(v, 0);
  g_state.touched();
  clock::charge(clock::kCallImage +
                int64_t{v.right - v.left + 1} * (v.bottom - v.top + 1) * clock::kPixelFill);
}

void cleardevice() {
  if (!raster::ready()) return;
  raster::fill_rect(g_state.screen(), 0);
  g_state.touched();
  clock::charge(clock::kCallImage + int64_t{g_state.width} * g_state.height * clock::kPixelFill);
}

// Only pages 0 and 1 exist: any other number is taken by its parity, so -1 counts as odd.
void setactivepage(int page) {
  g_state.active = page & 1;
  clock::charge(clock::kCallSetting);
}

void setvisualpage(int page) {
  const int p = page & 1;
  if (p != g_state.visual) {
    g_state.visual = p;
    clock::mark_dirty();
  }
  clock::charge(clock::kCallSetting);
}

int getmaxx() {
  return g_state.width - 1;
}
int getmaxy() {
  return g_state.height - 1;
}

// ---- Palette and colours --------------------------------------------------------------------

void getpalette(palettetype* palette) {
  palette->size = 16;
  for (int i = 0; i < 16; ++i) palette->colors[i] = static_cast<int8_t>(g_state.palette[i]);
}

// A negative hardware colour leaves the entry as it is; the palette registers hold six bits.
// Only a real change marks the picture for the next present.
void setpalette(int colornum, int color) {
  if (colornum >= 0 && colornum < 16 && color >= 0) {
    const uint8_t hw = static_cast<uint8_t>(color & 63);
    if (g_state.palette[colornum] != hw) {
      g_state.palette[colornum] = hw;
      clock::mark_dirty();
    }
  }
  clock::charge(clock::kCallPalette);
}

void setallpalette(const palettetype* palette) {
  const int n = std::min<int>(palette->size, 16);
  for (int i = 0; i < n; ++i) {
    if (palette->colors[i] < 0) continue;
    const uint8_t hw = static_cast<uint8_t>(palette->colors[i] & 63);
    if (g_state.palette[i] != hw) {
      g_state.palette[i] = hw;
      clock::mark_dirty();
    }
  }
  clock::charge(clock::kCallPalette);
}

void setcolor(int color) {
  g_state.color = colour_number(color);
  clock::charge(clock::kCallSetting);
}

int getcolor() {
  return g_state.color;
}
int getmaxcolor() {
  return 15;
}

// The background is palette entry 0: it takes the hardware colour of entry c (black for 0).
void setbkcolor(int color) {
  if (color >= 0 && color < 16) {
    g_state.bk_color = color;
    const uint8_t hw = color == 0 ? 0 : g_state.palette[color];
    if (g_state.palette[0] != hw) {
      g_state.palette[0] = hw;
      clock::mark_dirty();
    }
  }
  clock::charge(clock::kCallSetting);
}

int getbkcolor() {
  return g_state.bk_color;
}

void setfillstyle(int pattern, int color) {
  g_state.fill_pattern = pattern;
  g_state.fill_color = colour_number(color);
  clock::charge(clock::kCallSetting);
}

// Lines are always solid and one pixel thin.
void setlinestyle(int /*linestyle*/, unsigned /*upattern*/, int /*thickness*/) {
  clock::charge(clock::kCallSetting);
}

void setwritemode(int mode) {
  if (mode == COPY_PUT || mode == XOR_PUT) g_state.write_mode = mode;
  clock::charge(clock::kCallSetting);
}

// ---- Figures ----------------------------------------------------------------------------------

void putpixel(int x, int y, int color) {
  if (!raster::ready()) return;
  const int px = raster::arg16(x) + g_state.view.left;
  const int py = raster::arg16(y) + g_state.view.top;
  if (g_state.clip().contains(px, py)) {
    g_state.page_data()[static_cast<std::ptrdiff_t>(py) * g_state.width + px] =
        colour_number(color);
    g_state.touched();
  }
  clock::charge(clock::kCallPixel);
}

int getpixel(int x, int y) {
  if (!raster::ready()) return 0;
  clock::charge(clock::kCallPixel);
  const int px = raster::arg16(x) + g_state.view.left;
  const int py = raster::arg16(y) + g_state.view.top;
  if (!g_state.screen().contains(px, py)) return 0;
  return g_state.page_data()[static_cast<std::ptrdiff_t>(py) * g_state.width + px];
}

void line(int x1, int y1, int x2, int y2) {
  if (!raster::ready()) return;
  using raster::arg16;
  const int l = g_state.view.left;
  const int t = g_state.view.top;
  const int ax = arg16(x1) + l, ay = arg16(y1) + t, bx = arg16(x2) + l, by = arg16(y2) + t;
  const Rect clip = g_state.clip();
  const int n =
      raster::draw_line(ax, ay, bx, by, clip, colour_number(g_state.color), g_state.write_mode);
  if (n > 0) g_state.touched();
  clock::charge(clock::kCallFigure +
                raster::line_steps(ax, ay, bx, by, clip, n) * clock::kPixelStroke);
}

// Four edges that share no pixel, so a rectangle drawn twice in XOR mode leaves nothing.
void rectangle(int left, int top, int right, int bottom) {
  if (!raster::ready()) return;
  using raster::arg16;
  left = arg16(left);
  top = arg16(top);
  right = arg16(right);
  bottom = arg16(bottom);
  if (left > right) std::swap(left, right);
  if (top > bottom) std::swap(top, bottom);
  const int l = left + g_state.view.left;
  const int r = right + g_state.view.left;
  const int t = top + g_state.view.top;
  const int b = bottom + g_state.view.top;
  const Rect clip = g_state.clip();
  const uint8_t c = colour_number(g_state.color);
  const int mode = g_state.write_mode;
  int n = 0;
  int64_t steps = 0;
  auto edge = [&](int x0, int y0, int x1, int y1) {
    const int written = raster::draw_line(x0, y0, x1, y1, clip, c, mode);
    n += written;
    steps += raster::line_steps(x0, y0, x1, y1, clip, written);
  };
  edge(l, t, r, t);
  if (b != t) edge(l, b, r, b);
  if (b - t >= 2) {
    edge(l, t + 1, l, b - 1);
    if (r != l) edge(r, t + 1, r, b - 1);
  }
  if (n > 0) g_state.touched();
  clock::charge(clock::kCallFigure + steps * clock::kPixelStroke);
}

// Negative radii draw with their magnitude; radius 0 is one pixel.
void circle(int x, int y, int radius) {
  if (!raster::ready()) return;
  using raster::arg16;
  const int64_t r = raster::magnitude(arg16(radius));
  const raster::OutlineResult o = raster::draw_outline(
      arg16(x), arg16(y), r, raster::circle_yradius(r), [](int, int) { return true; });
  if (o.written > 0) g_state.touched();
  clock::charge(clock::kCallFigure + o.points * clock::kPixelStroke);
}

void arc(int x, int y, int stangle, int endangle, int radius) {
  if (!raster::ready()) return;
  using raster::arg16;
  const int64_t r = raster::magnitude(arg16(radius));
  const int64_t ry = raster::circle_yradius(r);
  const raster::ArcFilter keep(arg16(stangle), arg16(endangle), r, ry);
  const raster::OutlineResult o = raster::draw_outline(arg16(x), arg16(y), r, ry, keep);
  if (o.written > 0) g_state.touched();
  clock::charge(clock::kCallFigure + o.points * clock::kPixelStroke);
}

// The inside in the fill colour, then the outline in the drawing colour; radii as given, no
// aspect correction.
void fillellipse(int x, int y, int xradius, int yradius) {
  if (!raster::ready()) return;
  using raster::arg16;
  x = arg16(x);
  y = arg16(y);
  const int64_t rx = raster::magnitude(arg16(xradius));
  const int64_t ry = raster::magnitude(arg16(yradius));
  const Rect r = g_state.clip();
  const int64_t cx = int64_t{x} + g_state.view.left;
  const int64_t cy = int64_t{y} + g_state.view.top;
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
    uint8_t* base = g_state.page_data();
    for (int64_t oy = row_lo; oy <= row_hi; ++oy) {
      const int64_t h = half[static_cast<std::size_t>(std::llabs(oy))];
      const int64_t lo = std::max<int64_t>(cx - h, r.left);
      const int64_t hi = std::min<int64_t>(cx + h, r.right);
      if (lo > hi) continue;
      std::memset(base + (cy + oy) * g_state.width + lo, fc, static_cast<std::size_t>(hi - lo + 1));
      filled += hi - lo + 1;
    }
  }
  // The fill is cut to the clip rectangle row by row; only its visible pixels cost.
  const raster::OutlineResult o = raster::draw_outline(x, y, rx, ry, [](int, int) { return true; });
  if (o.written > 0 || filled > 0) g_state.touched();
  clock::charge(clock::kCallFigure + o.points * clock::kPixelStroke + filled * clock::kPixelFill);
}

void bar(int left, int top, int right, int bottom) {
  if (!raster::ready()) return;
  using raster::arg16;
  left = arg16(left);
  top = arg16(top);
  right = arg16(right);
  bottom = arg16(bottom);
  if (left > right) std::swap(left, right);
  if (top > bottom) std::swap(top, bottom);
  const Rect area = raster::intersect(Rect{left + g_state.view.left, top + g_state.view.top,
                                           right + g_state.view.left, bottom + g_state.view.top},
                                      g_state.clip());
  int64_t n = 0;
  if (!area.empty()) {
    const uint8_t fc = g_state.fill_pattern == EMPTY_FILL ? 0 : colour_number(g_state.fill_color);
    raster::fill_rect(area, fc);
    g_state.touched();
    n = int64_t{area.right - area.left + 1} * (area.bottom - area.top + 1);
  }
  clock::charge(clock::kCallImage + n * clock::kPixelFill);
}

// ---- Images -----------------------------------------------------------------------------------

namespace raster {
namespace {

// Bytes of an image of the rectangle with these corners (in either order), or 0 when the count
// does not fit an unsigned: such an image has no buffer, and getimage leaves it alone.
unsigned image_bytes(int left, int top, int right, int bottom) {
  const uint64_t w = static_cast<uint64_t>(std::abs(arg16(right) - arg16(left))) + 1;
  const uint64_t h = static_cast<uint64_t>(std::abs(arg16(bottom) - arg16(top))) + 1;
  const uint64_t bytes = sizeof(ImageHeader) + w * h;
  return bytes > std::numeric_limits<unsigned>::max() ? 0 : static_cast<unsigned>(bytes);
}

}  // namespace
}  // namespace raster

unsigned imagesize(int left, int top, int right, int bottom) {
  return raster::image_bytes(left, top, right, bottom);
}

// Corners in either order; pixels outside the screen read as colour 0.
void getimage(int left, int top, int right, int bottom, void* bitmap) {
  if (!raster::ready()) return;
  if (bitmap == nullptr || raster::image_bytes(left, top, right, bottom) == 0) {
    g_state.error = grError;
    return;
  }
  using raster::arg16;
  left = arg16(left);
  top = arg16(top);
  right = arg16(right);
  bottom = arg16(bottom);
  if (left > right) std::swap(left, right);
  if (top > bottom) std::swap(top, bottom);
  const int w = right - left + 1;
  const int h = bottom - top + 1;
  auto* header = static_cast<raster::ImageHeader*>(bitmap);
  header->width_minus_1 = static_cast<uint16_t>(w - 1);
  header->height_minus_1 = static_cast<uint16_t>(h - 1);
  uint8_t* out = static_cast<uint8_t*>(bitmap) + sizeof(raster::ImageHeader);
  std::memset(out, 0, static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
  const int l = left + g_state.view.left;
  const int t = top + g_state.view.top;
  const Rect area = raster::intersect(Rect{l, t, l + w - 1, t + h - 1}, g_state.screen());
  int64_t n = 0;
  if (!area.empty()) {
    const int span = area.right - area.left + 1;
    const uint8_t* src = g_state.page_data();
    for (int y = area.top; y <= area.bottom; ++y) {
      std::memcpy(out + static_cast<std::ptrdiff_t>(y - t) * w + (area.left - l),
                  src + static_cast<std::ptrdiff_t>(y) * g_state.width + area.left, span);
    }
    n = int64_t{span} * (area.bottom - area.top + 1);
  }
  // Only the pixels read from the screen cost time; the rest is blank.
  clock::charge(clock::kCallImage + n * clock::kPixelImage);
}

// Clipped to the screen only, as the period library did: an image that would start left of or
// above the screen, or reach past its right edge, is not drawn at all; one that reaches below
// the screen is cut at the bottom.
void putimage(int left, int top, const void* bitmap, int op) {
  if (!raster::ready() || bitmap == nullptr) return;
  const auto* header = static_cast<const raster::ImageHeader*>(bitmap);
  const int w = header->width_minus_1 + 1;
  const int h = header->height_minus_1 + 1;
  const uint8_t* src = static_cast<const uint8_t*>(bitmap) + sizeof(raster::ImageHeader);
  const int l = raster::arg16(left) + g_state.view.left;
  const int t = raster::arg16(top) + g_state.view.top;
  int64_t n = 0;
  if (l >= 0 && t >= 0 && l + w - 1 < g_state.width && t < g_state.height) {
    const int rows = std::min(h, g_state.height - t);
    uint8_t* page = g_state.page_data();
    for (int y = 0; y < rows; ++y) {
      uint8_t* dst = page + static_cast<std::ptrdiff_t>(t + y) * g_state.width + l;
      const uint8_t* row = src + static_cast<std::ptrdiff_t>(y) * w;
      switch (op) {
        case XOR_PUT:
          raster::combine_row(dst, row, w, [](auto d, auto v) { return d ^ v; });
          break;
        case OR_PUT:
          raster::combine_row(dst, row, w, [](auto d, auto v) { return d | v; });
          break;
        case AND_PUT:
          raster::combine_row(dst, row, w, [](auto d, auto v) { return d & v; });
          break;
        case NOT_PUT:
          raster::combine_row(dst, row, w, [](auto, auto v) { return ~v & 0x0F0F0F0F0F0F0F0Fu; });
          break;
        default:
          std::memcpy(dst, row, w);
          break;
      }
    }
    n = int64_t{rows} * w;
    g_state.touched();
  }
  clock::charge(clock::kCallImage + n * clock::kPixelImage);
}

}  // namespace qv
