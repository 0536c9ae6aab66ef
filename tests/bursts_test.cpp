// The burst effects: the scatter and its erasure, the two diamonds; their draws from the
// generator, centres that leave no room, and their emulated durations. The block copies have
// their own file.

#include "effects/bursts.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "common/wrap.h"
#include "effects/effects.h"
#include "shell/shell.h"
#include "support/bursts_fixture.h"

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
