// Graphics windows and text lines: text style factors, line advances and placements, the
// bounded line buffer, opening and closing a window, its memory failure, viewport switches.

#include "ui/window.h"

#include <algorithm>
#include <string>
#include <vector>

#include "platform/raster/raster.h"
#include "support/fixture.h"

namespace qv::test {
namespace {

class WindowTest : public HeadlessTest {
 protected:
  void SetUp() override {
    HeadlessTest::SetUp();
    open_graphics(VGA, VGAHI);
  }
};

// The columns of the active page's pixels in colour c, within rows top..bottom.
struct Columns {
  // Start values for the min and max below: a colour that is not found leaves right at -1, which
  // the tests read as "absent".
  int left = 1 << 20, right = -1;
};
Columns columns_of(uint8_t c, int top, int bottom) {
  Columns k;
  for (int y = top; y <= bottom; ++y) {
    for (int x = 0; x <= getmaxx(); ++x) {
      if (px(x, y) != c) continue;
      k.left = std::min(k.left, x);
      k.right = std::max(k.right, x);
    }
  }
  return k;
}

// A picture with something in every pixel, different on each page.
void busy_picture() {
  // Page 1 is one colour number above page 0 at every pixel, modulo 16, so a picture restored from
  // or to the wrong page shows up. Page 0 is active again at the end.
  for (int p = 0; p < 2; ++p) {
    setactivepage(p);
    for (int y = 0; y <= getmaxy(); ++y) {
      for (int x = 0; x <= getmaxx(); ++x) putpixel(x, y, (x * 7 + y * 3 + p) % 16);
    }
  }
  setactivepage(0);
}

// The sizes of the help screen's table, from 32-bit values: 0.45 lies just below 0.45.
TEST_F(WindowTest, ChangeTextStyleTruncatesTheScaledThirtyTwoBitSizes) {
  struct Case {
    float xsize, ysize;
    int mx, my;
  };
  // The x factor is the size times 100 and the y factor the size times 50, both truncated: 0.35
  // gives 17.5 and so 17. 0.45f is about 0.44999999, which gives 44.999999 and so 44; a product
  // rounded to 32 bits would be 45, so the multiplication has to be done in a wider type.
  const Case cases[] = {{0.5f, 0.35f, 50, 17}, {0.6f, 0.45f, 60, 22},  {0.45f, 0.28f, 44, 14},
                        {0.6f, 0.3f, 60, 15},  {1.0f, 0.45f, 100, 22}, {0.45f, 0.35f, 44, 17}};
  for (const Case& k : cases) {
    SCOPED_TRACE(std::to_string(k.xsize) + ", " + std::to_string(k.ysize));
    ChangeTextStyle(TRIPLEX_FONT, k.xsize, k.ysize);
    const raster::TextSettings& t = raster::state().text;
    EXPECT_EQ(t.font, TRIPLEX_FONT);
    // Character size 0 makes the graphics library scale the font by the factors multx/divx and
    // multy/divy.
    EXPECT_EQ(t.charsize, 0);
    EXPECT_EQ(t.multx, k.mx);
    EXPECT_EQ(t.divx, 100);
    EXPECT_EQ(t.multy, k.my);
    EXPECT_EQ(t.divy, 50);
  }
}

TEST_F(WindowTest, RaisedLinesAdvanceOnePixelMoreAndCutLinesTwo) {
  ChangeTextStyle(TRIPLEX_FONT, 0.5f, 0.35f);
  const int line = textheight("H") + 2;
  struct Case {
    int16_t style;
    int extra;
  };
  // Style 1 is the cut line and style 2 the raised one; 7 stands for a style that is neither and
  // must advance like a plain line.
  const Case cases[] = {{0, 0}, {1, 2}, {2, 1}, {7, 0}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.style);
    const int16_t x = 10;
    int16_t y = 40;
    EXPECT_EQ(gprintf(&x, &y, 0, k.style, "Line %d of %s", 3, "text"), 14);
    EXPECT_EQ(y, 40 + line + k.extra);
    EXPECT_EQ(x, 10) << "x is only read";
  }
}

// Raised: a black copy, then the line one pixel down and right. Cut: the line, then a black copy
// two pixels down and right.
TEST_F(WindowTest, RaisedAndCutLinesHaveTheirBlackCopies) {
  struct Case {
    int16_t style;
    int line_dx, black_dx;
  };
  // Both shifts are counted from the place where a plain line would start; a black_dx of -1 marks
  // a style without a black copy.
  const Case cases[] = {{0, 0, -1}, {1, 0, 2}, {2, 1, 0}};
  ChangeTextStyle(TRIPLEX_FONT, 1.0f, 0.5f);
  for (const Case& k : cases) {
    SCOPED_TRACE(k.style);
    // The background is colour 15, so that both the line in colour 2 and the black copy in colour
    // 0 can be found by their colour.
    setfillstyle(SOLID_FILL, 15);
    bar(0, 0, getmaxx(), getmaxy());
    setcolor(2);
    const int16_t x = 100;
    int16_t y = 50;
    gprintf(&x, &y, 0, k.style, "I");
    const Columns line = columns_of(2, 0, getmaxy());
    const Columns black = columns_of(0, 0, getmaxy());
    if (k.black_dx < 0) {
      EXPECT_LT(black.right, 0) << "a plain line has no black copy";
    } else {
      // Taking line_dx off gives the unshifted left edge. For a raised line starting at column L +
      // 1 the black copy starts at L, so the difference is 0; for a cut line it is 2.
      EXPECT_EQ(black.left - (line.left - k.line_dx), k.black_dx);
    }
    EXPECT_EQ(getcolor(), 2) << "the colour is restored";
  }
}

TEST_F(WindowTest, PlacementAtXCentredAndAgainstTheRightEdge) {
  setviewport(100, 50, 399, 149, 1);  // 300 pixels wide: right - left = 299
  settextstyle(DEFAULT_FONT, HORIZ_DIR, 1);
  setcolor(5);
  const char* text = "Seven!!";  // 56 pixels
  struct Case {
    int16_t pos;
    int left;  // screen column of the line's cell
  };
  // Centred: (299 - 56) / 2.0 = 121.5, truncated to 121. Right: 299 - 56 - 1 = 242.
  const Case cases[] = {{0, 100 + 20}, {1, 100 + 121}, {2, 100 + 242}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.pos);
    // Wipes the line of the previous case, whose pixels would otherwise count in the column
    // search.
    clearviewport();
    const int16_t x = 20;
    int16_t y = 10;
    // The viewport's top is row 50 and y is 10, so the 8-pixel font fills screen rows 60 to 67,
    // the rows searched below. Only position 0 uses x.
    gprintf(&x, &y, k.pos, 0, "%s", text);
    // 'S' has its first pixels in the cell's second column.
    EXPECT_EQ(columns_of(5, 60, 67).left, k.left + 1);
  }
}

TEST_F(WindowTest, CentredLineWiderThanTheViewportIsClippedOnBothSides) {
  setviewport(200, 100, 299, 199, 1);
  ChangeTextStyle(TRIPLEX_FONT, 1.0f, 0.5f);
  setcolor(4);
  const int16_t x = 10;
  int16_t y = 20;
  const char* wide = "MMMMMMMMMMMM";
  // Without a text wider than the 100-pixel viewport, the centred line would not reach either edge
  // and clipping would not be tested.
  ASSERT_GT(textwidth(wide), 100);
  gprintf(&x, &y, 1, 0, "%s", wide);
  const Columns k = columns_of(4, 0, getmaxy());
  EXPECT_EQ(k.left, 200);
  EXPECT_EQ(k.right, 299);
  setviewport(0, 0, getmaxx(), getmaxy(), 1);
  // The count over the whole page must equal the count inside the viewport's rectangle, which
  // leaves no lit pixel outside it.
  EXPECT_EQ(lit_pixels(0), [] {
    int n = 0;
    for (int yy = 100; yy <= 199; ++yy)
      for (int xx = 200; xx <= 299; ++xx) n += px(xx, yy) != 0;
    return n;
  }()) << "nothing outside the viewport";
}

// The line buffer holds 139 characters: a longer line is cut, never written past its end.
TEST_F(WindowTest, LongLinesAreCutAt139Characters) {
  // At 2.4 pixels each, 139 characters take about 334 pixels and fit on the 640-pixel screen, so
  // the right edge measured below comes from the cut and not from clipping.
  ChangeTextStyle(TRIPLEX_FONT, 0.1f, 0.5f);  // 'H' is 2.4 pixels wide
  setcolor(3);
  const std::string long_line(300, 'H');
  const int16_t x = 0;
  int16_t y = 10;
  EXPECT_EQ(gprintf(&x, &y, 0, 0, "%s", long_line.c_str()), 139);
  const int cut_width = textwidth(std::string(139, 'H').c_str());
  const Columns k = columns_of(3, 0, getmaxy());
  EXPECT_LE(k.right, cut_width);
  EXPECT_GT(k.right, cut_width - 4);
}

TEST_F(WindowTest, OpenThenCloseLeavesThePictureAsItWasAndLinesInCopyMode) {
  busy_picture();
  const std::vector<uint8_t> before[2] = {headless::page(0), headless::page(1)};
  // Set before the window opens, so that the test covers opening under XOR as well as the return
  // to copy mode on closing.
  setwritemode(XOR_PUT);
  void* saved = nullptr;
  grwinopen(150, 65, 490, 414, 2, 63, &saved);
  ASSERT_NE(saved, nullptr);

  viewporttype vp;
  getviewsettings(&vp);
  EXPECT_EQ(vp.left, 150);
  EXPECT_EQ(vp.bottom, 414);
  EXPECT_EQ(getcolor(), 2);
  EXPECT_EQ(headless::fill_color(), 15) << "background 63 is colour 15";
  EXPECT_EQ(px(150, 65), 15);
  EXPECT_EQ(px(490, 414), 15);
  // A page copy holds its rows one after another, 640 bytes each, so pixel (x, y) is at y * 640 +
  // x.
  EXPECT_EQ(px(149, 65), before[0][65 * 640 + 149]) << "the window ends at its corners";
  EXPECT_EQ(px(491, 414), before[0][414 * 640 + 491]);

  DrawBorder(1);
  // The border runs one pixel inside the window. XOR of colour 2 on background 15 gives 13, where
  // copy mode would give 2.
  EXPECT_EQ(px(151, 66), 15 ^ 2) << "the border is drawn in the write mode in force";
  EXPECT_EQ(px(489, 413), 15 ^ 2);
  EXPECT_EQ(px(150, 65), 15);
  ChangeTextStyle(TRIPLEX_FONT, 0.5f, 0.35f);
  int16_t x = 10, y = 3;
  gprintf(&x, &y, 1, 2, "Inside the window");
  // The window is 341 by 350 pixels, so this line crosses it from corner to corner; closing must
  // remove it along with the text and the border.
  line(0, 0, 340, 349);

  grwinclose(&saved);
  EXPECT_EQ(headless::page(0), before[0]) << "the picture under the window is back";
  EXPECT_EQ(headless::page(1), before[1]) << "the other page is untouched";
  EXPECT_EQ(headless::write_mode(), COPY_PUT);
  getviewsettings(&vp);
  EXPECT_EQ(vp.left, 150) << "closing leaves the viewport to the caller";
}

TEST_F(WindowTest, WithoutMemoryForTheSavedPictureTheProgramEndsWithStatusOne) {
  busy_picture();
  void* saved = nullptr;
  fail_allocation(1);
  // with_text_screen catches the ProgramExit and keeps its status; had grwinopen returned
  // normally, exit_status would be -1.
  const TextRun run = with_text_screen("", [&] { grwinopen(150, 65, 490, 414, 2, 63, &saved); });
  EXPECT_EQ(run.exit_status, 1);
  EXPECT_EQ(run.output, "So sorry, not enough memory.\nExiting...\n\n");
  EXPECT_FALSE(hl->is_open) << "graphics is closed before the message";
  EXPECT_EQ(saved, nullptr);
}

TEST_F(WindowTest, ChangevpSetsViewportAndColoursAndClearsUnlessKept) {
  struct Case {
    int16_t winflag;
    bool cleared;
  };
  const Case cases[] = {{0, true}, {1, false}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.winflag);
    // The previous case left its small viewport in force, and putpixel counts from the viewport's
    // corner, so the full screen has to be restored before it is painted.
    setviewport(0, 0, getmaxx(), getmaxy(), 1);
    busy_picture();
    // The pattern gives (20 * 7 + 30 * 3) % 16 = 6 here, which differs from the background 9, so a
    // kept pixel and a cleared one can be told apart.
    const uint8_t kept = px(20, 30);
    changevp(vptype{10, 20, 109, 69, 4, 9}, k.winflag);
    viewporttype vp;
    getviewsettings(&vp);
    EXPECT_EQ(vp.left, 10);
    EXPECT_EQ(vp.bottom, 69);
    EXPECT_EQ(getcolor(), 4);
    EXPECT_EQ(headless::fill_color(), 9);
    // Setting the background colour changes palette entry 0, so it must now hold the same value as
    // entry 9.
    EXPECT_EQ(headless::palette_entry(0), headless::palette_entry(9)) << "background colour 9";
    EXPECT_EQ(px(20, 30), k.cleared ? 9 : kept);
    // (109, 69) is the viewport's last pixel, where the pattern gives 10; the next check looks one
    // column further right, just outside.
    EXPECT_EQ(px(109, 69), k.cleared ? 9 : (109 * 7 + 69 * 3) % 16);
    EXPECT_EQ(px(110, 69), (110 * 7 + 69 * 3) % 16) << "outside the viewport stays";
  }
}

}  // namespace
}  // namespace qv::test
