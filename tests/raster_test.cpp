// The rasteriser: each figure's pixels on small cases, clipping at the viewport and the screen,
// XOR drawing, images, palette and pages, start-up, mirror symmetry, and arguments at the ends
// of the 16-bit range.

#include "platform/raster/raster.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "support/fixture.h"

namespace qv::test {
namespace {

using Pixel = std::pair<int, int>;
using PixelSet = std::set<Pixel>;

// One second in the nanoseconds that headless::now_ns counts. The limits on emulated drawing time
// are fractions or multiples of it.
constexpr int64_t kSecond = 1'000'000'000;

// Tests on this fixture start with the 640 x 480 mode open. A test that needs another mode
// installs a fresh headless back end, points hl at it and opens the mode itself, in that order.
class RasterTest : public HeadlessTest {
 protected:
  void SetUp() override {
    HeadlessTest::SetUp();
    open_graphics(VGA, VGAHI);
  }
};

// The lit pixels of the active page inside a screen rectangle (clamped to the screen).
PixelSet lit_in(int left, int top, int right, int bottom) {
  // Callers may pass a rectangle that sticks out, such as a viewport widened by two pixels, so the
  // bounds are clamped before any pixel is read. A rectangle wholly off the screen ends up
  // inverted and gives an empty set.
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

// getmaxx and getmaxy give the limits of the open mode, so this covers 350-line and 480-line
// screens alike.
PixelSet lit_all() {
  return lit_in(0, 0, getmaxx(), getmaxy());
}

// Sets are compared through this text so that a failing test prints the coordinates. A PixelSet is
// ordered by x and then y, so equal sets give equal strings whatever order the pixels were
// inserted in.
std::string show(const PixelSet& s) {
  std::string out;
  for (const auto& [x, y] : s) out += "(" + std::to_string(x) + "," + std::to_string(y) + ")";
  return out;
}

// A plain Bresenham walk from the first end point, every point of the whole line.
std::vector<Pixel> reference_line(int x0, int y0, int x1, int y1) {
  // The result keeps the points in walking order and is not clipped; the caller filters it. With
  // 16-bit ends dx is at most 65535, so the doubled error terms stay well inside an int.
  std::vector<Pixel> out;
  const int dx = std::abs(x1 - x0), dy = std::abs(y1 - y0);
  const int sx = x1 >= x0 ? 1 : -1, sy = y1 >= y0 ? 1 : -1;
  int x = x0, y = y0;
  if (dx >= dy) {
    // For (0,0)-(4,2), err starts at 2 * 2 - 4 = 0. The point (0,0) leaves it at 4, so y steps
    // after (1,0) and err returns to 0; the walk goes on through (2,1), (3,1) and (4,2).
    int err = 2 * dy - dx;
    for (int i = 0; i <= dx; ++i, x += sx) {
      out.push_back({x, y});
      // The comparison is strict, so a tie at err == 0 stays on the current row for one more
      // point. That makes the result depend on which end comes first.
      if (err > 0) {
        y += sy;
        err -= 2 * dx;
      }
      err += 2 * dy;
    }
  } else {
    // The steep case swaps the roles of the axes. For (0,0)-(1,3), err runs -1, 1, -3, -1, so x
    // steps once, after the second point, giving (0,0), (0,1), (1,2), (1,3).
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

// ---- Lines and rectangles ---------------------------------------------------------------------

TEST_F(RasterTest, LineIsWalkedFromItsFirstEnd) {
  struct Case {
    const char* name;
    int x0, y0, x1, y1;
    PixelSet want;
  };
  const Case cases[] = {
      {"shallow, left to right", 0, 0, 4, 2, {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 2}}},
      // The same ends the other way round: ties fall the other way, because the walk starts
      // at the first end.
      {"shallow, right to left", 4, 2, 0, 0, {{4, 2}, {3, 2}, {2, 1}, {1, 1}, {0, 0}}},
      {"steep", 0, 0, 1, 3, {{0, 0}, {0, 1}, {1, 2}, {1, 3}}},
      {"vertical", 5, 0, 5, 3, {{5, 0}, {5, 1}, {5, 2}, {5, 3}}},
      {"horizontal, backwards", 3, 7, 0, 7, {{0, 7}, {1, 7}, {2, 7}, {3, 7}}},
      {"diagonal", 2, 2, 5, 5, {{2, 2}, {3, 3}, {4, 4}, {5, 5}}},
      {"one point", 7, 7, 7, 7, {{7, 7}}},
  };
  // Each case starts from a cleared page, since the comparison takes in every lit pixel of the
  // corner and would pick up the line before it.
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    cleardevice();
    setcolor(12);
    line(k.x0, k.y0, k.x1, k.y1);
    EXPECT_EQ(show(lit_in(0, 0, 20, 20)), show(k.want));
    EXPECT_EQ(px(k.x0, k.y0), 12);
  }
}

// Whatever the ends (on screen, far off it, or at the ends of the 16-bit range), a clipped line
// is exactly the visible part of the whole line.
TEST_F(RasterTest, ClippedLineIsTheVisiblePartOfTheWholeLine) {
  // A fixed seed repeats the same cases from run to run, so a failing case number can be
  // reproduced.
  std::mt19937 gen(7);
  struct Range {
    const char* name;
    int lo, hi;
  };
  const Range ranges[] = {{"near the viewport", -30, 90},
                          {"across the screen", -700, 1300},
                          {"16-bit extremes", -32768, 32767}};
  for (const Range& range : ranges) {
    SCOPED_TRACE(range.name);
    std::uniform_int_distribution<int> coord(range.lo, range.hi);
    std::uniform_int_distribution<int> corner(0, 500), size(0, 60);
    for (int i = 0; i < 600; ++i) {
      // The viewport must fit on the screen, or setviewport would refuse it and leave the previous
      // one in force. The right edge is at most 500 + 60 = 560, and the top is held to 479 - 61 =
      // 418, so the bottom is at most 478.
      const int l = corner(gen), t = std::min(corner(gen), getmaxy() - 61);
      const int r = l + size(gen), b = t + size(gen);
      setviewport(0, 0, getmaxx(), getmaxy(), 1);
      cleardevice();
      setviewport(l, t, r, b, 1);
      // The ends are drawn in separate declarators, which are evaluated left to right. As
      // arguments of one call their order would be up to the compiler, and a seed would not mean
      // the same line everywhere.
      const int x0 = coord(gen), y0 = coord(gen), x1 = coord(gen), y1 = coord(gen);
      setcolor(9);
      line(x0, y0, x1, y1);
      PixelSet want;
      // line takes coordinates relative to the viewport, so its origin is added to both ends. The
      // whole line is walked before filtering, because the error term at the viewport's edge
      // depends on where the unclipped line began; a walk restarted from a rounded cut point could
      // light other pixels.
      for (const auto& [x, y] : reference_line(x0 + l, y0 + t, x1 + l, y1 + t)) {
        if (x >= l && x <= r && y >= t && y <= b) want.insert({x, y});
      }
      // Two pixels around the viewport as well: nothing may land beside it.
      const PixelSet got = lit_in(l - 2, t - 2, r + 2, b + 2);
      ASSERT_EQ(show(got), show(want)) << "line (" << x0 << "," << y0 << ")-(" << x1 << "," << y1
                                       << ") in viewport " << l << "," << t << "," << r << "," << b;
    }
  }
}

TEST_F(RasterTest, ViewportClipsFiguresOnlyWhenClippingIsOn) {
  setviewport(10, 10, 19, 19, 1);
  setcolor(3);
  line(-5, 5, 30, 5);
  // With the origin at (10,10) the line covers x 5 to 40 on row 15. Clipping leaves x 10 to 19,
  // which is ten pixels.
  EXPECT_EQ(show(lit_all()), show(lit_in(10, 15, 19, 15)));
  EXPECT_EQ(lit_all().size(), 10u);

  cleardevice();
  setviewport(10, 10, 19, 19, 0);
  line(-5, 5, 30, 5);  // drawn relative to the viewport, clipped only by the screen
  // Unclipped, x 5 to 40 inclusive is 36 pixels.
  EXPECT_EQ(lit_all().size(), 36u);
  EXPECT_EQ(px(5, 15), 3);
  EXPECT_EQ(px(40, 15), 3);

  cleardevice();
  setviewport(0, 0, 9, 9, 0);
  line(-20, 3, 2, 3);  // cut at the screen's left edge
  EXPECT_EQ(show(lit_all()), show(lit_in(0, 3, 2, 3)));
}

TEST_F(RasterTest, RectangleIsItsFourEdgesClippedToTheViewport) {
  setcolor(5);
  rectangle(6, 5, 2, 3);  // corners in either order
  const PixelSet edges = lit_all();
  // Five columns by three rows: two full edges of five pixels and one pixel at each side of the
  // middle row, 12 in all, with shared corners counted once.
  EXPECT_EQ(edges.size(), 12u);
  for (const Pixel& p : {Pixel{2, 3}, Pixel{6, 3}, Pixel{2, 5}, Pixel{6, 5}, Pixel{2, 4}}) {
    EXPECT_TRUE(edges.count(p)) << p.first << "," << p.second;
  }
  EXPECT_EQ(px(4, 4), 0) << "a rectangle is not filled";

  cleardevice();
  setviewport(10, 10, 19, 19, 1);
  rectangle(-5, -5, 5, 5);
  PixelSet want;
  // The rectangle spans 5 to 15 on the screen in both directions, so only its right and bottom
  // edges, both at 15, reach into the viewport. The corner (15,15) is inserted twice and kept
  // once, which leaves 11 pixels.
  for (int i = 10; i <= 15; ++i) {
    want.insert({15, i});
    want.insert({i, 15});
  }
  EXPECT_EQ(show(lit_all()), show(want));
}

TEST_F(RasterTest, XorLinesAndRectanglesDrawnTwiceLeaveNothing) {
  std::mt19937 gen(11);
  std::uniform_int_distribution<int> coord(-50, 700), colour(1, 15);
  // A picture underneath, so that XOR has something to act on.
  setfillstyle(SOLID_FILL, 6);
  bar(100, 100, 300, 300);
  // The snapshot is a vector of its own, taken after the bar and before the first XOR figure, so
  // later drawing cannot change it.
  const std::vector<uint8_t> before = headless::page(0);
  setwritemode(XOR_PUT);
  for (int i = 0; i < 300; ++i) {
    const int a = coord(gen), b = coord(gen), c = coord(gen), d = coord(gen);
    // Every other case degenerate: a point, a row, a column.
    const int x1 = a, y1 = b, x2 = i % 4 == 1 ? a : c, y2 = i % 4 == 2 ? b : d;
    setcolor(colour(gen));
    // Odd i takes rectangles and even i takes lines. Since i % 4 == 1 is odd, the cases with equal
    // x are rectangles one column wide; i % 4 == 2 is even, so the cases with equal y are
    // horizontal lines.
    if (i % 2) {
      rectangle(x1, y1, x2, y2);
      rectangle(x1, y1, x2, y2);
    } else {
      line(x1, y1, x2, y2);
      line(x1, y1, x2, y2);
    }
    ASSERT_TRUE(headless::page(0) == before)
        << (i % 2 ? "rectangle " : "line ") << x1 << "," << y1 << "," << x2 << "," << y2;
  }
  // And once drawn, XOR inverts the picture's bits along the figure.
  setcolor(3);
  line(90, 150, 310, 150);
  // The line starts ten pixels left of the bar, so at x 95 it meets colour 0 and gives 0 ^ 3 = 3.
  // Inside the bar it meets 6 and gives 5.
  EXPECT_EQ(px(95, 150), 3);
  EXPECT_EQ(px(150, 150), 6 ^ 3);
}

// ---- Circles, arcs, ellipses ------------------------------------------------------------------

// The outline's extents: a circle is round on the 4:3 picture, so on the 350-line screens its
// vertical radius is r * 35 / 48, rounded.
TEST_F(RasterTest, CircleIsCorrectedForTheAspectOfTheScreen) {
  struct Case {
    int16_t mode;
    int radius;
    int want_rx, want_ry;
  };
  // On the 350-line screen, radius 10 gives 10 * 35 / 48 = 7.29, rounded to 7, and radius 20 gives
  // 14.58, rounded to 15. A negative radius counts by its magnitude, and radius 0 is a single
  // pixel.
  const Case cases[] = {{VGAHI, 10, 10, 10},   {VGAHI, -10, 10, 10}, {VGAHI, 1, 1, 1},
                        {VGAMED, 10, 10, 7},   {VGAMED, 48, 48, 35}, {VGAMED, 20, 20, 15},
                        {VGAMED, -20, 20, 15}, {VGAMED, 0, 0, 0},    {VGAHI, 0, 0, 0}};
  for (const Case& k : cases) {
    SCOPED_TRACE("mode " + std::to_string(k.mode) + ", radius " + std::to_string(k.radius));
    // Each case opens its own mode on a fresh back end, so nothing lit by the previous case is
    // left to widen the extents measured below.
    hl = &headless::install();
    open_graphics(VGA, k.mode);
    setcolor(14);
    circle(100, 100, k.radius);
    const PixelSet got = lit_all();
    ASSERT_FALSE(got.empty());
    // The extents start beyond any screen coordinate, so the first lit pixel replaces all four.
    int l = 1000, r = -1, t = 1000, b = -1;
    for (const auto& [x, y] : got) {
      l = std::min(l, x);
      r = std::max(r, x);
      t = std::min(t, y);
      b = std::max(b, y);
      // Every point lies on the ellipse to within a pixel.
      if (k.want_rx > 0) {
        // Dividing by the radii maps the ellipse onto the unit circle, where rho should be 1. One
        // pixel along the vertical radius is 1 / want_ry there, about 0.14 for the 10 x 7 case.
        // Radius 0 is left out because it would divide by zero.
        const double nx = (x - 100.0) / k.want_rx, ny = (y - 100.0) / k.want_ry;
        const double rho = std::sqrt(nx * nx + ny * ny);
        EXPECT_NEAR(rho, 1.0, 1.0 / k.want_ry) << "(" << x << "," << y << ")";
      }
    }
    EXPECT_EQ(l, 100 - k.want_rx);
    EXPECT_EQ(r, 100 + k.want_rx);
    EXPECT_EQ(t, 100 - k.want_ry);
    EXPECT_EQ(b, 100 + k.want_ry);
    // An unlit centre shows that a circle is an outline only; at radius 0 the outline and the
    // centre are the same pixel.
    EXPECT_EQ(px(100, 100), k.radius == 0 ? 14 : 0);
  }
}

TEST_F(RasterTest, ArcRunsCounterClockwiseFromThreeOClock) {
  struct Case {
    const char* name;
    int a0, a1;
    // on and off name points that must and must not be lit. They are picked on the axes, where the
    // quadrants meet, so an arc that stops early or runs on into the next quadrant shows up.
    std::vector<Pixel> on, off;
    bool (*where)(int dx, int up);  // where every pixel must lie, relative to the centre
  };
  // The predicates include the axes themselves, because the end points of a quadrant lie on them.
  // up is the centre's y minus the pixel's y, since screen rows grow downwards while angles run
  // counter-clockwise. Having no captures, the lambdas convert to the plain function pointer in
  // Case.
  auto upper_right = [](int dx, int up) { return dx >= 0 && up >= 0; };
  auto upper_left = [](int dx, int up) { return dx <= 0 && up >= 0; };
  auto lower_left = [](int dx, int up) { return dx <= 0 && up <= 0; };
  auto lower_right = [](int dx, int up) { return dx >= 0 && up <= 0; };
  auto right_half = [](int dx, int) { return dx >= 0; };
  auto anywhere = [](int, int) { return true; };
  // Centre (100, 100), radius 20 on the square-pixel screen: 3 o'clock is (120, 100), 12 o'clock
  // (100, 80).
  const Case cases[] = {
      {"first quadrant", 0, 90, {{120, 100}, {100, 80}}, {{80, 100}, {100, 120}}, upper_right},
      {"second quadrant", 90, 180, {{100, 80}, {80, 100}}, {{120, 100}}, upper_left},
      {"third quadrant", 180, 270, {{80, 100}, {100, 120}}, {{100, 80}}, lower_left},
      {"fourth quadrant", 270, 360, {{100, 120}, {120, 100}}, {{80, 100}}, lower_right},
      {"beyond 360", 450, 540, {{100, 80}, {80, 100}}, {{120, 100}}, upper_left},
      {"start after end wraps through 0",
       270,
       90,
       {{100, 120}, {120, 100}, {100, 80}},
       {{80, 100}},
       right_half},
      {"whole circle", 0, 360, {{120, 100}, {100, 80}, {80, 100}, {100, 120}}, {}, anywhere},
  };
  cleardevice();
  setcolor(1);
  circle(100, 100, 20);
  // The full circle serves as the reference for every arc of the same centre and radius: an arc
  // may light only pixels that the circle lights.
  const PixelSet whole = lit_all();
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    cleardevice();
    arc(100, 100, k.a0, k.a1, 20);
    const PixelSet got = lit_all();
    for (const Pixel& p : k.on) EXPECT_TRUE(got.count(p)) << p.first << "," << p.second;
    for (const Pixel& p : k.off) EXPECT_FALSE(got.count(p)) << p.first << "," << p.second;
    for (const auto& [x, y] : got) {
      EXPECT_TRUE(whole.count({x, y})) << "arc pixel off the circle " << x << "," << y;
      EXPECT_TRUE(k.where(x - 100, 100 - y)) << x << "," << y;
    }
  }
  cleardevice();
  // 0 and 360 are the same direction, yet the pair must give the whole turn and not an empty or
  // one-point arc.
  arc(100, 100, 0, 360, 20);
  EXPECT_EQ(show(lit_all()), show(whole));
  cleardevice();
  arc(100, 100, 40, 50, 20);  // a narrow arc: only the points between its angles
  const PixelSet narrow = lit_all();
  EXPECT_GE(narrow.size(), 1u);
  for (const auto& [x, y] : narrow) {
    // atan2 receives the flipped vertical distance first, so the result is the counter-clockwise
    // angle from three o'clock. It runs from -180 to 180 degrees, and the range 40 to 50 stays
    // clear of the jump between the two.
    const double deg = std::atan2(100.0 - y, x - 100.0) * 180.0 / 3.14159265358979323846;
    EXPECT_GE(deg, 40.0) << x << "," << y;
    EXPECT_LE(deg, 50.0) << x << "," << y;
  }
  cleardevice();
  arc(100, 100, 30, 60, 0);
  EXPECT_EQ(show(lit_all()), show({{100, 100}})) << "radius 0 is one pixel";
}

TEST_F(RasterTest, FillEllipseFillsInFillColourInsideItsOutline) {
  setcolor(4);
  setfillstyle(SOLID_FILL, 9);
  fillellipse(50, 50, 10, 6);
  EXPECT_EQ(px(50, 50), 9);
  // These are the four ends of the axes, at 50 ± 10 and 50 ± 6. They must show the outline colour
  // 4, so the fill may not run over them.
  for (const Pixel& p : {Pixel{40, 50}, Pixel{60, 50}, Pixel{50, 44}, Pixel{50, 56}}) {
    EXPECT_EQ(px(p.first, p.second), 4) << "outline at " << p.first << "," << p.second;
  }
  EXPECT_EQ(px(61, 50), 0);
  EXPECT_EQ(px(50, 57), 0);
  // Each row is one run: outline, fill, outline.
  for (int y = 44; y <= 56; ++y) {
    int first = -1, last = -1;
    for (int x = 30; x <= 70; ++x) {
      if (px(x, y) == 0) continue;
      // first and last bracket the lit run of the row. Afterwards the ends must be outline colour,
      // nothing between them may be dark, and their sum must be twice the centre's x: row 50 runs
      // from 40 to 60, which gives 100.
      if (first < 0) first = x;
      last = x;
    }
    ASSERT_GE(first, 0) << "row " << y;
    EXPECT_EQ(px(first, y), 4) << "row " << y;
    EXPECT_EQ(px(last, y), 4) << "row " << y;
    for (int x = first; x <= last; ++x) EXPECT_NE(px(x, y), 0) << "gap at " << x << "," << y;
    EXPECT_EQ(first + last, 100) << "row " << y << " is centred";
  }

  struct Case {
    const char* name;
    int16_t mode;
    int rx, ry;
    int want_w, want_h;  // half extents
  };
  // Unlike circle, fillellipse takes both radii as given: 10 x 10 on the 350-line screen stays 10
  // rows high each way, where a circle of radius 10 reaches only 7. Signs are dropped, and a zero
  // radius shrinks the figure to a row, a column or one pixel.
  const Case cases[] = {{"no aspect correction at 350 lines", VGAMED, 10, 10, 10, 10},
                        {"negative radii", VGAHI, -7, -3, 7, 3},
                        {"zero height", VGAHI, 5, 0, 5, 0},
                        {"zero width", VGAHI, 0, 5, 0, 5},
                        {"one pixel", VGAHI, 0, 0, 0, 0}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    hl = &headless::install();
    open_graphics(VGA, k.mode);
    setcolor(4);
    setfillstyle(SOLID_FILL, 9);
    fillellipse(100, 100, k.rx, k.ry);
    const PixelSet got = lit_all();
    ASSERT_FALSE(got.empty());
    // Pixels are sorted by x first, so the set's two ends hold the leftmost and rightmost columns.
    // The rows have no such order and need the scan below.
    EXPECT_EQ(got.begin()->first, 100 - k.want_w);
    EXPECT_EQ(got.rbegin()->first, 100 + k.want_w);
    int t = 1000, b = -1;
    for (const auto& p : got) t = std::min(t, p.second), b = std::max(b, p.second);
    EXPECT_EQ(t, 100 - k.want_h);
    EXPECT_EQ(b, 100 + k.want_h);
  }

  // Clipped at the viewport: only the quarter inside it.
  hl = &headless::install();
  open_graphics(VGA, VGAHI);
  setviewport(100, 100, 199, 199, 1);
  setcolor(4);
  setfillstyle(SOLID_FILL, 9);
  fillellipse(0, 0, 10, 10);
  setviewport(0, 0, getmaxx(), getmaxy(), 1);
  const PixelSet got = lit_all();
  EXPECT_FALSE(got.empty());
  for (const auto& [x, y] : got) EXPECT_TRUE(x >= 100 && y >= 100) << x << "," << y;
  // The centre (0,0) is relative to the viewport, so it lands on (100,100), the viewport's own
  // corner, and must show fill. Its right end, ten columns on, still shows outline, so clipping
  // has not moved or recoloured the figure.
  EXPECT_EQ(px(100, 100), 9);
  EXPECT_EQ(px(110, 100), 4);
}

TEST_F(RasterTest, BarIsFilledWithoutOutline) {
  setcolor(4);
  setfillstyle(SOLID_FILL, 9);
  bar(12, 13, 10, 10);  // corners in either order
  const PixelSet got = lit_all();
  // Columns 10 to 12 and rows 10 to 13, both ends included, make 3 * 4 = 12 pixels.
  EXPECT_EQ(got.size(), 12u);
  for (const auto& [x, y] : got) EXPECT_EQ(px(x, y), 9);
  EXPECT_EQ(show(got), show(lit_in(10, 10, 12, 13)));

  cleardevice();
  setviewport(20, 20, 29, 29, 1);
  bar(-100, -100, 3, 3);
  setviewport(0, 0, getmaxx(), getmaxy(), 1);
  // With the origin at 20, the part from 0 to 3 lands on 20 to 23 in both directions: 4 * 4 = 16
  // pixels.
  EXPECT_EQ(lit_all().size(), 16u);
  EXPECT_EQ(show(lit_all()), show(lit_in(20, 20, 23, 23)));

  cleardevice();
  setfillstyle(SOLID_FILL, 7);
  bar(0, 0, 3, 3);
  setfillstyle(EMPTY_FILL, 9);  // the empty pattern fills with the background
  bar(1, 1, 2, 2);
  // The 4 x 4 bar lights 16 pixels, and the 2 x 2 empty fill turns four of them back to colour 0.
  // The colour 9 passed with EMPTY_FILL plays no part; had it been used, all 16 would still be
  // lit.
  EXPECT_EQ(lit_all().size(), 12u);
}

TEST_F(RasterTest, PutpixelIsClippedAndTakesColourNumbersModulo16) {
  struct Case {
    const char* name;
    int clip;
    int x, y, colour;
    int want_x, want_y, want;  // want_x < 0: nothing drawn
  };
  // Expected positions are on the screen, ten more than the arguments: -1 with clipping off lands
  // on column 9. Colour 16 becomes 0, which on a cleared page looks the same as nothing drawn.
  // 65536 + 4 loses its upper bits, becomes 4 and lands on column 14.
  const Case cases[] = {
      {"in the viewport", 1, 0, 0, 5, 10, 10, 5},
      {"colour 63 is 15", 1, 1, 1, 63, 11, 11, 15},
      {"colour -1 is 15", 1, 2, 2, -1, 12, 12, 15},
      {"colour 16 is 0", 1, 3, 3, 16, -1, 0, 0},
      {"left of the viewport", 1, -1, 0, 5, -1, 0, 0},
      {"right of the viewport", 1, 11, 0, 5, -1, 0, 0},
      {"below the viewport", 1, 0, 11, 5, -1, 0, 0},
      {"outside, clipping off", 0, -1, 0, 5, 9, 10, 5},
      {"off the screen, clipping off", 0, -20, 0, 5, -1, 0, 0},
      {"wider than 16 bits arrives cut", 1, 65536 + 4, 4, 7, 14, 14, 7},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    setviewport(0, 0, getmaxx(), getmaxy(), 1);
    cleardevice();
    setviewport(10, 10, 20, 20, k.clip);
    putpixel(k.x, k.y, k.colour);
    const PixelSet got = lit_all();
    if (k.want_x < 0) {
      EXPECT_TRUE(got.empty()) << show(got);
    } else {
      EXPECT_EQ(show(got), show({{k.want_x, k.want_y}}));
      EXPECT_EQ(px(k.want_x, k.want_y), k.want);
      // getpixel takes coordinates relative to the viewport, so the origin is taken off again. For
      // the pixel drawn outside with clipping off this asks for column -1, which must read back
      // too.
      EXPECT_EQ(getpixel(k.want_x - 10, k.want_y - 10), k.want);
    }
  }
}

// ---- Images -----------------------------------------------------------------------------------

std::vector<uint8_t> grab(int l, int t, int r, int b) {
  // The buffer is exactly as long as imagesize says, so the two functions have to agree on the
  // size; getimage is given no length of its own. The pixels follow a four-byte header, one byte
  // each.
  std::vector<uint8_t> buf(imagesize(l, t, r, b));
  getimage(l, t, r, b, buf.data());
  return buf;
}

TEST_F(RasterTest, PutimageCombinesByEachOfItsFiveOperations) {
  struct Case {
    int op;
    const char* name;
    uint8_t want[2];
  };
  // Image pixels 0101 and 1100 over screen pixels 0110 and 0011.
  const Case cases[] = {{COPY_PUT, "copy", {5, 12}},
                        {XOR_PUT, "xor", {5 ^ 6, 12 ^ 3}},
                        {OR_PUT, "or", {5 | 6, 12 | 3}},
                        {AND_PUT, "and", {5 & 6, 12 & 3}},
                        {NOT_PUT, "inverted copy", {10, 3}}};
  // The two pixels are chosen so that the five operations give different pairs: 5 and 12 over 6
  // and 3 give 3 and 15 for XOR, 7 and 15 for OR, 4 and 0 for AND. The inverted copy ignores the
  // screen and gives 15 - 5 = 10 and 15 - 12 = 3.
  putpixel(0, 0, 5);
  putpixel(1, 0, 12);
  const std::vector<uint8_t> image = grab(0, 0, 1, 0);
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    // The screen pixels are set anew for each operation, since the previous putimage has replaced
    // them.
    putpixel(10, 10, 6);
    putpixel(11, 10, 3);
    putimage(10, 10, image.data(), k.op);
    EXPECT_EQ(px(10, 10), k.want[0]);
    EXPECT_EQ(px(11, 10), k.want[1]);
    EXPECT_EQ(px(12, 10), 0) << "nothing beyond the image";
  }
}

// Clipped to the screen only, relative to the viewport: not drawn past the right edge or
// starting left of or above the screen; cut at the bottom.
TEST_F(RasterTest, PutimageIsClippedToTheScreenOnly) {
  setfillstyle(SOLID_FILL, 7);
  bar(0, 0, 9, 9);
  const std::vector<uint8_t> image = grab(0, 0, 9, 9);
  struct Case {
    const char* name;
    int vl, vt;  // viewport origin
    int x, y;
    int want_rows;  // rows drawn, 0 for not drawn
  };
  // On the 640 x 480 screen a ten-pixel image at x 630 ends on column 639 and is drawn; at 631 it
  // would end on 640 and is refused whole. At y 476 only rows 476 to 479 exist, so four rows
  // remain.
  const int w = getmaxx() + 1, h = getmaxy() + 1;
  const Case cases[] = {
      {"wholly on the screen", 0, 0, 100, 100, 10},
      {"touching the right edge", 0, 0, w - 10, 0, 10},
      {"one past the right edge", 0, 0, w - 9, 0, 0},
      {"one left of the screen", 0, 0, -1, 50, 0},
      {"one above the screen", 0, 0, 50, -1, 0},
      {"reaching below the screen is cut", 0, 0, 50, h - 4, 4},
      {"below the screen entirely", 0, 0, 50, h, 0},
      {"outside a clipping viewport but on the screen", 200, 200, -50, -50, 10},
      {"left of the screen through the viewport", 200, 200, -201, 0, 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    setviewport(0, 0, getmaxx(), getmaxy(), 1);
    cleardevice();
    // Clipping is on and the viewport starts at the case's origin, so an image at -50 from origin
    // 200 lies outside it, at 150 on the screen. It must still appear in full, while -201 gives -1
    // and is refused.
    setviewport(k.vl, k.vt, getmaxx(), getmaxy(), 1);
    putimage(k.x, k.y, image.data(), COPY_PUT);
    setviewport(0, 0, getmaxx(), getmaxy(), 1);
    const PixelSet got = lit_all();
    EXPECT_EQ(got.size(), static_cast<std::size_t>(10 * k.want_rows));
    if (k.want_rows > 0) {
      const int sx = k.vl + k.x, sy = k.vt + k.y;
      EXPECT_EQ(show(got), show(lit_in(sx, sy, sx + 9, sy + k.want_rows - 1)));
    }
  }
}

TEST_F(RasterTest, GetimageAndPutimageRoundTrip) {
  std::mt19937 gen(3);
  std::uniform_int_distribution<int> coord(0, 200), colour(0, 15);
  for (int i = 0; i < 2000; ++i) putpixel(coord(gen), coord(gen), colour(gen));
  // The copy has to be taken before the page is cleared, because the drawn image is checked
  // against it pixel by pixel.
  const std::vector<uint8_t> before = headless::page(0);

  // Corners in either order give the same image.
  const std::vector<uint8_t> image = grab(150, 120, 20, 30);
  EXPECT_EQ(image.size(), imagesize(20, 30, 150, 120));
  // Both ends count: 150 - 20 + 1 = 131 columns and 120 - 30 + 1 = 91 rows, after the four-byte
  // header.
  EXPECT_EQ(image.size(), 4u + 131u * 91u);
  EXPECT_TRUE(image == grab(20, 30, 150, 120));

  cleardevice();
  putimage(20, 30, image.data(), COPY_PUT);
  // The scan goes past the picture, which ends at 200, so that stray pixels around the image are
  // noticed as well. The page is stored row by row, which is why the row is multiplied by the
  // screen's width.
  for (int y = 0; y <= 210; ++y) {
    for (int x = 0; x <= 210; ++x) {
      const bool inside = x >= 20 && x <= 150 && y >= 30 && y <= 120;
      const uint8_t want = inside ? before[static_cast<std::size_t>(y) * (getmaxx() + 1) + x] : 0;
      ASSERT_EQ(px(x, y), want) << x << "," << y;
    }
  }

  // Part of the rectangle off the screen reads as colour 0; the image keeps its full size.
  const std::vector<uint8_t> edge = grab(-5, -5, 4, 4);
  EXPECT_EQ(edge.size(), 4u + 100u);
  cleardevice();
  setfillstyle(SOLID_FILL, 2);
  bar(0, 0, 9, 9);
  const std::vector<uint8_t> corner = grab(-5, -5, 4, 4);
  // The rectangle begins five columns and five rows before the screen, so its first five columns
  // and rows hold colour 0. Drawn at (300,300), the screen's own corner appears at (305,305), the
  // first pixel of colour 2.
  putimage(300, 300, corner.data(), COPY_PUT);
  EXPECT_EQ(px(300, 300), 0);
  EXPECT_EQ(px(304, 304), 0);
  EXPECT_EQ(px(305, 305), 2);
  EXPECT_EQ(px(309, 309), 2);
}

TEST_F(RasterTest, ImagesAtTheEndsOfTheRange) {
  EXPECT_EQ(imagesize(0, 0, 0, 0), 5u);
  EXPECT_EQ(imagesize(10, 10, 5, 5), imagesize(5, 5, 10, 10));
  // The width alone is 65536, one more than 16 bits can hold, so the size has to be computed in
  // something wider.
  EXPECT_EQ(imagesize(-32768, 0, 32767, 0), 4u + 65536u);

  // 65536 x 65536 pixels do not fit a size: no size, and getimage leaves the buffer alone.
  EXPECT_EQ(imagesize(-32768, -32768, 32767, 32767), 0u);
  // Eight distinct bytes make a write visible: a header stored before the refusal would already
  // change the first one.
  uint8_t tiny[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  getimage(-32768, -32768, 32767, 32767, tiny);
  EXPECT_EQ(graphresult(), grError);
  EXPECT_EQ(tiny[0], 1);
  EXPECT_EQ(tiny[7], 8);

  // An image taller than the screen is cut at the bottom.
  for (int y = 0; y <= getmaxy(); ++y) putpixel(0, y, y % 15 + 1);
  // The image has 2001 rows, of which only the first 480 come from the screen. Put at row 10, it
  // shows rows 0 to 469 of the image, so row y must carry the colour of row y - 10. The source
  // colours run from 1 to 15 and are never 0, so a missing row cannot pass for a drawn one.
  const std::vector<uint8_t> tall = grab(0, 0, 0, 2000);
  putimage(5, 10, tall.data(), COPY_PUT);
  for (int y = 10; y <= getmaxy(); ++y) ASSERT_EQ(px(5, y), (y - 10) % 15 + 1) << "row " << y;
  EXPECT_EQ(px(5, 9), 0);

  // An image wider than the screen is not drawn at all, and costs no pixel time.
  const std::vector<uint8_t> wide = grab(-32768, 0, 32767, 0);
  cleardevice();
  // The page is cleared before the clock is read, so that only putimage is charged against the
  // limit of a thousandth of a second.
  const int64_t t0 = headless::now_ns();
  putimage(0, 0, wide.data(), COPY_PUT);
  EXPECT_LT(headless::now_ns() - t0, kSecond / 1000);
  EXPECT_TRUE(lit_all().empty());
}

// Images of random size and place, some larger than the screen, put back anywhere in each of
// the five operations: drawn exactly when the screen-clipping rule allows, never past the page.
TEST_F(RasterTest, RandomImagesFollowTheScreenClippingRule) {
  std::mt19937 gen(9);
  std::uniform_int_distribution<int> source(-900, 1500), place(-40, 660), extent(0, 1200);
  setfillstyle(SOLID_FILL, 5);
  int drawn_cases = 0;
  for (int i = 0; i < 200; ++i) {
    setviewport(0, 0, getmaxx(), getmaxy(), 1);
    bar(0, 0, getmaxx(), getmaxy());
    const int l = source(gen), t = source(gen);
    // Odd cases may be up to 1201 pixels wide, more than the screen; even ones are at most 61.
    // Without the narrow ones too few images would fit between the left and right edges to be
    // drawn at all.
    const int r = l + (i % 2 ? extent(gen) : extent(gen) / 20), b = t + extent(gen) / 4;
    // The image is taken while the screen is still full of colour 5, so its lit pixels are those
    // whose source lay on the screen. The corners are passed in reverse on purpose.
    const std::vector<uint8_t> image = grab(r, b, l, t);
    const int w = r - l + 1, h = b - t + 1;
    cleardevice();
    const int vl = i % 5 * 20, vt = i % 3 * 30;
    setviewport(vl, vt, getmaxx(), getmaxy(), 1);
    // Taking the viewport's origin off here makes sx and sy equal to the random place itself, so
    // the positions cover -40 to 660 whichever viewport is set. i % 5 runs through the five
    // operation codes, 0 to 4.
    const int x = place(gen) - vl, y = place(gen) - vt, op = i % 5;
    putimage(x, y, image.data(), op);
    const int sx = vl + x, sy = vt + y;
    // Left, top and right decide whether anything is drawn at all. The bottom only has to start on
    // the screen, since the rows beyond it are cut.
    const bool drawn = sx >= 0 && sy >= 0 && sx + w - 1 <= getmaxx() && sy <= getmaxy();
    // On a blank screen, copy, XOR and OR show the image's lit pixels in the rows that fit;
    // AND shows nothing, inverted copy the complement.
    const int rows = drawn ? std::min(h, getmaxy() + 1 - sy) : 0;
    int image_lit = 0;
    // Counting starts after the four-byte header and covers only the rows that fit. An image that
    // is refused has rows 0, so the loop does not run.
    for (int p = 0; p < w * rows; ++p) image_lit += image[4 + p] != 0;
    // The image holds only colours 0 and 5, which invert to 15 and 10. Neither is 0, so the
    // inverted copy lights all w * rows pixels.
    const int want = !drawn ? 0 : op == AND_PUT ? 0 : op == NOT_PUT ? w * rows : image_lit;
    drawn_cases += drawn;
    ASSERT_EQ(lit_pixels(0), want) << "case " << i << ": " << w << " x " << h << " at " << sx << ","
                                   << sy << ", operation " << op;
  }
  EXPECT_GT(drawn_cases, 40) << "the cases exercise drawing, not only refusal";
}

// ---- Palette, colours and pages ---------------------------------------------------------------

TEST_F(RasterTest, PaletteAndBackgroundColour) {
  const uint8_t start[16] = {0, 1, 2, 3, 4, 5, 20, 7, 56, 57, 58, 59, 60, 61, 62, 63};
  for (int i = 0; i < 16; ++i) EXPECT_EQ(headless::palette_entry(i), start[i]) << "entry " << i;
  setpalette(5, -1);
  EXPECT_EQ(headless::palette_entry(5), 5) << "a negative hardware colour changes nothing";
  setpalette(5, 40);
  EXPECT_EQ(headless::palette_entry(5), 40);
  setpalette(6, 64 + 3);
  EXPECT_EQ(headless::palette_entry(6), 3) << "the palette registers hold six bits";
  setpalette(16, 9);
  setpalette(-1, 9);
  EXPECT_EQ(headless::palette_entry(0), 0);

  struct Case {
    const char* name;
    int colour;
    uint8_t want_entry0;
  };
  // Setting the background copies the chosen entry's hardware colour into entry 0: colour 5 brings
  // 40. Colour 0 means black even though entry 0 holds 40 by then. The last three are refused, so
  // entry 0 keeps the 3 from the case before them.
  const Case cases[] = {{"entry 5's colour", 5, 40}, {"black for 0", 0, 0},
                        {"entry 3's colour", 3, 3},  {"16 is ignored", 16, 3},
                        {"-1 is ignored", -1, 3},    {"63 is ignored", 63, 3}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    setbkcolor(k.colour);
    EXPECT_EQ(headless::palette_entry(0), k.want_entry0);
  }
  EXPECT_EQ(getbkcolor(), 3);

  palettetype p;
  // The structure is filled from the current palette first, so the entries left alone are written
  // back with the values they already have. Only entries 1 and 2 are then changed.
  getpalette(&p);
  EXPECT_EQ(p.size, 16);
  EXPECT_EQ(p.colors[5], 40);
  p.colors[1] = -1;
  p.colors[2] = 33;
  setallpalette(&p);
  EXPECT_EQ(headless::palette_entry(1), 1) << "-1 keeps the entry";
  EXPECT_EQ(headless::palette_entry(2), 33);
}

TEST_F(RasterTest, PagesAreTakenByParityAndColoursModulo16) {
  struct Case {
    int page;
    int want;
  };
  const Case cases[] = {{0, 0}, {1, 1}, {-1, 1}, {2, 0}, {3, 1}, {-2, 0}, {-32767, 1}};
  for (const Case& k : cases) {
    SCOPED_TRACE("page " + std::to_string(k.page));
    setactivepage(k.page);
    EXPECT_EQ(headless::active_page(), k.want);
    setvisualpage(k.page);
    EXPECT_EQ(headless::visual_page(), k.want);
  }

  // Page -1 is odd, so drawing goes to page 1. The first argument of headless::pixel is the page,
  // which lets the test check that page 0 stayed dark.
  setactivepage(-1);
  setcolor(63);
  EXPECT_EQ(getcolor(), 15);
  line(0, 0, 3, 0);
  EXPECT_EQ(headless::pixel(1, 2, 0), 15);
  EXPECT_EQ(headless::pixel(0, 2, 0), 0) << "page 0 untouched";
  cleardevice();
  EXPECT_EQ(headless::pixel(1, 2, 0), 0);

  setactivepage(0);
  setfillstyle(SOLID_FILL, 63);
  EXPECT_EQ(headless::fill_color(), 15);
  EXPECT_EQ(getmaxcolor(), 15);
}

TEST_F(RasterTest, ViewportSettingsAndClearing) {
  viewporttype vp;
  getviewsettings(&vp);
  EXPECT_EQ(vp.left, 0);
  EXPECT_EQ(vp.top, 0);
  EXPECT_EQ(vp.right, 639);
  EXPECT_EQ(vp.bottom, 479);
  EXPECT_EQ(vp.clip, 1);

  setfillstyle(SOLID_FILL, 4);
  // Colour 4 covers the screen before the viewport shrinks, because bar is clipped by the
  // viewport. The pixels read next lie on two corners of the viewport and just beside them.
  bar(0, 0, 639, 479);
  setviewport(10, 20, 30, 40, 1);
  clearviewport();
  EXPECT_EQ(px(10, 20), 0);
  EXPECT_EQ(px(30, 40), 0);
  EXPECT_EQ(px(9, 20), 4);
  EXPECT_EQ(px(31, 40), 4);

  // A viewport that leaves the screen or is turned inside out is refused and changes nothing.
  const int bad[][4] = {{-1, 0, 10, 10}, {0, -1, 10, 10}, {0, 0, 640, 10},
                        {0, 0, 10, 480}, {20, 0, 10, 10}, {0, 20, 10, 10}};
  // Each row breaks one condition: the four edges of the screen in turn, then left beyond right,
  // then top beyond bottom. 640 and 480 are one past the last column and row.
  for (const auto& b : bad) {
    setviewport(b[0], b[1], b[2], b[3], 1);
    EXPECT_EQ(graphresult(), grError);
    getviewsettings(&vp);
    EXPECT_EQ(vp.left, 10);
    EXPECT_EQ(vp.bottom, 40);
  }
  cleardevice();  // the whole active page, whatever the viewport
  EXPECT_EQ(px(0, 0), 0);
  EXPECT_EQ(px(639, 479), 0);
}

// ---- Start-up ---------------------------------------------------------------------------------

class StartupTest : public HeadlessTest {};

TEST_F(StartupTest, InitgraphOpensEachModeAndRefusesOthers) {
  struct Case {
    const char* name;
    int16_t driver, mode;
    int16_t want_result;
    int want_w, want_h;
  };
  const Case cases[] = {
      {"EGA 640 x 350", EGA, EGAHI, grOk, 640, 350},
      {"VGA 640 x 350", VGA, VGAMED, grOk, 640, 350},
      {"VGA 640 x 480", VGA, VGAHI, grOk, 640, 480},
      {"detected", DETECT, 0, grOk, 640, 480},
      {"EGA has no mode 2", EGA, 2, grInvalidMode, 0, 0},
      {"VGA has no mode 0 here", VGA, 0, grInvalidMode, 0, 0},
      {"VGA mode 7", VGA, 7, grInvalidMode, 0, 0},
      {"negative mode", EGA, -1, grInvalidMode, 0, 0},
      {"unknown driver", 5, 1, grInvalidDriver, 0, 0},
      {"driver number from a failed detection", grNotDetected, 0, grNotDetected, 0, 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    // A fresh back end per case keeps a mode opened earlier from making a refused one look open.
    hl = &headless::install();
    // initgraph takes pointers and, on failure, writes the error into the driver variable, so each
    // case passes copies of its own.
    int16_t driver = k.driver, mode = k.mode;
    initgraph(&driver, &mode, "");
    // Reading the result also resets it, so the order of these two lines matters: the first takes
    // the error, the second must find grOk.
    EXPECT_EQ(graphresult(), k.want_result);
    EXPECT_EQ(graphresult(), grOk) << "graphresult clears the error";
    if (k.want_result == grOk) {
      EXPECT_TRUE(hl->is_open);
      EXPECT_EQ(hl->opened_width, k.want_w);
      EXPECT_EQ(hl->opened_height, k.want_h);
      EXPECT_EQ(getmaxx(), k.want_w - 1);
      EXPECT_EQ(getmaxy(), k.want_h - 1);
      viewporttype vp;
      getviewsettings(&vp);
      EXPECT_EQ(vp.right, k.want_w - 1);
      EXPECT_EQ(vp.bottom, k.want_h - 1);
      EXPECT_EQ(headless::palette_entry(6), 20);
    } else {
      EXPECT_FALSE(hl->is_open);
      EXPECT_EQ(driver, k.want_result) << "the driver variable reports the error";
      line(0, 0, 10, 10);  // nothing is open: nothing is drawn, nothing breaks
      // Drawing without an open mode sets an error of its own, which can be told from the start-up
      // error because that one has been read already.
      EXPECT_EQ(graphresult(), grNoInitGraph);
    }
  }
}

TEST_F(StartupTest, FailingDisplayIsReportedWithTheBackendsReason) {
  struct Case {
    const char* name;
    bool display;
    std::string open_failure;
    int16_t driver, mode;
    std::string want_in_message;
  };
  const Case cases[] = {
      {"no display, detected", false, "", DETECT, 0,
       "No graphics display could be found (no display)"},
      {"no display, chosen mode", false, "", EGA, EGAHI, "(no display)"},
      {"window refused", true, "the desktop said no", VGA, VGAHI, "(the desktop said no)"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    hl = &headless::install();
    // The failure is arranged after the install, which replaces the back end, and before
    // initgraph, which consults it.
    hl->display = k.display;
    hl->open_failure = k.open_failure;
    int16_t driver = k.driver, mode = k.mode;
    initgraph(&driver, &mode, "");
    // The code is kept in a variable because a second graphresult would return grOk. The message
    // is then built from the code, with the back end's reason in brackets.
    const int16_t code = graphresult();
    EXPECT_EQ(code, grNotDetected);
    const std::string message = grapherrormsg(code);
    EXPECT_NE(message.find(k.want_in_message), std::string::npos) << message;
    EXPECT_FALSE(hl->is_open);
  }
  EXPECT_EQ(std::string(grapherrormsg(grInvalidMode)).find("("), std::string::npos)
      << "the reason belongs to the display failure only";
}

TEST_F(StartupTest, DetectgraphAnswersVgaHighOrNotDetected) {
  int16_t driver = 0, mode = 0;
  detectgraph(&driver, &mode);
  EXPECT_EQ(driver, VGA);
  EXPECT_EQ(mode, VGAHI);
  EXPECT_FALSE(hl->is_open) << "detection opens nothing";
  hl->display = false;
  detectgraph(&driver, &mode);
  EXPECT_EQ(driver, grNotDetected);
  // Reading the error here clears it, so the code checked after initgraph below comes from
  // initgraph itself. That call receives grNotDetected as its driver and must answer with the same
  // code, not with an invalid driver.
  EXPECT_EQ(graphresult(), grNotDetected);
  EXPECT_FALSE(hl->is_open);

  // As the start-up does it: detection, then initgraph with what detection answered.
  initgraph(&driver, &mode, "");
  const int16_t code = graphresult();
  EXPECT_EQ(code, grNotDetected);
  EXPECT_EQ(std::string(grapherrormsg(code)), "No graphics display could be found (no display)");
}

TEST_F(StartupTest, ClosegraphEndsDrawingUntilTheNextStart) {
  open_graphics(EGA, EGAHI);
  closegraph();
  EXPECT_FALSE(hl->is_open);
  putpixel(1, 1, 4);
  EXPECT_EQ(graphresult(), grNoInitGraph);
  open_graphics(VGA, VGAHI);
  // The page has to be blank after reopening: neither earlier drawing nor the pixel tried while
  // closed may come through.
  EXPECT_EQ(lit_pixels(0), 0);
  putpixel(1, 1, 4);
  EXPECT_EQ(px(1, 1), 4);
}

// ---- Mirror symmetry --------------------------------------------------------------------------

class MirrorTest : public HeadlessTest {};

// Whether the active page is symmetric about (ccx, ccy) in both axes within `reach` of it.
bool symmetric_near(int ccx, int ccy, int reach, std::string* where) {
  // The centre must lie at least reach pixels from every edge, because the lookup below does not
  // check its coordinates.
  const std::vector<uint8_t>& page = headless::page(headless::active_page());
  const int w = getmaxx() + 1;
  auto at = [&](int x, int y) { return page[static_cast<std::size_t>(y) * w + x]; };
  for (int oy = -reach; oy <= reach; ++oy) {
    for (int ox = -reach; ox <= reach; ++ox) {
      const uint8_t v = at(ccx + ox, ccy + oy);
      // Each pixel is compared with its left-right and its top-bottom image. As the loops visit
      // every offset, the diagonal image follows from the two. where is written only when a
      // difference is found.
      if (v != at(ccx - ox, ccy + oy) || v != at(ccx + ox, ccy - oy)) {
        *where = std::to_string(ccx + ox) + "," + std::to_string(ccy + oy);
        return false;
      }
    }
  }
  return true;
}

// The walk draws each figure at the four mirror images of a point with mirrored arguments; the
// picture must be exactly symmetric about the centre, pixel for pixel.
TEST_F(MirrorTest, FiguresAtTheFourMirrorImagesAreExactMirrorImages) {
  // Filled images drawn later cover earlier ones where they overlap, so with the fill colour
  // unlike the outline colour the images are kept apart; the walk sets both colours alike.
  enum Figure { kLine, kXorLine, kCircle, kArc, kFillEllipse, kFillEllipseOneColour };
  struct Case {
    const char* name;
    Figure figure;
    int16_t mode;
  };
  const Case cases[] = {{"lines", kLine, VGAMED},
                        {"xor lines", kXorLine, VGAHI},
                        {"circles", kCircle, VGAMED},
                        {"circles", kCircle, VGAHI},
                        {"arcs", kArc, VGAMED},
                        {"arcs", kArc, VGAHI},
                        {"filled ellipses apart", kFillEllipse, VGAMED},
                        {"filled ellipses overlapping", kFillEllipseOneColour, VGAHI}};
  // The four sign pairs reflect both the offset from the centre and the figure's own step, so the
  // set of four figures should be its own mirror image in both axes.
  constexpr int kSigns[4][2] = {{1, 1}, {-1, 1}, {1, -1}, {-1, -1}};
  for (const Case& k : cases) {
    SCOPED_TRACE(std::string(k.name) + " in mode " + std::to_string(k.mode));
    hl = &headless::install();
    open_graphics(VGA, k.mode);
    // The seed combines figure and mode, so each row of the table has its own sequence, which does
    // not shift when rows are added or reordered.
    std::mt19937 gen(static_cast<unsigned>(k.figure * 10 + k.mode));
    // The figures stay within 100 pixels of the centre, and the centre 110 from the edges.
    constexpr int kReach = 100;
    // A margin of 110 exceeds kReach, so the symmetry check never reads outside the page, even on
    // the 350-line screen, where the centre's row lies between 110 and 239.
    std::uniform_int_distribution<int> centre_x(110, getmaxx() - 110);
    std::uniform_int_distribution<int> centre_y(110, getmaxy() - 110);
    std::uniform_int_distribution<int> offset(-50, 50), step(-50, 50), angle(0, 359);
    for (int i = 0; i < 150; ++i) {
      cleardevice();
      const int ccx = centre_x(gen), ccy = centre_y(gen);
      int qx = offset(gen), qy = offset(gen);
      const int x = step(gen), y = step(gen);
      if (k.figure == kFillEllipse) {
        // The offset is made larger than the radius, so the ellipses on either side of an axis
        // cannot touch. With x = 20 and qx = -45 the new offset is -(20 + 1 + 5) = -26, and that
        // ellipse spans -46 to -6.
        qx = (qx < 0 ? -1 : 1) * (std::abs(x) + 1 + std::abs(qx) % 40);
        qy = (qy < 0 ? -1 : 1) * (std::abs(y) + 1 + std::abs(qy) % 40);
      }
      const int start = angle(gen), stop = angle(gen);
      setwritemode(k.figure == kXorLine ? XOR_PUT : COPY_PUT);
      setcolor(i % 15 + 1);
      // Both formulas give 1 to 15, so no figure is drawn in the background colour. Shifting i by
      // 7 keeps the fill different from the outline for each i.
      setfillstyle(SOLID_FILL, k.figure == kFillEllipseOneColour ? i % 15 + 1 : (i + 7) % 15 + 1);
      for (const auto& s : kSigns) {
        const int sx = s[0], sy = s[1];
        const int px0 = ccx + sx * qx, py0 = ccy + sy * qy;
        switch (k.figure) {
          case kLine:
          case kXorLine:
            // The first end is the mirrored first end, so the walk starts at the matching point
            // and ties fall to mirrored sides. Swapping the ends for one image would break the
            // symmetry.
            line(px0, py0, ccx + sx * (qx + x), ccy + sy * (qy + y));
            break;
          case kCircle:
            circle(px0, py0, x);
            break;
          case kArc: {
            // The image at (-,-) keeps its angles. A left-right flip turns angle a into 180 - a, a
            // top-bottom flip into -a, and both together add 180. A single flip also reverses the
            // direction, so start and stop change places. With 30 to 70, (+,-) gets 470 to 510,
            // which is 110 to 150, and (-,+) gets 290 to 330.
            int a0 = start, a1 = stop;  // (-,-)
            if (sx == 1 && sy == 1) a0 = start + 180, a1 = stop + 180;
            if (sx == -1 && sy == 1) a0 = 360 - stop, a1 = 360 - start;
            if (sx == 1 && sy == -1) a0 = 540 - stop, a1 = 540 - start;
            arc(px0, py0, a0, a1, x);
            break;
          }
          case kFillEllipse:
          case kFillEllipseOneColour:
            fillellipse(px0, py0, x, y);
            break;
        }
      }
      std::string where;
      ASSERT_TRUE(symmetric_near(ccx, ccy, kReach, &where))
          << "case " << i << ": centre " << ccx << "," << ccy << " point " << qx << "," << qy
          << " step " << x << "," << y << " angles " << start << "," << stop << ", first at "
          << where;
    }
  }
}

// ---- Extreme arguments ------------------------------------------------------------------------

// Random figures of every kind, with arguments near the viewport or anywhere in the 16-bit range:
// with clipping on, not one pixel lands outside the viewport, and no call takes long.
TEST_F(RasterTest, NoFigureDrawsOutsideAClippingViewport) {
  std::mt19937 gen(5);
  std::uniform_int_distribution<int> near(-80, 160), wide(-32768, 32767), pick(0, 6);
  std::uniform_int_distribution<int> corner(0, 560), size(0, 70), angle(-800, 800);
  // i is the same for all four arguments of a case, so every third case is wide throughout and the
  // others stay near the viewport.
  auto arg = [&](int i) { return i % 3 == 0 ? wide(gen) : near(gen); };
  // This is a reference, not a copy, because the count below must see the page as it is after each
  // figure.
  const std::vector<uint8_t>& page = headless::page(0);
  for (int i = 0; i < 700; ++i) {
    setviewport(0, 0, getmaxx(), getmaxy(), 1);
    cleardevice();
    // As the right edge is at most 560 + 70 = 630 and the bottom at most 408 + 70 = 478, each
    // viewport is accepted.
    const int l = corner(gen), t = std::min(corner(gen), getmaxy() - 71);
    const int r = l + size(gen), b = t + size(gen);
    setviewport(l, t, r, b, 1);
    setcolor(i % 15 + 1);
    setfillstyle(SOLID_FILL, i % 7 + 1);
    // The write mode alternates between copying and XOR, so clipping is checked under both.
    setwritemode(i % 2);
    const int kind = pick(gen);
    const int a = arg(i), c = arg(i), d = arg(i), e = arg(i);
    const int64_t t0 = headless::now_ns();
    switch (kind) {
      case 0:
        line(a, c, d, e);
        break;
      case 1:
        rectangle(a, c, d, e);
        break;
      case 2:
        circle(a, c, d);
        break;
      case 3:
        arc(a, c, angle(gen), angle(gen), d);
        break;
      case 4:
        fillellipse(a, c, d, e);
        break;
      case 5:
        bar(a, c, d, e);
        break;
      default:
        putpixel(a, c, d);
        break;
    }
    ASSERT_LT(headless::now_ns() - t0, kSecond) << "case " << i;
    const auto total = std::count_if(page.begin(), page.end(), [](uint8_t v) { return v != 0; });
    // The pixels inside the viewport are a subset of all lit pixels, so equal counts mean that
    // none lies outside.
    ASSERT_EQ(static_cast<std::size_t>(total), lit_in(l, t, r, b).size())
        << "case " << i << ", figure " << kind << " (" << a << ", " << c << ", " << d << ", " << e
        << ") in viewport " << l << "," << t << "," << r << "," << b;
  }
}

// Nothing the program can pass crashes, overflows or hangs the rasteriser, in real or in
// emulated time; what shows on the screen is the visible part of the figure.
TEST_F(RasterTest, ExtremeArgumentsAreDrawnAsTheirVisiblePart) {
  const int full = 640 * 480;
  struct Case {
    const char* name;
    // The cases hold plain function pointers, which works because the lambdas capture nothing.
    // Colours and fill are set in the loop just before each call.
    void (*draw)();
    int want_lit;  // -1: not checked
  };
  // The diagonal is lit from (0,0) to (479,479), hence 480 pixels. 65536 + 9 arrives as 9, so that
  // line has ten. Outlines that enclose the screen light nothing, while filled ones cover all of
  // it. The flat ellipse reaches one row either side of row 240, which gives three full rows.
  const Case cases[] = {
      {"line across the whole 16-bit range", [] { line(-32768, 100, 32767, 100); }, 640},
      {"line between opposite 16-bit corners", [] { line(-32768, -32768, 32767, 32767); }, 480},
      {"line wider than 16 bits", [] { line(0, 5, 65536 + 9, 5); }, 10},
      {"line with int extremes", [] { line(INT32_MIN, 3, INT32_MAX, 3); }, -1},
      {"rectangle around the screen", [] { rectangle(-32768, -32768, 32767, 32767); }, 0},
      {"rectangle of int extremes", [] { rectangle(INT32_MIN, INT32_MIN, INT32_MAX, 5); }, -1},
      {"circle enclosing the screen", [] { circle(320, 240, 32767); }, 0},
      {"circle of radius -32768", [] { circle(0, 0, -32768); }, -1},
      {"circle far off the screen", [] { circle(-32768, -32768, 100); }, 0},
      {"arc enclosing the screen", [] { arc(320, 240, -32768, 32767, 32767); }, 0},
      {"arc with int extremes", [] { arc(0, 0, INT32_MIN, INT32_MAX, INT32_MIN); }, -1},
      {"filled ellipse over the screen", [] { fillellipse(320, 240, 32767, 32767); }, full},
      {"filled ellipse of radius -32768", [] { fillellipse(320, 240, -32768, -32768); }, full},
      {"filled ellipse, wide and flat", [] { fillellipse(320, 240, 32767, 1); }, 640 * 3},
      {"filled ellipse far off the screen", [] { fillellipse(32767, 32767, 5, 5); }, 0},
      {"bar over the screen", [] { bar(-32768, -32768, 32767, 32767); }, full},
      {"putpixel at the 16-bit ends", [] { putpixel(-32768, 32767, 4); }, 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    cleardevice();
    setcolor(4);
    setfillstyle(SOLID_FILL, 9);
    const int64_t t0 = headless::now_ns();
    k.draw();
    EXPECT_LT(headless::now_ns() - t0, 2 * kSecond) << "emulated drawing time";
    if (k.want_lit >= 0) {
      EXPECT_EQ(lit_pixels(0), k.want_lit);
    }
  }

  // The rasteriser's own line walk (text strokes use it) takes ends anywhere in the int range.
  cleardevice();
  const raster::Rect screen{0, 0, 639, 479};
  // draw_line takes the clipping rectangle as an argument and returns how many pixels it drew
  // inside it, here one per column. The ends are 2^32 - 1 apart, a distance that does not fit in
  // an int.
  EXPECT_EQ(raster::draw_line(INT32_MIN, 7, INT32_MAX, 7, screen, 3, COPY_PUT), 640);
  EXPECT_EQ(raster::draw_line(INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX, screen, 3, COPY_PUT),
            480);
  EXPECT_EQ(px(0, 7), 3);
  EXPECT_EQ(px(639, 7), 3);
  // Four thousand million columns for 480 rows: it crosses the screen in the middle rows.
  cleardevice();
  EXPECT_EQ(raster::draw_line(INT32_MAX, 0, INT32_MIN, 479, screen, 3, COPY_PUT), 640);
  // The line passes x = 0 almost exactly halfway, near row 239.5, and one row spans millions of
  // columns. The 640 visible pixels must therefore all lie in rows 239 and 240.
  EXPECT_EQ(show(lit_all()), show(lit_in(0, 239, 639, 240)));
}

}  // namespace
}  // namespace qv::test
