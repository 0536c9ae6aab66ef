// Lines and pixels: the walk from the first end, clipping at the viewport and the screen,
// rectangles of four edges, XOR drawing, and putpixel.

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
  std::mt19937 gen(7);
  struct Range {
    const char* name;
    int lo, hi;
    bool whole_screen;  // the viewport is the screen, so long lines are walked whole
  };
  const Range ranges[] = {{"near the viewport", -30, 90, false},
                          {"across the screen", -700, 1300, false},
                          {"16-bit extremes", -32768, 32767, false},
                          {"on the whole screen", -20, 660, true},
                          {"far ends, the whole screen", -32768, 32767, true}};
  for (const Range& range : ranges) {
    SCOPED_TRACE(range.name);
    std::uniform_int_distribution<int> coord(range.lo, range.hi);
    std::uniform_int_distribution<int> corner(0, 500), size(0, 60);
    for (int i = 0; i < 600; ++i) {
      int l = corner(gen), t = std::min(corner(gen), getmaxy() - 61);
      int r = l + size(gen), b = t + size(gen);
      if (range.whole_screen) l = 0, t = 0, r = getmaxx(), b = getmaxy();
      setviewport(0, 0, getmaxx(), getmaxy(), 1);
      cleardevice();
      setviewport(l, t, r, b, 1);
      const int x0 = coord(gen), y0 = coord(gen), x1 = coord(gen), y1 = coord(gen);
      setcolor(9);
      line(x0, y0, x1, y1);
      PixelSet want;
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
  EXPECT_EQ(show(lit_all()), show(lit_in(10, 15, 19, 15)));
  EXPECT_EQ(lit_all().size(), 10u);

  cleardevice();
  setviewport(10, 10, 19, 19, 0);
  line(-5, 5, 30, 5);  // drawn relative to the viewport, clipped only by the screen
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
  EXPECT_EQ(edges.size(), 12u);
  for (const Pixel& p : {Pixel{2, 3}, Pixel{6, 3}, Pixel{2, 5}, Pixel{6, 5}, Pixel{2, 4}}) {
    EXPECT_TRUE(edges.count(p)) << p.first << "," << p.second;
  }
  EXPECT_EQ(px(4, 4), 0) << "a rectangle is not filled";

  cleardevice();
  setviewport(10, 10, 19, 19, 1);
  rectangle(-5, -5, 5, 5);
  PixelSet want;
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
  const std::vector<uint8_t> before = headless::page(0);
  setwritemode(XOR_PUT);
  for (int i = 0; i < 300; ++i) {
    const int a = coord(gen), b = coord(gen), c = coord(gen), d = coord(gen);
    // Every other case degenerate: a point, a row, a column.
    const int x1 = a, y1 = b, x2 = i % 4 == 1 ? a : c, y2 = i % 4 == 2 ? b : d;
    setcolor(colour(gen));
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
  EXPECT_EQ(px(95, 150), 3);
  EXPECT_EQ(px(150, 150), 6 ^ 3);
}

TEST_F(RasterTest, PutpixelIsClippedAndTakesColourNumbersModulo16) {
  struct Case {
    const char* name;
    int clip;
    int x, y, colour;
    int want_x, want_y, want;  // want_x < 0: nothing drawn
  };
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
      EXPECT_EQ(getpixel(k.want_x - 10, k.want_y - 10), k.want);
    }
  }
}

}  // namespace
}  // namespace qv::test
