// The burst effects: the scatter and its erasure, the block copies, the two diamonds; their
// draws from the generator, their clipping at the screen's edges, the memory failure, centres
// that leave no room, and their emulated durations.

#include "effects/bursts.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "effects/effects.h"
#include "shell/shell.h"
#include "shell/wrap.h"
#include "support/fixture.h"

namespace qv::test {
namespace {

struct Point {
  int x, y, color;
};

// The scatter's points in drawing order, each of the four mirror images with its colour, for
// a scatter drawn from this seed about (cx, cy).
std::vector<Point> scatter_points(int seed, int count, int16_t ccx, int16_t ccy) {
  Generator g{static_cast<uint32_t>(seed)};
  std::vector<Point> out;
  for (int i = 0; i < count; ++i) {
    const int x = g.next() % wrap(ccx - 1) + 1;
    const int y = g.next() % wrap(ccy - 1) + 1;
    const int c = g.next() % 16;
    out.push_back({wrap(ccx + x), wrap(ccy + y), c});
    out.push_back({wrap(ccx + x), wrap(ccy - y), c});
    out.push_back({wrap(ccx - x), wrap(ccy + y), c});
    out.push_back({wrap(ccx - x), wrap(ccy - y), c});
  }
  return out;
}

int screen_w() {
  return getmaxx() + 1;
}
int screen_h() {
  return getmaxy() + 1;
}
bool on_screen(int x, int y) {
  return x >= 0 && y >= 0 && x < screen_w() && y < screen_h();
}

// A colour for every pixel that no copy or shift of the picture reproduces by accident.
uint8_t pattern(int x, int y) {
  uint32_t h = static_cast<uint32_t>(x) * 73856093u ^ static_cast<uint32_t>(y) * 19349663u;
  h ^= h >> 13;
  h *= 0x5bd1e995u;
  h ^= h >> 15;
  return static_cast<uint8_t>(h & 15);
}

void paint_pattern() {
  for (int y = 0; y < screen_h(); ++y)
    for (int x = 0; x < screen_w(); ++x) putpixel(x, y, pattern(x, y));
}

void paint_solid(int color) {
  setfillstyle(SOLID_FILL, color);
  bar(0, 0, getmaxx(), getmaxy());
}

std::vector<uint8_t> active_page_copy() {
  return headless::page(headless::active_page());
}

class BurstsTest : public HeadlessTest {
 protected:
  void SetUp() override {
    HeadlessTest::SetUp();
    pixelnum = 0;
    pixelseed = 0;
    zmode = 0;
  }
  void TearDown() override {
    zmode = 0;
    HeadlessTest::TearDown();
  }
  // A fresh 640 x 350 screen with the centre put where the C key could have moved it.
  void start_at_centre(int16_t x, int16_t y) {
    hl = &headless::install();
    open_graphics(EGA, EGAHI);
    cx = x;
    cy = y;
  }
};

// ---- The scatter and its erasure ---------------------------------------------------------

TEST_F(BurstsTest, ScatterPutsEveryPointAtItsFourMirrorImagesInItsColour) {
  struct Case {
    const char* name;
    int16_t cx, cy;  // 0: the middle of the screen
    unsigned seed;   // generator state before the scatter
  };
  const Case cases[] = {
      {"centre in the middle", 0, 0, 42},
      {"centre off the middle, points past the edges", 100, 400, 7},
      {"centre left of and above the screen", -50, -20, 9},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    hl = &headless::install();
    open_graphics(VGA, VGAHI);
    if (k.cx != 0) cx = k.cx;
    if (k.cy != 0) cy = k.cy;
    srand(k.seed);
    PutPixels();

    Generator g{k.seed};
    const int num = g.next() % 6000 + 2000;
    const int seed = g.next() % 5000;
    EXPECT_EQ(pixelnum, num);
    EXPECT_EQ(pixelseed, seed);
    std::vector<uint8_t> expected(static_cast<std::size_t>(screen_w()) * screen_h(), 0);
    for (const Point& p : scatter_points(seed, num, cx, cy))
      if (on_screen(p.x, p.y))
        expected[static_cast<std::size_t>(p.y) * screen_w() + p.x] = static_cast<uint8_t>(p.color);
    EXPECT_TRUE(active_page_copy() == expected) << "the scatter's pixels differ from its points";
  }
}

TEST_F(BurstsTest, EraseAfterScatterBlackensExactlyTheScattersPoints) {
  struct Case {
    const char* name;
    int background;  // -1: black, untouched
    int16_t move_x;  // centre moved by this between T and Y
  };
  const Case cases[] = {
      {"on black nothing is left", -1, 0},
      {"on a drawn background the points become black", 9, 0},
      {"centre moved since: the same numbers about the new centre", 9, 37},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    hl = &headless::install();
    open_graphics(EGA, EGAHI);
    if (k.background >= 0) paint_solid(k.background);
    srand(1234);
    PutPixels();
    EXPECT_GT(lit_pixels(0), 1000);
    cx = wrap(cx + k.move_x);
    GetPixels();

    std::set<std::pair<int, int>> erased;
    for (const Point& p : scatter_points(pixelseed, pixelnum, cx, cy)) erased.insert({p.x, p.y});
    const uint8_t bg = static_cast<uint8_t>(k.background < 0 ? 0 : k.background);
    int wrong = 0;
    std::string first;
    for (int y = 0; y < screen_h(); ++y) {
      for (int x = 0; x < screen_w(); ++x) {
        if (k.move_x != 0 && !erased.count({x, y})) continue;  // the old points may remain
        const uint8_t want = erased.count({x, y}) ? 0 : bg;
        if (px(x, y) != want && wrong++ == 0) first = std::to_string(x) + "," + std::to_string(y);
      }
    }
    EXPECT_EQ(wrong, 0) << "first wrong pixel at " << first;
    if (k.background < 0) {
      EXPECT_EQ(lit_pixels(0), 0);
    }
  }
}

TEST_F(BurstsTest, EraseBeforeAnyScatterChangesNothing) {
  open_graphics(EGA, EGAHI);
  paint_pattern();
  const std::vector<uint8_t> before = active_page_copy();
  GetPixels();
  EXPECT_TRUE(active_page_copy() == before);
  EXPECT_EQ(pixelnum, 0);
}

TEST_F(BurstsTest, NoScatterPointLiesOnTheCentreRowOrColumn) {
  open_graphics(VGA, VGAHI);
  for (unsigned seed : {1u, 2u, 3u, 4u}) {
    cleardevice();
    srand(seed);
    PutPixels();
    int on_axes = 0;
    for (int x = 0; x < screen_w(); ++x) on_axes += px(x, cy) != 0;
    for (int y = 0; y < screen_h(); ++y) on_axes += px(cx, y) != 0;
    EXPECT_EQ(on_axes, 0) << "seed " << seed;
    EXPECT_GT(lit_pixels(0), 1000) << "seed " << seed;
  }
}

TEST_F(BurstsTest, GeneratorGoesOnFromTheClockAfterScatterAndErase) {
  struct Case {
    const char* name;
    std::function<void()> run;
  };
  const Case cases[] = {
      {"after T", [] { PutPixels(); }},
      {"after T then Y",
       [] {
         PutPixels();
         GetPixels();
       }},
      {"after Y before any T", [] { GetPixels(); }},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    hl = &headless::install();
    // The low 16 bits of the seconds count are the seed: 0x4D2 here, not the whole count.
    hl->clock_base = 0x70000 + 0x4D2;
    open_graphics(EGA, EGAHI);
    srand(99);
    k.run();
    const long now = time(nullptr);
    const int next = rand();
    Generator clock_seeded{static_cast<uint16_t>(now)};
    EXPECT_EQ(next, clock_seeded.next()) << "time " << now;
  }
}

// ---- The diamonds --------------------------------------------------------------------------

TEST_F(BurstsTest, WipeReachesEveryPixelButFiveCornersInBandsOfEight) {
  open_graphics(EGA, EGAHI);  // 640 x 350, centre (319, 174)
  ASSERT_EQ(cx, 319);
  ASSERT_EQ(cy, 174);
  DiamondWipe();
  const std::set<std::pair<int, int>> missed = {
      {639, 0}, {0, 349}, {639, 349}, {638, 349}, {639, 348}};
  int wrong = 0;
  std::string first;
  for (int y = 0; y < 350; ++y) {
    for (int x = 0; x < 640; ++x) {
      const int d = std::abs(x - cx) + std::abs(y - cy);
      const int want = missed.count({x, y}) ? 0 : (d / 8) % 15 + 1;
      if (px(x, y) != want && wrong++ == 0)
        first =
            "(" + std::to_string(x) + ", " + std::to_string(y) + ") is " + std::to_string(px(x, y));
    }
  }
  EXPECT_EQ(wrong, 0) << "first wrong pixel " << first;
  EXPECT_EQ(getcolor(), (493 / 8) % 15 + 1) << "the wipe leaves its last band's colour in force";
}

TEST_F(BurstsTest, DiamondDrawsShrinkingBandsAndLeavesItsLastColour) {
  for (unsigned seed : {5u, 6u, 77u}) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    hl = &headless::install();
    open_graphics(VGA, VGAHI);
    srand(seed);
    Diamond();
    Generator g{seed};
    const int x1 = g.next() % cx;
    const int y1 = g.next() % cy;
    const int cstep = g.next() % 15 + 4;
    const int width = (g.next() % 15 + 4) * cstep;
    const int last = ((width - 1) / cstep) % 15 + 1;
    EXPECT_EQ(getcolor(), last);
    // The last pass is drawn over everything before it: its four corners hold its colour.
    const int a = x1 - (width - 1);
    const int b = y1 - (width - 1);
    for (auto [x, y] :
         {std::pair{cx + a, cy + 0}, {cx - a, cy + 0}, {cx + 0, cy + b}, {cx + 0, cy - b}})
      if (on_screen(x, y)) {
        EXPECT_EQ(px(x, y), last) << "(" << x << ", " << y << ")";
      }
    // The first pass's top corner is drawn in band 1 unless a later pass comes back to it.
    if (width <= 2 * y1) {
      EXPECT_EQ(px(cx, cy - y1), 1);
    }
    // Nothing lies outside the largest outline, and only band colours 1..15 are used.
    const int across = std::max(x1, std::abs(a));
    const int down = std::max(y1, std::abs(b));
    int stray = 0;
    for (int y = 0; y < screen_h(); ++y)
      for (int x = 0; x < screen_w(); ++x) {
        const uint8_t v = px(x, y);
        if (v != 0 && (v > 15 || std::abs(x - cx) > across || std::abs(y - cy) > down)) ++stray;
      }
    EXPECT_EQ(stray, 0);
    EXPECT_GT(lit_pixels(0), 0);

    // The whole figure: each pass's four lines from corner to corner, top, right, bottom, left,
    // in its band's colour, as drawn here afresh. (The lines run round the diamond, so the
    // figure is mirror symmetric only up to how each line's slope is rounded.)
    const std::vector<uint8_t> got = active_page_copy();
    cleardevice();
    for (int step = 0; step < width; ++step) {
      setcolor((step / cstep) % 15 + 1);
      const int top = cy - y1 + step, right = cx + x1 - step;
      const int bottom = cy + y1 - step, left = cx - x1 + step;
      line(cx, top, right, cy);
      line(right, cy, cx, bottom);
      line(cx, bottom, left, cy);
      line(left, cy, cx, top);
    }
    EXPECT_TRUE(got == active_page_copy()) << "the diamond's lines differ from their corners";
  }
}

// The diamonds leave their last colour in force: the walk draws its lines and outlines in it
// until its own colour changes, or in colour 0 in black mode, while filled figures keep the
// walk's fill colour.
TEST_F(BurstsTest, WalkGoesOnInTheDiamondsLastColour) {
  struct Case {
    const char* name;
    void (*effect)();
    int16_t dmode;
    int16_t blackmode;
  };
  const Case cases[] = {
      {"lines after the wipe", DiamondWipe, 1, 0},
      {"filled circles after the wipe", DiamondWipe, 4, 0},
      {"lines after the diamond", Diamond, 1, 0},
      {"filled circles in black mode after the wipe", DiamondWipe, 4, 1},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    hl = &headless::install();
    open_graphics(EGA, EGAHI);
    EffectState s;
    start_loop(s);
    s.dmode = k.dmode;
    s.blackmode = k.blackmode;
    s.dcolor = 32767;  // the walk's own colour stays put for these few steps
    setfillstyle(SOLID_FILL, 9);
    k.effect();
    const int last = getcolor();
    if (k.blackmode == 0) {
      ASSERT_NE(last, 9);
    }
    cleardevice();
    for (int i = 0; i < 20; ++i) draw_step(s);
    int outline = 0, fill = 0, other = 0;
    for (uint8_t v : headless::page(0)) {
      if (v == 0) continue;
      if (v == last && k.blackmode == 0) {
        ++outline;
      } else if (v == 9 && k.dmode == 4) {
        ++fill;
      } else {
        ++other;
      }
    }
    EXPECT_EQ(other, 0);
    if (k.blackmode == 0) {
      EXPECT_GT(outline, 0);
    }
    if (k.dmode == 4) {
      EXPECT_GT(fill, 0);
    }
  }
}

// ---- The block copies -------------------------------------------------------------------------

uint8_t combine(uint8_t dst, uint8_t src, int op) {
  switch (op) {
    case XOR_PUT:
      return dst ^ src;
    case OR_PUT:
      return dst | src;
    case AND_PUT:
      return dst & src;
    case NOT_PUT:
      return static_cast<uint8_t>(~src & 15);
    default:
      return src;
  }
}

struct Copy {
  int left, top, side;
  bool drawn;
};

// The copies of the centre square as the effect places them from generator state `seed`,
// applied to `page` with the screen-only clipping of images: not drawn when starting left of
// or above the screen or reaching past its right edge, cut at the bottom.
std::vector<Copy> model_blocks(std::vector<uint8_t>& page, int16_t ccx, int16_t ccy, unsigned seed,
                               int op) {
  const int w = screen_w();
  const int h = screen_h();
  Generator g{seed};
  const int16_t half = wrap(g.next() % 25 + 5);
  const int16_t blk = wrap(2 * half);
  const int side = blk + 1;
  std::vector<uint8_t> square(static_cast<std::size_t>(side) * side, 0);
  for (int j = 0; j < side; ++j)
    for (int i = 0; i < side; ++i) {
      const int sx = ccx - half + i;
      const int sy = ccy - half + j;
      if (on_screen(sx, sy))
        square[static_cast<std::size_t>(j) * side + i] =
            page[static_cast<std::size_t>(sy) * w + sx];
    }
  std::vector<Copy> copies;
  const int n = g.next() % 3 + 1;
  for (int k = 0; k < n; ++k) {
    const int16_t x = wrap(g.next() % wrap(ccx - blk) + blk);
    const int16_t y = wrap(g.next() % wrap(ccy - blk) + blk);
    const std::pair<int16_t, int16_t> corners[4] = {{wrap(ccx + x - blk), wrap(ccy + y - blk)},
                                                    {wrap(ccx + x - blk), wrap(ccy - y)},
                                                    {wrap(ccx - x), wrap(ccy + y - blk)},
                                                    {wrap(ccx - x), wrap(ccy - y)}};
    for (auto [l, t] : corners) {
      const bool drawn = l >= 0 && t >= 0 && l + side - 1 < w && t < h;
      copies.push_back({l, t, side, drawn});
      if (!drawn) continue;
      for (int j = 0; j < side && t + j < h; ++j)
        for (int i = 0; i < side; ++i) {
          uint8_t& d = page[static_cast<std::size_t>(t + j) * w + l + i];
          d = combine(d, square[static_cast<std::size_t>(j) * side + i], op);
        }
    }
  }
  return copies;
}

TEST_F(BurstsTest, BlockCopiesLandAtMirroredPlacesInEachWriteOperation) {
  struct Case {
    const char* name;
    int16_t op;
  };
  const Case cases[] = {{"copy", 0}, {"xor", 1}, {"or", 2}, {"and", 3}, {"inverted copy", 4}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    hl = &headless::install();
    open_graphics(EGA, EGAHI);
    paint_pattern();
    for (unsigned seed : {3u, 31u, 314u}) {
      std::vector<uint8_t> expected = active_page_copy();
      const std::vector<Copy> copies = model_blocks(expected, cx, cy, seed, k.op);
      for (const Copy& c : copies)
        EXPECT_TRUE(c.drawn) << "with the centre in the middle every copy is on screen";
      zmode = k.op;
      srand(seed);
      PutBlocks();
      EXPECT_TRUE(active_page_copy() == expected) << "seed " << seed;
    }
  }
}

TEST_F(BurstsTest, BlockCopiesAtTheScreenEdgesAreDroppedOrCut) {
  enum Kind { kPastRight, kAbove, kLeft, kCutAtBottom };
  struct Case {
    const char* name;
    int16_t cx, cy;
    Kind kind;
  };
  const Case cases[] = {
      {"crossing the right edge: not drawn", 630, 175, kPastRight},
      {"starting above the screen: not drawn", 320, 6, kAbove},
      {"starting left of the screen: not drawn", 6, 175, kLeft},
      {"reaching below the screen: cut", 320, 320, kCutAtBottom},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    hl = &headless::install();
    open_graphics(EGA, EGAHI);
    cx = k.cx;
    cy = k.cy;
    paint_pattern();
    // A generator state whose copies include one of the kind this case is about.
    unsigned seed = 0;
    std::vector<uint8_t> expected;
    for (unsigned s = 1; s < 2000 && seed == 0; ++s) {
      expected = active_page_copy();
      for (const Copy& c : model_blocks(expected, cx, cy, s, COPY_PUT)) {
        const bool match = k.kind == kPastRight
                               ? !c.drawn && c.left >= 0 && c.top >= 0 && c.top < screen_h()
                           : k.kind == kAbove ? !c.drawn && c.top < 0
                           : k.kind == kLeft  ? !c.drawn && c.left < 0
                                              : c.drawn && c.top + c.side > screen_h();
        if (match) seed = s;
      }
    }
    ASSERT_NE(seed, 0u);
    const std::vector<uint8_t> before = active_page_copy();
    srand(seed);
    PutBlocks();
    const std::vector<uint8_t>& after = headless::page(0);
    EXPECT_TRUE(after == expected) << "seed " << seed;
    // What the case is about, seen on the screen alone.
    auto changed = [&](int x, int y) {
      const std::size_t i = static_cast<std::size_t>(y) * screen_w() + x;
      return after[i] != before[i];
    };
    int outside = 0;
    int anywhere = 0;
    for (int y = 0; y < screen_h(); ++y)
      for (int x = 0; x < screen_w(); ++x) {
        if (!changed(x, y)) continue;
        ++anywhere;
        outside += k.kind == kPastRight ? x > cx
                   : k.kind == kAbove   ? y < cy
                   : k.kind == kLeft    ? x < cx
                                        : 0;
      }
    EXPECT_GT(anywhere, 0);
    EXPECT_EQ(outside, 0) << "a copy past the edge was drawn";
    if (k.kind == kCutAtBottom) {
      int bottom_row = 0;
      for (int x = 0; x < screen_w(); ++x) bottom_row += changed(x, screen_h() - 1);
      EXPECT_GT(bottom_row, 0) << "a copy reaching below the screen is drawn down to its last row";
    }
  }
}

TEST_F(BurstsTest, NoMemoryForTheBlockEndsTheProgramBeforeDrawing) {
  open_graphics(EGA, EGAHI);
  paint_pattern();
  const int64_t before = headless::now_ns();
  fail_allocation(1);
  const TextRun run = with_text_screen("", [] { PutBlocks(); });
  EXPECT_EQ(run.output, "So sorry, not enough memory.\nExiting...\n\n");
  EXPECT_EQ(run.exit_status, 1);
  EXPECT_FALSE(hl->is_open) << "graphics is closed before the message";
  EXPECT_EQ(headless::now_ns(), before) << "nothing is read or drawn before the failure";
}

// ---- Centres that leave no room, and centres far away -------------------------------------------

// A generator state whose first draw gives the block copies this half side.
unsigned seed_for_half_side(int half) {
  for (unsigned s = 1;; ++s) {
    Generator g{s};
    if (g.next() % 25 + 5 == half) return s;
  }
}

// A skipped effect draws nothing and leaves its globals and the generator as they were; an
// erase ends with the clock seed it always ends with, having nothing to replay.
TEST_F(BurstsTest, CentresWithNoRoomSkipTheEffect) {
  enum Next { kAsBefore, kFromTheClock };
  struct Case {
    const char* name;
    int16_t cx, cy;
    void (*effect)();
    unsigned seed;
    Next next;
  };
  const Case cases[] = {
      {"scatter, cx = 1", 1, 175, PutPixels, 1, kAsBefore},
      {"scatter, cy = 1", 320, 1, PutPixels, 1, kAsBefore},
      {"erase, cx = 1", 1, 175, GetPixels, 1, kFromTheClock},
      {"erase, cy = 1", 320, 1, GetPixels, 1, kFromTheClock},
      {"diamond, cx = 0", 0, 175, Diamond, 1, kAsBefore},
      {"diamond, cy = 0", 320, 0, Diamond, 1, kAsBefore},
      {"blocks, cx = block width", 24, 175, PutBlocks, seed_for_half_side(12), kAsBefore},
      {"blocks, cy = block height", 320, 58, PutBlocks, seed_for_half_side(29), kAsBefore},
      {"blocks, both", 10, 10, PutBlocks, seed_for_half_side(5), kAsBefore},
      {"blocks, square wrapping past 16 bits", 32760, 175, PutBlocks, seed_for_half_side(9),
       kAsBefore},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    hl = &headless::install();
    // A clock whose low 16 bits differ from the case's seed, so that the two are told apart.
    hl->clock_base = 0x50000 + 0x3039;
    open_graphics(EGA, EGAHI);
    paint_pattern();
    pixelnum = 3000;
    pixelseed = 17;
    cx = k.cx;
    cy = k.cy;
    const std::vector<uint8_t> before = active_page_copy();
    srand(k.seed);
    k.effect();
    EXPECT_TRUE(active_page_copy() == before) << "nothing is drawn";
    EXPECT_EQ(pixelnum, 3000);
    EXPECT_EQ(pixelseed, 17);
    Generator want{k.next == kAsBefore ? k.seed : static_cast<uint16_t>(time(nullptr))};
    EXPECT_EQ(rand(), want.next())
        << (k.next == kAsBefore ? "the generator is not as it was" : "no clock seed");
  }
}

// Sums and differences of coordinates wrap at 16 bits; no effect may overflow, divide by zero or
// write outside the pages whatever the centre (the sanitizer build checks the first and last).
TEST_F(BurstsTest, CentresFarOffTheScreenDrawSafely) {
  struct Centre {
    int16_t cx, cy;
  };
  const Centre centres[] = {{-1, -1},        {2, 2},          {-32768, -32768}, {32767, 32767},
                            {-32768, 32767}, {32767, -32768}, {32750, 175},     {320, -32750},
                            {-200, 5000},    {700, 400},      {-32740, 100},    {100, 32740}};
  for (const Centre& c : centres) {
    SCOPED_TRACE("centre " + std::to_string(c.cx) + ", " + std::to_string(c.cy));
    start_at_centre(c.cx, c.cy);
    PutPixels();
    GetPixels();
    for (zmode = 0; zmode <= 4; ++zmode) PutBlocks();
    Diamond();
    DiamondWipe();
    for (uint8_t v : headless::page(0)) ASSERT_LE(v, 15);
  }
}

// A bound of cx + cy = 32767, the largest 16-bit number, would never be passed by a 16-bit count:
// the sweep ends all the same, its last band's colour in force. Most of its rings lie far off
// the screen, and the sweep still ends in emulated seconds, not hours: a user waits it out.
TEST_F(BurstsTest, WipeEndsAtTheLargestBound) {
  struct Centre {
    int16_t cx, cy;
  };
  const Centre centres[] = {{32767, 0}, {16000, 16000}, {1000, 1000}, {-5000, 20000}};
  for (const Centre& c : centres) {
    SCOPED_TRACE("centre " + std::to_string(c.cx) + ", " + std::to_string(c.cy));
    start_at_centre(c.cx, c.cy);
    const int64_t t0 = headless::now_ns();
    DiamondWipe();
    const double seconds = static_cast<double>(headless::now_ns() - t0) * 1e-9;
    EXPECT_LT(seconds, 30.0) << "emulated seconds of the sweep";
    if (c.cx + c.cy >= 0) {
      EXPECT_EQ(getcolor(), ((c.cx + c.cy) / 8) % 15 + 1);
    }
  }
}

// ---- Emulated time ---------------------------------------------------------------------------

// The wipe and the scatter are long drawing work: the picture is presented at every refresh
// while they run, so the sweep and the sprinkling are seen as they happen.
TEST_F(BurstsTest, WipeAndScatterArePresentedWhileTheyRun) {
  open_graphics(EGA, EGAHI);
  int before = hl->frames_presented;
  DiamondWipe();
  EXPECT_GE(hl->frames_presented - before, 30) << "frames presented during the wipe";
  srand(2024);
  before = hl->frames_presented;
  PutPixels();
  EXPECT_GE(hl->frames_presented - before, 6) << "frames presented during the scatter";
}

// Emulated time is exact on the headless backend; the designed figures within a fifth.
TEST_F(BurstsTest, WipeAndScatterTakeTheirEmulatedTime) {
  open_graphics(EGA, EGAHI);
  int64_t t0 = headless::now_ns();
  DiamondWipe();
  const double wipe_s = static_cast<double>(headless::now_ns() - t0) * 1e-9;
  EXPECT_NEAR(wipe_s, 1.5, 0.3) << "the wipe of a 640 x 350 screen";

  srand(2024);
  t0 = headless::now_ns();
  PutPixels();
  const double per_5000_s = static_cast<double>(headless::now_ns() - t0) * 1e-9 * 5000.0 / pixelnum;
  EXPECT_NEAR(per_5000_s, 0.4, 0.08) << "a scatter of " << pixelnum << " points, scaled to 5,000";
}

}  // namespace
}  // namespace qv::test
