// Every figure together: exact mirror images at the four images of a point, nothing outside a
// clipping viewport, and extreme arguments drawn as their visible part.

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

class MirrorTest : public HeadlessTest {};

// Whether the active page is symmetric about (ccx, ccy) in both axes within `reach` of it.
bool symmetric_near(int ccx, int ccy, int reach, std::string* where) {
  const std::vector<uint8_t>& page = headless::page(headless::active_page());
  const int w = getmaxx() + 1;
  auto at = [&](int x, int y) { return page[static_cast<std::size_t>(y) * w + x]; };
  for (int oy = -reach; oy <= reach; ++oy) {
    for (int ox = -reach; ox <= reach; ++ox) {
      const uint8_t v = at(ccx + ox, ccy + oy);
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
  constexpr int kSigns[4][2] = {{1, 1}, {-1, 1}, {1, -1}, {-1, -1}};
  for (const Case& k : cases) {
    SCOPED_TRACE(std::string(k.name) + " in mode " + std::to_string(k.mode));
    hl = &headless::install();
    open_graphics(VGA, k.mode);
    std::mt19937 gen(static_cast<unsigned>(k.figure * 10 + k.mode));
    // The figures stay within 100 pixels of the centre, and the centre 110 from the edges.
    constexpr int kReach = 100;
    std::uniform_int_distribution<int> centre_x(110, getmaxx() - 110);
    std::uniform_int_distribution<int> centre_y(110, getmaxy() - 110);
    std::uniform_int_distribution<int> offset(-50, 50), step(-50, 50), angle(0, 359);
    for (int i = 0; i < 150; ++i) {
      cleardevice();
      const int ccx = centre_x(gen), ccy = centre_y(gen);
      int qx = offset(gen), qy = offset(gen);
      const int x = step(gen), y = step(gen);
      if (k.figure == kFillEllipse) {
        qx = (qx < 0 ? -1 : 1) * (std::abs(x) + 1 + std::abs(qx) % 40);
        qy = (qy < 0 ? -1 : 1) * (std::abs(y) + 1 + std::abs(qy) % 40);
      }
      const int start = angle(gen), stop = angle(gen);
      setwritemode(k.figure == kXorLine ? XOR_PUT : COPY_PUT);
      setcolor(i % 15 + 1);
      setfillstyle(SOLID_FILL, k.figure == kFillEllipseOneColour ? i % 15 + 1 : (i + 7) % 15 + 1);
      for (const auto& s : kSigns) {
        const int sx = s[0], sy = s[1];
        const int px0 = ccx + sx * qx, py0 = ccy + sy * qy;
        switch (k.figure) {
          case kLine:
          case kXorLine:
            line(px0, py0, ccx + sx * (qx + x), ccy + sy * (qy + y));
            break;
          case kCircle:
            circle(px0, py0, x);
            break;
          case kArc: {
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
  auto arg = [&](int i) { return i % 3 == 0 ? wide(gen) : near(gen); };
  const std::vector<uint8_t>& page = headless::page(0);
  for (int i = 0; i < 700; ++i) {
    setviewport(0, 0, getmaxx(), getmaxy(), 1);
    cleardevice();
    const int l = corner(gen), t = std::min(corner(gen), getmaxy() - 71);
    const int r = l + size(gen), b = t + size(gen);
    setviewport(l, t, r, b, 1);
    setcolor(i % 15 + 1);
    setfillstyle(SOLID_FILL, i % 7 + 1);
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
    void (*draw)();
    int want_lit;  // -1: not checked
  };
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
  EXPECT_EQ(raster::draw_line(INT32_MIN, 7, INT32_MAX, 7, screen, 3, COPY_PUT), 640);
  EXPECT_EQ(raster::draw_line(INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX, screen, 3, COPY_PUT),
            480);
  EXPECT_EQ(px(0, 7), 3);
  EXPECT_EQ(px(639, 7), 3);
  // Four thousand million columns for 480 rows: it crosses the screen in the middle rows.
  cleardevice();
  EXPECT_EQ(raster::draw_line(INT32_MAX, 0, INT32_MIN, 479, screen, 3, COPY_PUT), 640);
  EXPECT_EQ(show(lit_all()), show(lit_in(0, 239, 639, 240)));
}

}  // namespace
}  // namespace qv::test
