// Text in the rasteriser: the .jhf reader, the stroked triplex font's extents and strokes, the
// single-stroke glyphs of small text, the 8 x 8 bitmap font, clipping, copy mode, emulated cost and
// the fallback when the stroked font cannot be had.

#include <algorithm>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/emulated_time.h"
#include "platform/raster/raster.h"
#include "platform/raster/stroked_font.h"
#include "support/fixture.h"

namespace qv::test {
namespace {

class TextTest : public HeadlessTest {
 protected:
  void SetUp() override {
    HeadlessTest::SetUp();
    open_graphics(VGA, VGAHI);
  }
};

// The smallest rectangle holding every pixel of the active page that is not colour 0.
struct Box {
  int left = 1 << 20, top = 1 << 20, right = -1, bottom = -1;
  bool empty() const { return right < 0; }
};
Box lit_box() {
  Box b;
  for (int y = 0; y <= getmaxy(); ++y) {
    for (int x = 0; x <= getmaxx(); ++x) {
      if (px(x, y) == 0) continue;
      b.left = std::min(b.left, x);
      b.right = std::max(b.right, x);
      b.top = std::min(b.top, y);
      b.bottom = std::max(b.bottom, y);
    }
  }
  return b;
}

// Restores the stroked font however a test ends.
struct FontUnavailable {
  FontUnavailable() { raster::set_stroked_font_available(false); }
  ~FontUnavailable() { raster::set_stroked_font_available(true); }
};

TEST(JhfReader, ReadsTheBuiltInTriplexFont) {
  raster::StrokedFont f;
  std::string why;
  ASSERT_TRUE(raster::read_jhf(raster::triplex_font_file(), &f, &why)) << why;
  EXPECT_EQ(f.height, 28) << "top of the capitals to the bottom of the descenders";
  EXPECT_EQ(f.glyph(' ')->advance, 16);
  EXPECT_EQ(f.glyph('A')->advance, 20);
  EXPECT_EQ(f.glyph('m')->advance, 34);
  EXPECT_EQ(f.glyph(' ')->count, 0u) << "a space has no strokes";
  EXPECT_GT(f.glyph('A')->count, 10u);
  EXPECT_EQ(f.glyph(0x7F), nullptr);
  // The capitals' tops are row 0 and the descenders reach the full height.
  int top = 1000, bottom = -1000;
  for (char c : std::string("HgQy")) {
    const raster::StrokedGlyph& g = *f.glyph(static_cast<unsigned char>(c));
    for (uint32_t i = g.first; i < g.first + g.count; ++i) {
      top = std::min<int>(top, f.points[i].y);
      bottom = std::max<int>(bottom, f.points[i].y);
      EXPECT_GE(f.points[i].x, 0) << c << " starts left of its extent";
    }
  }
  EXPECT_EQ(top, 0);
  EXPECT_EQ(bottom, 28);
}

// The file gives 'J' a right extent equal to its left one; read as given, a J and the character
// after it would be drawn on top of each other.
TEST(JhfReader, GlyphWhoseStrokesPassItsRightExtentGetsTheLeftBearingOnTheRight) {
  raster::StrokedFont f;
  std::string why;
  ASSERT_TRUE(raster::read_jhf(raster::triplex_font_file(), &f, &why)) << why;
  const raster::StrokedGlyph& j = *f.glyph('J');
  int max_x = 0;
  for (uint32_t i = j.first; i < j.first + j.count; ++i)
    max_x = std::max<int>(max_x, f.points[i].x);
  EXPECT_EQ(j.advance, 16);
  EXPECT_GT(j.advance, max_x);
}

// Small text is drawn with the simplex glyphs: fitted to the triplex metrics, every character
// keeps its advance and the line its height, so layout does not change with the glyphs.
TEST(JhfReader, SmallTextGlyphsKeepTheTriplexMetrics) {
  const raster::StrokedFont* triplex = raster::triplex_font();
  const raster::StrokedFont* small = raster::small_text_font();
  ASSERT_NE(triplex, nullptr);
  ASSERT_NE(small, nullptr);
  EXPECT_EQ(small->height, 28);
  for (int ch = ' '; ch <= '~'; ++ch) {
    const raster::StrokedGlyph& g = *small->glyph(static_cast<unsigned char>(ch));
    const raster::StrokedGlyph& t = *triplex->glyph(static_cast<unsigned char>(ch));
    EXPECT_EQ(g.advance, t.advance) << static_cast<char>(ch);
    if (ch != ' ') {
      EXPECT_GT(g.count, 1u) << static_cast<char>(ch) << " has no strokes";
    }
    // Centred in the advance: as much room on the left as on the right, give or take a unit.
    int lo = 1000, hi = -1000;
    for (uint32_t i = g.first; i < g.first + g.count; ++i) {
      lo = std::min<int>(lo, small->points[i].x);
      hi = std::max<int>(hi, small->points[i].x);
    }
    if (g.count > 0) {
      EXPECT_LE(std::abs(lo - (g.advance - hi)), 3) << static_cast<char>(ch);
    }
  }
  raster::set_stroked_font_available(false);
  EXPECT_EQ(raster::small_text_font(), nullptr) << "goes with the triplex font";
  raster::set_stroked_font_available(true);
}

TEST(JhfReader, RecordsMayRunOnOverLineEnds) {
  std::string text(raster::triplex_font_file());
  // Break the record of '0' (the 17th) after its first 30 vertex characters.
  std::size_t at = 0;
  for (int line = 0; line < 16; ++line) at = text.find('\n', at) + 1;
  std::string broken = text;
  broken.insert(at + 8 + 30, "\n");
  raster::StrokedFont a, b;
  std::string why;
  ASSERT_TRUE(raster::read_jhf(text, &a, &why)) << why;
  ASSERT_TRUE(raster::read_jhf(broken, &b, &why)) << why;
  ASSERT_EQ(a.points.size(), b.points.size());
  for (std::size_t i = 0; i < a.points.size(); ++i) {
    ASSERT_EQ(a.points[i].x, b.points[i].x) << i;
    ASSERT_EQ(a.points[i].y, b.points[i].y) << i;
    ASSERT_EQ(a.points[i].pen_up, b.points[i].pen_up) << i;
  }
}

TEST(JhfReader, RefusesTextThatIsNotAFont) {
  const std::string good(raster::triplex_font_file());
  std::string bad_header = good;
  bad_header[2] = 'x';
  std::string bad_vertex = good;
  bad_vertex[good.find('\n') + 1 + 12] = '\x01';
  std::string no_extent = " 3199  1\n";
  struct Case {
    const char* name;
    std::string text;
  };
  const Case cases[] = {
      {"empty", ""},
      {"cut in the middle", good.substr(0, good.size() / 2)},
      {"cut inside a record", good.substr(0, good.find('\n') + 20)},
      {"letters in a header", bad_header},
      {"control character as a vertex", bad_vertex},
      {"record without its extent", no_extent},
  };
  for (const Case& k : cases) {
    raster::StrokedFont f;
    std::string why;
    EXPECT_FALSE(raster::read_jhf(k.text, &f, &why)) << k.name;
    EXPECT_FALSE(why.empty()) << k.name;
  }
}

TEST_F(TextTest, ExtentsFollowTheFontAndItsFactors) {
  struct Case {
    const char* name;
    int font, size, mx, dx, my, dy;
    const char* text;
    int width, height;
  };
  const Case cases[] = {
      {"triplex at 1:1", 1, 0, 1, 1, 1, 1, "A", 20, 28},
      {"help key lines", 1, 0, 44, 100, 14, 50, "munchies & smokes.  Return the gift.", 298, 7},
      {"help title", 1, 0, 60, 100, 22, 50, "Quorvane", 97, 12},
      {"help credits", 1, 0, 50, 100, 17, 50, "Help", 38, 9},
      {"triplex size 2", 1, 2, 1, 7, 1, 7, "AA", 80, 56},
      {"bitmap size 1", 0, 1, 1, 1, 1, 1, "abc", 24, 8},
      {"bitmap size 3", 0, 3, 1, 1, 1, 1, "abc", 72, 24},
      {"bitmap size 0 is size 1", 0, 0, 5, 1, 5, 1, "abc", 24, 8},
  };
  for (const Case& k : cases) {
    setusercharsize(k.mx, k.dx, k.my, k.dy);
    settextstyle(k.font, HORIZ_DIR, k.size);
    EXPECT_EQ(textwidth(k.text), k.width) << k.name;
    EXPECT_EQ(textheight(k.text), k.height) << k.name;
  }
}

TEST_F(TextTest, SizeZeroKeepsTheUserFactorsAndAZeroDivisorIsRefused) {
  setusercharsize(3, 1, 1, 2);
  settextstyle(TRIPLEX_FONT, HORIZ_DIR, 0);
  EXPECT_EQ(textheight("H"), 14);
  settextstyle(TRIPLEX_FONT, HORIZ_DIR, 2);
  EXPECT_EQ(textheight("H"), 56);
  settextstyle(TRIPLEX_FONT, HORIZ_DIR, 0);
  EXPECT_EQ(textheight("H"), 14) << "size 0 goes back to the factors set before";
  setusercharsize(5, 0, 5, 0);
  EXPECT_EQ(textheight("H"), 14) << "a zero divisor must not change the factors";
  EXPECT_EQ(textwidth("A"), 60);
}

TEST_F(TextTest, StrokedTextLiesInItsBoxBelowAndRightOfItsPosition) {
  const char* s = "Hey, gjpqy!";
  for (int factor : {1, 2}) {
    SCOPED_TRACE(factor);
    cleardevice();
    setusercharsize(factor, 1, factor, 1);
    settextstyle(TRIPLEX_FONT, HORIZ_DIR, 0);
    setcolor(2);
    outtextxy(50, 40, s);
    const Box b = lit_box();
    ASSERT_FALSE(b.empty());
    EXPECT_GE(b.left, 50);
    EXPECT_LE(b.right, 50 + textwidth(s));
    EXPECT_EQ(b.top, 40) << "the capitals' top is at y";
    EXPECT_EQ(b.bottom, 40 + textheight(s)) << "the descenders reach the full height";
  }
}

// The text page of characters drawn at (0, 0), '#' for a lit pixel, one string a row.
std::vector<std::string> picture(int width, int height) {
  std::vector<std::string> rows;
  for (int y = 0; y < height; ++y) {
    std::string row;
    for (int x = 0; x < width; ++x) row += px(x, y) ? '#' : '.';
    rows.push_back(row);
  }
  return rows;
}

// At the help's key-list size (0.44 across, 0.28 down: capitals under 6 pixels) the characters
// most easily taken for one another are drawn in single strokes on whole pixels, the same on
// both screen heights.
TEST_F(TextTest, KeyListSizeDrawsLookAlikesApart) {
  struct Case {
    const char* text;
    std::vector<std::string> rows;
  };
  const Case cases[] = {
      {"2", {"...####.", "..#....#", ".......#", "......#.", "....##..", "..##....", ".#######"}},
      {"5", {"..######", "..#.....", "..#####.", "..#....#", ".......#", ".##....#", "..#####."}},
      {"S", {"..######", ".#.....#", "..#.....", "...#####", ".......#", ".#.....#", "..######"}},
      {"e", {"........", "........", "...####.", "..#...##", ".#######", "..#....#", "...####."}},
      {"a", {"........", "........", "...#####", "..#....#", ".#.....#", "..#....#", "...#####"}},
      // The capital I has serifs; the lower-case l is a bare stem.
      {"I", {".####...", "...#....", "...#....", "...#....", "...#....", "...#....", ".####..."}},
      {"l", {"...#....", "...#....", "...#....", "...#....", "...#....", "...#....", "...#...."}},
      // The grave accent slants down to the right; the apostrophe hangs from a blot.
      {"`", {".##.....", "..##....", "....#...", "........", "........", "........", "........"}},
      {"'", {"..##....", "..##....", "..#.....", "........", "........", "........", "........"}},
  };
  for (int16_t mode : {VGAMED, VGAHI}) {
    SCOPED_TRACE(mode == VGAMED ? "640 x 350" : "640 x 480");
    open_graphics(VGA, mode);
    setusercharsize(44, 100, 14, 50);
    settextstyle(TRIPLEX_FONT, HORIZ_DIR, 0);
    setcolor(15);
    for (const Case& k : cases) {
      cleardevice();
      outtextxy(0, 0, k.text);
      EXPECT_EQ(picture(8, 7), k.rows) << k.text;
      const Box b = lit_box();
      EXPECT_TRUE(b.right < 8 && b.bottom < 7) << k.text << " has pixels outside its picture";
    }
  }
}

// The single strokes are for small text only: the help's titles keep the triplex weight. The
// stem of an 'l' is one pixel wide at the key-list size and wider at the title's.
TEST_F(TextTest, LargerTextKeepsTheTriplexWeight) {
  struct Case {
    const char* name;
    int mx, dx, my, dy;
    int min_width, max_width;
  };
  const Case cases[] = {
      {"key list", 44, 100, 14, 50, 1, 1},
      {"title", 60, 100, 22, 50, 2, 4},
      {"another fine", 60, 100, 15, 50, 2, 4},
  };
  for (const Case& k : cases) {
    cleardevice();
    setusercharsize(k.mx, k.dx, k.my, k.dy);
    settextstyle(TRIPLEX_FONT, HORIZ_DIR, 0);
    setcolor(15);
    outtextxy(0, 0, "l");
    const Box b = lit_box();
    // The stem's middle row, clear of the serifs.
    const int y = (b.top + b.bottom) / 2;
    int width = 0;
    for (int x = 0; x < 20; ++x) width += px(x, y) != 0;
    EXPECT_GE(width, k.min_width) << k.name;
    EXPECT_LE(width, k.max_width) << k.name;
  }
}

TEST_F(TextTest, TextIsWrittenInTheDrawingColourInCopyModeWhateverTheWriteMode) {
  for (int font : {DEFAULT_FONT, TRIPLEX_FONT}) {
    SCOPED_TRACE(font);
    setfillstyle(SOLID_FILL, 9);
    bar(0, 0, getmaxx(), getmaxy());
    setusercharsize(1, 1, 1, 1);
    settextstyle(font, HORIZ_DIR, font == DEFAULT_FONT ? 2 : 0);
    setwritemode(XOR_PUT);
    setcolor(6);
    outtextxy(20, 20, "Write");
    outtextxy(20, 20, "Write");
    int text = 0;
    for (uint8_t v : headless::page(0)) {
      ASSERT_TRUE(v == 9 || v == 6)
          << "colour " << int{v} << " is neither the picture nor the text";
      text += v == 6;
    }
    EXPECT_GT(text, 50) << "text written twice in XOR would vanish";
  }
}

// Clipped text is the unclipped text cut at the viewport's edges, on every side.
TEST_F(TextTest, TextIsClippedToTheViewport) {
  const Box view{100, 100, 159, 119};
  for (int font : {DEFAULT_FONT, TRIPLEX_FONT}) {
    SCOPED_TRACE(font);
    setusercharsize(1, 1, 1, 1);
    settextstyle(font, HORIZ_DIR, font == DEFAULT_FONT ? 4 : 0);
    setcolor(14);
    std::vector<uint8_t> pages[2];
    for (int clip : {0, 1}) {
      setviewport(0, 0, getmaxx(), getmaxy(), 1);
      cleardevice();
      setviewport(view.left, view.top, view.right, view.bottom, clip);
      outtextxy(-30, -5, "gWMWMWMWMWMWg");  // past all four edges
      pages[clip] = headless::page(0);
    }
    int inside = 0;
    for (int y = 0; y <= getmaxy(); ++y) {
      for (int x = 0; x <= getmaxx(); ++x) {
        const std::size_t i = static_cast<std::size_t>(y) * 640 + x;
        const bool in = x >= view.left && x <= view.right && y >= view.top && y <= view.bottom;
        ASSERT_EQ(pages[1][i], in ? pages[0][i] : 0) << "at " << x << ", " << y;
        inside += in && pages[1][i] != 0;
      }
    }
    EXPECT_GT(inside, 100);
    int outside = 0;
    for (uint8_t v : pages[0]) outside += v != 0;
    EXPECT_GT(outside, inside) << "the text reaches past the viewport on its own";
  }
}

TEST_F(TextTest, BitmapFontAtSizeNIsSizeOneMagnifiedNTimes) {
  const char* s = "Quorvane `~ 09 !?";
  settextstyle(DEFAULT_FONT, HORIZ_DIR, 1);
  setcolor(15);
  outtextxy(3, 5, s);
  const std::vector<uint8_t> one = headless::page(0);
  for (int n : {2, 3}) {
    SCOPED_TRACE(n);
    cleardevice();
    settextstyle(DEFAULT_FONT, HORIZ_DIR, n);
    outtextxy(3, 5, s);
    const int w = textwidth(s);
    ASSERT_EQ(w, 8 * n * static_cast<int>(std::string(s).size()));
    for (int y = 0; y < 8 * n; ++y) {
      for (int x = 0; x < w && 3 + x <= getmaxx(); ++x) {
        const uint8_t small = one[static_cast<std::size_t>(5 + y / n) * 640 + 3 + x / n];
        ASSERT_EQ(px(3 + x, 5 + y), small) << "at " << x << ", " << y;
      }
    }
  }
  // Every printable character but the space has pixels; the space has none.
  for (int ch = '!'; ch <= '~'; ++ch) {
    cleardevice();
    settextstyle(DEFAULT_FONT, HORIZ_DIR, 1);
    const char one_char[2] = {static_cast<char>(ch), 0};
    outtextxy(0, 0, one_char);
    EXPECT_GT(lit_pixels(0), 2) << "character " << static_cast<char>(ch);
  }
}

// Text costs a fixed amount a call and, for each pixel it writes, what a line costs a pixel:
// measured against lines and texts of other lengths, not against the cost table.
TEST_F(TextTest, TextCostsACallAndEachPixelLikeALine) {
  setcolor(3);
  auto cost_of = [](auto draw) {
    cleardevice();
    const int64_t before = headless::now_ns();
    draw();
    return std::pair<int64_t, int>{headless::now_ns() - before, lit_pixels(0)};
  };
  const auto short_line = cost_of([] { line(10, 10, 10, 10); });
  const auto long_line = cost_of([] { line(10, 10, 110, 10); });
  const int64_t per_pixel =
      (long_line.first - short_line.first) / (long_line.second - short_line.second);
  settextstyle(DEFAULT_FONT, HORIZ_DIR, 2);
  const auto one = cost_of([] { outtextxy(10, 10, "C"); });
  const auto four = cost_of([] { outtextxy(10, 10, "Cost"); });
  ASSERT_GT(four.second, one.second);
  EXPECT_EQ(four.first - one.first, (four.second - one.second) * per_pixel)
      << "each further pixel of text costs what a pixel of a line costs";
  cleardevice();
  setviewport(0, 0, 0, 0, 1);
  const auto clipped = cost_of([] { outtextxy(10, 10, "Cost"); });
  ASSERT_EQ(clipped.second, 0);
  EXPECT_EQ(clipped.first, four.first - four.second * per_pixel)
      << "text that writes nothing costs the call alone";
}

TEST_F(TextTest, WithoutTheStrokedFontTheBitmapFontAtSizeOneIsUsedAndNothingFails) {
  setusercharsize(3, 1, 3, 1);
  settextstyle(DEFAULT_FONT, HORIZ_DIR, 1);
  setcolor(7);
  outtextxy(40, 30, "Fallback");
  const std::vector<uint8_t> bitmap = headless::page(0);
  cleardevice();
  {
    FontUnavailable off;
    settextstyle(TRIPLEX_FONT, HORIZ_DIR, 0);
    EXPECT_EQ(graphresult(), grOk) << "nothing is reported";
    EXPECT_EQ(textheight("H"), 8);
    EXPECT_EQ(textwidth("Fallback"), 64);
    outtextxy(40, 30, "Fallback");
    EXPECT_EQ(headless::page(0), bitmap);
  }
  settextstyle(TRIPLEX_FONT, HORIZ_DIR, 0);
  EXPECT_EQ(textheight("H"), 84) << "the stroked font is back with its factors";
}

}  // namespace
}  // namespace qv::test
