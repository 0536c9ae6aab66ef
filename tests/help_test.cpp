// The help screen: where its window lies on both screen sizes, that its lines stay inside the
// border, that it draws on the active page, that closing it restores the picture and leaves its
// key queued for the loop, and that it still works when the stroked font cannot be had.

#include "ui/help.h"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "effects/effects.h"
#include "platform/raster/raster.h"
#include "platform/raster/stroked_font.h"
#include "shell/shell.h"
#include "support/fixture.h"

namespace qv::test {
namespace {

// The headless backend, plus a look at the active page while the help waits for its key: at the
// first refresh after two emulated seconds it copies the page and then types the key.
class WatchingBackend : public headless::Headless {
 public:
  explicit WatchingBackend(Keystroke key) : key_(key) {}
  void pump(KeyQueue& keys) override {
    if (!typed_ && headless::now_ns() >= 2'000'000'000) {
      typed_ = true;
      shown = raster::state().pages[raster::state().active];
      keys.push(key_);
    }
    Headless::pump(keys);
  }
  std::vector<uint8_t> shown;  // the active page while the help was up

 private:
  Keystroke key_;
  bool typed_ = false;
};

class HelpTest : public HeadlessTest {
 protected:
  void SetUp() override {
    platform_reset();
    auto b = std::make_unique<WatchingBackend>(key_char('5'));
    watch = b.get();
    hl = b.get();
    install_backend(std::move(b));
  }
  // The screen in that mode, covered in colour 6.
  void open(int16_t mode) {
    open_graphics(VGA, mode);
    setfillstyle(SOLID_FILL, 6);
    bar(0, 0, MaxX, MaxY);
  }
  uint8_t shown(int x, int y) const { return watch->shown[static_cast<std::size_t>(y) * 640 + x]; }

  WatchingBackend* watch = nullptr;
};

struct Extent {
  int top = 1 << 20, bottom = -1, left = 1 << 20, right = -1;
};

TEST_F(HelpTest, WindowIsCentredAndItsLinesEndAboveTheBottomBorder) {
  struct Case {
    const char* name;
    int16_t mode;
    int uy;
  };
  const Case cases[] = {{"640 x 350", VGAMED, 0}, {"640 x 480", VGAHI, 65}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    SetUp();
    open(k.mode);
    const std::vector<uint8_t> before = headless::page(0);
    helpscreen();
    ASSERT_FALSE(watch->shown.empty()) << "the help never waited for its key";

    const int ux = 149;  // (639 - 340) / 2
    const int x2 = ux + 340;
    const int y2 = k.uy + 349;
    Extent text;
    for (int y = 0; y <= MaxY; ++y) {
      for (int x = 0; x <= MaxX; ++x) {
        const uint8_t v = shown(x, y);
        const int inset = std::min({x - ux, x2 - x, y - k.uy, y2 - y});
        if (inset < 0) {
          ASSERT_EQ(v, 6) << "outside the window at " << x << ", " << y;
        } else if (inset == 0) {
          ASSERT_EQ(v, 15) << "the window's edge at " << x << ", " << y;
        } else if (inset == 1) {
          ASSERT_EQ(v, 2) << "the border at " << x << ", " << y;
        } else if (v != 15) {
          ASSERT_TRUE(v == 2 || v == 0) << "colour " << int{v} << " at " << x << ", " << y;
          text.top = std::min(text.top, y);
          text.bottom = std::max(text.bottom, y);
          text.left = std::min(text.left, x);
          text.right = std::max(text.right, x);
        }
      }
    }
    EXPECT_EQ(text.top, k.uy + 3) << "the first line's raised shadow starts at y 3";
    // The key lines start at x 10; their first glyphs, centred in their advance, within a pixel.
    EXPECT_GE(text.left, ux + 10) << "the key lines start at x 10";
    EXPECT_LE(text.left, ux + 11) << "the key lines start at x 10";
    EXPECT_LT(text.bottom, y2 - 1) << "the last line runs into the bottom border";
    EXPECT_GT(text.bottom, y2 - 12) << "the last line ends just above the bottom border";

    EXPECT_EQ(headless::page(0), before) << "the picture is back";
    viewporttype vp;
    getviewsettings(&vp);
    EXPECT_EQ(vp.left, 0);
    EXPECT_EQ(vp.top, 0);
    EXPECT_EQ(vp.right, MaxX);
    EXPECT_EQ(vp.bottom, MaxY);
    EXPECT_EQ(headless::write_mode(), COPY_PUT);
    EXPECT_EQ(getcolor(), 2);
    EXPECT_EQ(headless::fill_color(), 15);
  }
}

// Each title line is centred in the style it is written in: its left and right margins differ by
// at most the rounding of the centring and the raised copy's pixel.
TEST_F(HelpTest, TitlesAreCentred) {
  open(VGAHI);
  helpscreen();
  const int ux = 149;
  struct Case {
    const char* name;
    int top, bottom;  // rows within the window
  };
  const Case cases[] = {{"Quorvane", 17, 24}, {"Brindle Systems", 292, 297}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Extent e;
    for (int y = 65 + k.top; y <= 65 + k.bottom; ++y) {
      for (int x = ux + 2; x <= ux + 338; ++x) {
        if (shown(x, y) == 15) continue;
        e.left = std::min(e.left, x - ux);
        e.right = std::max(e.right, x - ux);
      }
    }
    ASSERT_GE(e.right, 0);
    EXPECT_LE(std::abs(e.left - (340 - e.right)), 6) << e.left << " .. " << e.right;
  }
}

TEST_F(HelpTest, DrawsOnTheActivePageWhileTheOtherIsShown) {
  open(VGAHI);
  setactivepage(1);
  setfillstyle(SOLID_FILL, 6);
  bar(0, 0, MaxX, MaxY);
  const std::vector<uint8_t> page0 = headless::page(0);
  const std::vector<uint8_t> page1 = headless::page(1);
  helpscreen();
  EXPECT_EQ(shown(149 + 1, 65 + 1), 2) << "the border is on page 1";
  EXPECT_EQ(headless::page(0), page0);
  EXPECT_EQ(headless::page(1), page1);
  EXPECT_EQ(headless::visual_page(), 0);
}

// The key that closes the help is not taken: the loop's first frame reads it as its command.
TEST_F(HelpTest, ClosingKeyStaysQueuedForTheLoop) {
  open(VGAMED);
  helpscreen();
  ASSERT_TRUE(kbhit());
  EffectState s;
  start_loop(s);
  s.dmode = 0;
  frame_step(s);
  EXPECT_EQ(s.choice, '5');
  EXPECT_FALSE(kbhit());
}

TEST_F(HelpTest, WithoutTheStrokedFontTheHelpIsWrittenInTheBitmapFont) {
  open(VGAHI);
  const std::vector<uint8_t> before = headless::page(0);
  raster::set_stroked_font_available(false);
  helpscreen();
  raster::set_stroked_font_available(true);
  EXPECT_EQ(graphresult(), grOk);
  EXPECT_EQ(headless::page(0), before);
  // The first line is raised: a black copy at y 3, 8 rows high, then the green line from y 4.
  int black_rows = 0;
  for (int y = 65 + 2; y < 65 + 20; ++y) {
    bool black = false;
    for (int x = 151; x < 489; ++x) black = black || shown(x, y) == 0;
    black_rows += black;
  }
  EXPECT_GT(black_rows, 3);
  EXPECT_EQ(textheight("H"), 8);
  // The lines run on past the window's bottom and are cut there; nothing is drawn outside.
  for (int x = 0; x <= MaxX; ++x) EXPECT_EQ(shown(x, 65 + 350), 6) << x;
}

// ---- The help window worked out afresh ----------------------------------------------------------

// The help's 35 lines as they read, each with its change of y, its text size (mx/100 across,
// my/50 down; 0 keeps the size in force), its placement (0 at x 10, 1 centred) and its style
// (0 plain, 2 raised).
struct ModelLine {
  int dy, mx, my, pos, style;
  const char* text;
};
constexpr ModelLine kHelpText[] = {
    {0, 50, 17, 1, 2, "Tamblin & Corvash present"},
    {-2, 60, 22, 1, 2, "Quorvane"},
    {-1, 50, 17, 1, 2, "Help Screen -- version 1.0"},
    {1, 44, 14, 0, 0, "A    Autorun toggle"},
    {0, 0, 0, 0, 0, "D    Auto-Switch pages"},
    {1, 0, 0, 0, 0, "`    Draw nothing"},
    {0, 0, 0, 0, 0, "1    Draw lines"},
    {0, 0, 0, 0, 0, "2    Draw empty circles"},
    {0, 0, 0, 0, 0, "3    Draw arcs"},
    {0, 0, 0, 0, 0, "4    Draw filled circles"},
    {0, 0, 0, 0, 0, "5    Draw filled ellipses"},
    {1, 0, 0, 0, 0, "Q    Flowing Vibrate"},
    {0, 0, 0, 0, 0, "W    Random Vibrate"},
    {0, 0, 0, 0, 0, "F    Vibrate Mode: Fore & Back - F. - B."},
    {0, 0, 0, 0, 0, "9 0  Flow steping"},
    {0, 0, 0, 0, 0, "[ ]   Flowspeed"},
    {1, 0, 0, 0, 0, "I    Ripple center"},
    {0, 0, 0, 0, 0, "U    Diamond"},
    {0, 0, 0, 0, 0, "J    Diamond Wipe"},
    {0, 0, 0, 0, 0, "T Y  Put/Get pixels"},
    {0, 0, 0, 0, 0, "H    Draw black toggle"},
    {0, 0, 0, 0, 0, "S    Scroll screen"},
    {0, 0, 0, 0, 0, "Z    Clear screen"},
    {0, 0, 0, 0, 0, "X    Switch pages"},
    {0, 0, 0, 0, 0, "B    Reset background"},
    {0, 0, 0, 0, 0, "M    Drawing mode toggle"},
    {0, 0, 0, 0, 0, "+ -  Change draw length"},
    {0, 0, 0, 0, 0, "< >  Color change chance"},
    {0, 0, 0, 1, 0, "spacebar freezes screen"},
    {1, 60, 15, 1, 2, "another fine"},
    {-3, 100, 22, 1, 2, "Brindle Systems"},
    {1, 60, 15, 1, 2, "production"},
    {-1, 44, 17, 1, 0, "Hey, we're running low on"},
    {-1, 0, 0, 1, 0, "munchies & smokes.  Return the gift."},
    {-1, 0, 0, 1, 0, "We need a miracle!"},
};

struct LineBand {
  int top, bottom;  // screen rows the line's pixels may cover
  const char* text;
};

// Draws the help window with the graphics calls alone: the window in green on colour 63 (15
// here), the border one pixel in, the lines stacked downwards, each raised line with its black
// copy a pixel up and left. Returns each line's band of rows on the screen.
std::vector<LineBand> draw_help_model(int ux, int uy) {
  setviewport(ux, uy, ux + 340, uy + 349, 1);
  setcolor(2);
  setbkcolor(63);
  setfillstyle(SOLID_FILL, 63);
  bar(0, 0, 340, 349);
  setlinestyle(0, 0, 1);
  rectangle(1, 1, 339, 348);
  std::vector<LineBand> bands;
  int y = 3;
  for (const ModelLine& l : kHelpText) {
    y += l.dy;
    if (l.mx != 0) {
      setusercharsize(l.mx, 100, l.my, 50);
      settextstyle(TRIPLEX_FONT, HORIZ_DIR, 0);
    }
    int tx = l.pos == 0 ? 10 : static_cast<int>((340 - textwidth(l.text)) / 2.0);
    const int top = y;
    if (l.style == 2) {
      setcolor(0);
      outtextxy(tx, y, l.text);
      setcolor(2);
      y += 1;
      tx += 1;
    }
    outtextxy(tx, y, l.text);
    y += textheight("H") + 2;
    bands.push_back({uy + top, uy + y, l.text});
  }
  setviewport(0, 0, MaxX, MaxY, 1);
  return bands;
}

// The window while it waits, pixel for pixel, in both screen heights and both line write
// modes: under XOR (left on by automatic mode) the border is XORed onto the window, and the
// picture under it still comes back exactly.
TEST_F(HelpTest, WindowShowsItsLinesInOrderAtTheirSizesAndPlaces) {
  struct Case {
    const char* name;
    int16_t mode;
    int uy;
    int writemode;
  };
  const Case cases[] = {{"640 x 350", VGAMED, 0, COPY_PUT},
                        {"640 x 480", VGAHI, 65, COPY_PUT},
                        {"640 x 350 under XOR", VGAMED, 0, XOR_PUT},
                        {"640 x 480 under XOR", VGAHI, 65, XOR_PUT}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    SetUp();
    open(k.mode);
    setcolor(4);
    for (int i = 0; i < 640; i += 7) line(i, 0, 639 - i, MaxY);  // a picture to restore
    const std::vector<uint8_t> before = headless::page(0);
    setwritemode(k.writemode);
    helpscreen();
    ASSERT_FALSE(watch->shown.empty()) << "the help never waited for its key";
    EXPECT_EQ(headless::page(0), before) << "the picture is back";
    EXPECT_EQ(headless::write_mode(), COPY_PUT);

    setwritemode(k.writemode);
    const std::vector<LineBand> bands = draw_help_model(149, k.uy);
    setwritemode(COPY_PUT);
    const std::vector<uint8_t>& want = headless::page(0);
    for (std::size_t i = 0; i < want.size(); ++i) {
      if (watch->shown[i] == want[i]) continue;
      const int x = static_cast<int>(i % 640), y = static_cast<int>(i / 640);
      std::string where = "outside every line";
      for (const LineBand& b : bands) {
        if (y >= b.top && y < b.bottom) {
          where = std::string("line \"") + b.text + "\"";
          break;
        }
      }
      ADD_FAILURE() << "(" << x << ", " << y << ") is " << int{watch->shown[i]} << ", want "
                    << int{want[i]} << ": " << where;
      break;
    }
  }
}

}  // namespace
}  // namespace qv::test
