// Circles, arcs and filled ellipses: the aspect correction, the arc's angles, the fill inside
// its outline.

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "platform/raster/raster.h"
#include "support/raster_support.h"

namespace qv::test {
namespace {

// The outline's extents: a circle is round on the 4:3 picture, so on the 350-line screens its
// vertical radius is r * 35 / 48, rounded.
TEST_F(RasterTest, CircleIsCorrectedForTheAspectOfTheScreen) {
  struct Case {
    int16_t mode;
    int radius;
    int want_rx, want_ry;
  };
  const Case cases[] = {{VGAHI, 10, 10, 10},   {VGAHI, -10, 10, 10}, {VGAHI, 1, 1, 1},
                        {VGAMED, 10, 10, 7},   {VGAMED, 48, 48, 35}, {VGAMED, 20, 20, 15},
                        {VGAMED, -20, 20, 15}, {VGAMED, 0, 0, 0},    {VGAHI, 0, 0, 0}};
  for (const Case& k : cases) {
    SCOPED_TRACE("mode " + std::to_string(k.mode) + ", radius " + std::to_string(k.radius));
    hl = &headless::install();
    open_graphics(VGA, k.mode);
    setcolor(14);
    circle(100, 100, k.radius);
    const PixelSet got = lit_all();
    ASSERT_FALSE(got.empty());
    int l = 1000, r = -1, t = 1000, b = -1;
    for (const auto& [x, y] : got) {
      l = std::min(l, x);
      r = std::max(r, x);
      t = std::min(t, y);
      b = std::max(b, y);
      // Every point lies on the ellipse to within a pixel.
      if (k.want_rx > 0) {
        const double nx = (x - 100.0) / k.want_rx, ny = (y - 100.0) / k.want_ry;
        const double rho = std::sqrt(nx * nx + ny * ny);
        EXPECT_NEAR(rho, 1.0, 1.0 / k.want_ry) << "(" << x << "," << y << ")";
      }
    }
    EXPECT_EQ(l, 100 - k.want_rx);
    EXPECT_EQ(r, 100 + k.want_rx);
    EXPECT_EQ(t, 100 - k.want_ry);
    EXPECT_EQ(b, 100 + k.want_ry);
    EXPECT_EQ(px(100, 100), k.radius == 0 ? 14 : 0);
  }
}

TEST_F(RasterTest, ArcRunsCounterClockwiseFromThreeOClock) {
  struct Case {
    const char* name;
    int a0, a1;
    std::vector<Pixel> on, off;
    bool (*where)(int dx, int up);  // where every pixel must lie, relative to the centre
  };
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
  arc(100, 100, 0, 360, 20);
  EXPECT_EQ(show(lit_all()), show(whole));
  cleardevice();
  arc(100, 100, 40, 50, 20);  // a narrow arc: only the points between its angles
  const PixelSet narrow = lit_all();
  EXPECT_GE(narrow.size(), 1u);
  for (const auto& [x, y] : narrow) {
    const double deg = std::atan2(100.0 - y, x - 100.0) * 180.0 / 3.14159265358979323846;
    EXPECT_GE(deg, 40.0) << x << "," << y;
    EXPECT_LE(deg, 50.0) << x << "," << y;
  }
  cleardevice();
  arc(100, 100, 30, 60, 0);
  EXPECT_EQ(show(lit_all()), show({{100, 100}})) << "radius 0 is one pixel";
}

// A point exactly at an arc's bound belongs to the arc: on the square-pixel screen a circle's
// diagonal points lie at exactly 45, 135, 225 and 315 degrees. An arc ending or starting there
// takes them, one ending a degree short of them or starting a degree past them does not, and
// every other pixel of the circle is taken just when its angle lies between the arc's, also for
// bounds a degree off an axis (a radius of 100 has points within a degree of the axes).
TEST_F(RasterTest, ArcBoundsTakeThePointsExactlyAtThem) {
  struct Case {
    int a0, a1;
    bool takes;  // whether the diagonal points of quadrant d are taken
  };
  constexpr int kC = 200;
  int diagonals = 0;
  for (int r : {5, 10, 17, 20, 29, 41, 50, 100}) {
    cleardevice();
    circle(kC, kC, r);
    const PixelSet whole = lit_all();
    for (int d : {45, 135, 225, 315}) {
      const int sx = d < 90 || d > 270 ? 1 : -1;
      const int sy = d < 180 ? -1 : 1;
      std::vector<Pixel> on_diagonal;
      for (const auto& [x, y] : whole) {
        if ((x - kC) * sx > 0 && (y - kC) * sy > 0 && std::abs(x - kC) == std::abs(y - kC)) {
          on_diagonal.push_back({x, y});
        }
      }
      diagonals += static_cast<int>(on_diagonal.size());
      const Case cases[] = {{d - 10, d, true},      {d, d + 10, true},      {d - 30, d + 30, true},
                            {d - 10, d - 1, false}, {d + 1, d + 10, false}, {d - 44, d - 35, false},
                            {d + 35, d + 44, false}};
      for (const Case& k : cases) {
        SCOPED_TRACE("radius " + std::to_string(r) + ", arc " + std::to_string(k.a0) + " to " +
                     std::to_string(k.a1));
        cleardevice();
        arc(kC, kC, k.a0, k.a1, r);
        const PixelSet got = lit_all();
        for (const Pixel& p : on_diagonal) {
          EXPECT_EQ(got.count(p), k.takes ? 1u : 0u) << p.first << "," << p.second;
        }
        for (const auto& [x, y] : whole) {
          if (std::abs(x - kC) == std::abs(y - kC)) continue;
          double deg = std::atan2(kC - y, x - kC) * 180.0 / 3.14159265358979323846;
          while (deg < k.a0) deg += 360;
          EXPECT_EQ(got.count({x, y}), deg <= k.a1 ? 1u : 0u) << x << "," << y;
        }
      }
    }
  }
  EXPECT_GT(diagonals, 0) << "no circle with a point on a diagonal";
}

// Whether the active page's change record holds pixel (x, y).
bool marked(int x, int y) {
  std::vector<raster::Rect> rects;
  raster::g_state.changed[raster::g_state.active].rectangles(640, 480, &rects);
  return std::any_of(rects.begin(), rects.end(),
                     [&](const raster::Rect& r) { return r.contains(x, y); });
}

// An arc marks the quadrants of its box that it draws in, not the whole box, and whatever it
// draws lies in what it marks: arcs of every span and radius, on both screens, about a centre
// at a corner of the tiles of the change record, so that each quadrant has tiles of its own.
// Nothing is presented meanwhile, so the record keeps all that was marked.
TEST_F(RasterTest, AnArcMarksTheQuadrantsItDrawsIn) {
  hl->showing = false;
  struct Case {
    int a0, a1;
    const char* quadrants;  // of the box, counter-clockwise from the upper right
  };
  const Case cases[] = {{10, 80, "1000"},   {100, 170, "0100"}, {190, 260, "0010"},
                        {280, 350, "0001"}, {45, 135, "1100"},  {350, 10, "1001"},
                        {-20, 20, "1001"},  {170, 280, "0111"}, {0, 360, "1111"},
                        {400, 440, "1000"}};
  constexpr int kX = 319, kY = 255, kR = 100;
  // A tile well inside each quadrant.
  const Pixel inside[4] = {
      {kX + 60, kY - 60}, {kX - 60, kY - 60}, {kX - 60, kY + 60}, {kX + 60, kY + 60}};
  for (const Case& k : cases) {
    SCOPED_TRACE("arc " + std::to_string(k.a0) + " to " + std::to_string(k.a1));
    cleardevice();
    raster::g_state.changed[raster::g_state.active].clear();
    arc(kX, kY, k.a0, k.a1, kR);
    for (int q = 0; q < 4; ++q) {
      EXPECT_EQ(marked(inside[q].first, inside[q].second), k.quadrants[q] == '1')
          << "quadrant " << q;
    }
  }
  std::mt19937 gen(7);
  std::size_t drawn = 0;
  for (int16_t mode : {VGAHI, VGAMED}) {
    open_graphics(VGA, mode);
    for (int i = 0; i < 400; ++i) {
      const int a0 = std::uniform_int_distribution<>(-400, 800)(gen);
      const int a1 = std::uniform_int_distribution<>(-400, 800)(gen);
      const int r = i < 20 ? i : std::uniform_int_distribution<>(0, 150)(gen);
      SCOPED_TRACE("mode " + std::to_string(mode) + ", arc " + std::to_string(a0) + " to " +
                   std::to_string(a1) + ", radius " + std::to_string(r));
      cleardevice();
      raster::g_state.changed[raster::g_state.active].clear();
      arc(kX, kY - 50, a0, a1, r);
      const PixelSet got = lit_all();
      drawn += got.size();
      for (const auto& [x, y] : got) ASSERT_TRUE(marked(x, y)) << x << "," << y;
    }
  }
  EXPECT_GT(drawn, 10000u);
}

TEST_F(RasterTest, FillEllipseFillsInFillColourInsideItsOutline) {
  setcolor(4);
  setfillstyle(SOLID_FILL, 9);
  fillellipse(50, 50, 10, 6);
  EXPECT_EQ(px(50, 50), 9);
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
  EXPECT_EQ(px(100, 100), 9);
  EXPECT_EQ(px(110, 100), 4);
}

}  // namespace
}  // namespace qv::test
