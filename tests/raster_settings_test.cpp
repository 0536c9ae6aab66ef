// Settings: the palette and the background colour, pages by parity, colours modulo 16, the
// viewport and clearing.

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

// The test is one running sequence, because later expectations read what earlier calls left: entry
// 5 must hold 40 before the background cases start.
TEST_F(RasterTest, PaletteAndBackgroundColour) {
  const uint8_t start[16] = {0, 1, 2, 3, 4, 5, 20, 7, 56, 57, 58, 59, 60, 61, 62, 63};
  for (int i = 0; i < 16; ++i) EXPECT_EQ(headless::palette_entry(i), start[i]) << "entry " << i;
  setpalette(5, -1);
  EXPECT_EQ(headless::palette_entry(5), 5) << "a negative hardware colour changes nothing";
  setpalette(5, 40);
  EXPECT_EQ(headless::palette_entry(5), 40);
  // 64 + 3 is 67, and 67 & 63 leaves 3.
  setpalette(6, 64 + 3);
  EXPECT_EQ(headless::palette_entry(6), 3) << "the palette registers hold six bits";
  // An index taken modulo 16 would send 16 to entry 0, so entry 0 is the one read back.
  setpalette(16, 9);
  setpalette(-1, 9);
  EXPECT_EQ(headless::palette_entry(0), 0);

  struct Case {
    const char* name;
    int colour;
    uint8_t want_entry0;
  };
  // The refused cases expect 3 because the third case left 3 in entry 0, so the order of the table
  // matters. Numbers outside 0 to 15 are ignored here, not reduced modulo 16 as setcolor does with
  // 63.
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
  // Parity has to hold for negative numbers too: in C++ -1 % 2 is -1, while the wanted page is 1.
  const Case cases[] = {{0, 0}, {1, 1}, {-1, 1}, {2, 0}, {3, 1}, {-2, 0}, {-32767, 1}};
  for (const Case& k : cases) {
    SCOPED_TRACE("page " + std::to_string(k.page));
    setactivepage(k.page);
    EXPECT_EQ(headless::active_page(), k.want);
    setvisualpage(k.page);
    EXPECT_EQ(headless::visual_page(), k.want);
  }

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

  // The whole screen is painted while the viewport still covers it, so that colour 4 just outside
  // the new viewport shows where the clearing stopped.
  setfillstyle(SOLID_FILL, 4);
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
  // graphresult is read inside the loop so that each refusal has to report its own error; left 10
  // and bottom 40 belong to the viewport accepted above.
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

}  // namespace
}  // namespace qv::test
