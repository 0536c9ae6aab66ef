// Bars and images: bars without outline, putimage's five operations and its clipping to the
// screen, getimage and putimage round trips, images at the ends of the 16-bit range.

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

TEST_F(RasterTest, BarIsFilledWithoutOutline) {
  setcolor(4);
  setfillstyle(SOLID_FILL, 9);
  bar(12, 13, 10, 10);  // corners in either order
  const PixelSet got = lit_all();
  EXPECT_EQ(got.size(), 12u);
  for (const auto& [x, y] : got) EXPECT_EQ(px(x, y), 9);
  EXPECT_EQ(show(got), show(lit_in(10, 10, 12, 13)));

  cleardevice();
  setviewport(20, 20, 29, 29, 1);
  bar(-100, -100, 3, 3);
  setviewport(0, 0, getmaxx(), getmaxy(), 1);
  EXPECT_EQ(lit_all().size(), 16u);
  EXPECT_EQ(show(lit_all()), show(lit_in(20, 20, 23, 23)));

  cleardevice();
  setfillstyle(SOLID_FILL, 7);
  bar(0, 0, 3, 3);
  setfillstyle(EMPTY_FILL, 9);  // the empty pattern fills with the background
  bar(1, 1, 2, 2);
  EXPECT_EQ(lit_all().size(), 12u);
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
  putpixel(0, 0, 5);
  putpixel(1, 0, 12);
  const std::vector<uint8_t> image = grab(0, 0, 1, 0);
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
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

// Rows are worked in chunks, the last one overlapping the one before it: every width from 1 to
// past two chunks of 32 (the widest, where the processor has AVX2), at every start column within
// a chunk, puts each operation's result on every pixel of a patterned screen, exactly once (XOR
// applied twice to a pixel would undo it), and fills a bar exactly its box.
TEST_F(RasterTest, EveryRowWidthCombinesEachPixelOnce) {
  const int ops[] = {COPY_PUT, XOR_PUT, OR_PUT, AND_PUT, NOT_PUT};
  auto combined = [](int op, uint8_t d, uint8_t v) -> uint8_t {
    switch (op) {
      case XOR_PUT:
        return d ^ v;
      case OR_PUT:
        return d | v;
      case AND_PUT:
        return d & v;
      case NOT_PUT:
        return ~v & 15;
      default:
        return v;
    }
  };
  auto screen_colour = [](int x, int y) { return static_cast<uint8_t>((x * 7 + y * 3) % 16); };
  auto image_colour = [](int x, int y) { return static_cast<uint8_t>((x * 5 + y * 11 + 1) % 16); };
  for (int w = 1; w <= 72; ++w) {
    for (int op : ops) {
      const int left = 100 + w % 32;
      for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < w; ++x) putpixel(x, 400 + y, image_colour(x, y));
      }
      const std::vector<uint8_t> image = grab(0, 400, w - 1, 402);
      for (int y = 0; y < 5; ++y) {
        for (int x = 0; x < w + 40; ++x) putpixel(left - 20 + x, 10 + y, screen_colour(x, y));
      }
      putimage(left, 11, image.data(), op);
      for (int y = 0; y < 5; ++y) {
        for (int x = 0; x < w + 40; ++x) {
          const bool inside = y >= 1 && y <= 3 && x >= 20 && x < 20 + w;
          const uint8_t d = screen_colour(x, y);
          const uint8_t want = inside ? combined(op, d, image_colour(x - 20, y - 1)) : d;
          ASSERT_EQ(px(left - 20 + x, 10 + y), want)
              << "width " << w << ", operation " << op << ", pixel " << x - 20 << "," << y - 1;
        }
      }
    }
    cleardevice();
    setfillstyle(SOLID_FILL, 6);
    bar(200 + w % 16, 50, 200 + w % 16 + w - 1, 52);
    EXPECT_EQ(show(lit_all()), show(lit_in(200 + w % 16, 50, 200 + w % 16 + w - 1, 52)))
        << "bar " << w << " wide";
    cleardevice();
  }
}

TEST_F(RasterTest, GetimageAndPutimageRoundTrip) {
  std::mt19937 gen(3);
  std::uniform_int_distribution<int> coord(0, 200), colour(0, 15);
  for (int i = 0; i < 2000; ++i) putpixel(coord(gen), coord(gen), colour(gen));
  const std::vector<uint8_t> before = headless::page(0);

  // Corners in either order give the same image.
  const std::vector<uint8_t> image = grab(150, 120, 20, 30);
  EXPECT_EQ(image.size(), imagesize(20, 30, 150, 120));
  EXPECT_EQ(image.size(), 4u + 131u * 91u);
  EXPECT_TRUE(image == grab(20, 30, 150, 120));

  cleardevice();
  putimage(20, 30, image.data(), COPY_PUT);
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
  putimage(300, 300, corner.data(), COPY_PUT);
  EXPECT_EQ(px(300, 300), 0);
  EXPECT_EQ(px(304, 304), 0);
  EXPECT_EQ(px(305, 305), 2);
  EXPECT_EQ(px(309, 309), 2);
}

TEST_F(RasterTest, ImagesAtTheEndsOfTheRange) {
  EXPECT_EQ(imagesize(0, 0, 0, 0), 5u);
  EXPECT_EQ(imagesize(10, 10, 5, 5), imagesize(5, 5, 10, 10));
  EXPECT_EQ(imagesize(-32768, 0, 32767, 0), 4u + 65536u);

  // 65536 x 65536 pixels do not fit a size: no size, and getimage leaves the buffer alone.
  EXPECT_EQ(imagesize(-32768, -32768, 32767, 32767), 0u);
  uint8_t tiny[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  getimage(-32768, -32768, 32767, 32767, tiny);
  EXPECT_EQ(graphresult(), grError);
  EXPECT_EQ(tiny[0], 1);
  EXPECT_EQ(tiny[7], 8);

  // An image taller than the screen is cut at the bottom.
  for (int y = 0; y <= getmaxy(); ++y) putpixel(0, y, y % 15 + 1);
  const std::vector<uint8_t> tall = grab(0, 0, 0, 2000);
  putimage(5, 10, tall.data(), COPY_PUT);
  for (int y = 10; y <= getmaxy(); ++y) ASSERT_EQ(px(5, y), (y - 10) % 15 + 1) << "row " << y;
  EXPECT_EQ(px(5, 9), 0);

  // An image wider than the screen is not drawn at all, and costs no pixel time.
  const std::vector<uint8_t> wide = grab(-32768, 0, 32767, 0);
  cleardevice();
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
    const int r = l + (i % 2 ? extent(gen) : extent(gen) / 20), b = t + extent(gen) / 4;
    const std::vector<uint8_t> image = grab(r, b, l, t);
    const int w = r - l + 1, h = b - t + 1;
    cleardevice();
    const int vl = i % 5 * 20, vt = i % 3 * 30;
    setviewport(vl, vt, getmaxx(), getmaxy(), 1);
    const int x = place(gen) - vl, y = place(gen) - vt, op = i % 5;
    putimage(x, y, image.data(), op);
    const int sx = vl + x, sy = vt + y;
    const bool drawn = sx >= 0 && sy >= 0 && sx + w - 1 <= getmaxx() && sy <= getmaxy();
    // On a blank screen, copy, XOR and OR show the image's lit pixels in the rows that fit;
    // AND shows nothing, inverted copy the complement.
    const int rows = drawn ? std::min(h, getmaxy() + 1 - sy) : 0;
    int image_lit = 0;
    for (int p = 0; p < w * rows; ++p) image_lit += image[4 + p] != 0;
    const int want = !drawn ? 0 : op == AND_PUT ? 0 : op == NOT_PUT ? w * rows : image_lit;
    drawn_cases += drawn;
    ASSERT_EQ(lit_pixels(0), want) << "case " << i << ": " << w << " x " << h << " at " << sx << ","
                                   << sy << ", operation " << op;
  }
  EXPECT_GT(drawn_cases, 40) << "the cases exercise drawing, not only refusal";
}

}  // namespace
}  // namespace qv::test
