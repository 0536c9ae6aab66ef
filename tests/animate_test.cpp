// The mirrored walk: the frame step's draws, bounds and symmetry.

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "common/flashing.h"
#include "effects/effects.h"
#include "shell/shell.h"
#include "support/fixture.h"

namespace qv::test {
namespace {

class WalkTest : public HeadlessTest {};

TEST_F(WalkTest, PictureIsMirrorSymmetricInEveryDrawMode) {
  struct Case {
    const char* name;
    int16_t dmode;
    int16_t writemode;
  };
  const Case cases[] = {{"lines", 1, 0}, {"lines xor", 1, 1},      {"circles", 2, 0},
                        {"arcs", 3, 0},  {"filled circles", 4, 0}, {"filled ellipses", 5, 0}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    hl = &headless::install();
    open_graphics(VGA, VGAHI);
    EffectState s;
    start_loop(s);
    s.dmode = k.dmode;
    setwritemode(k.writemode);
    for (int i = 0; i < 3000; ++i) frame_step(s);
    std::string where;
    EXPECT_TRUE(mirror_symmetric(0, cx, cy, &where)) << "first asymmetric pixel " << where;
    EXPECT_GT(lit_pixels(0), 500);
  }
}

}  // namespace
}  // namespace qv::test

namespace qv::test {
namespace {

// The first value the generator gives after srand(seed), computed on its own.
int first_rand_after(unsigned seed) {
  return Generator(seed).next();
}

class FrameTest : public HeadlessTest {
 protected:
  void SetUp() override {
    HeadlessTest::SetUp();
    open_graphics(EGA, EGAHI);
    start_loop(s);
  }
  EffectState s;
};

TEST_F(FrameTest, DrawModeZeroDrawsNoRandomNumberAndChangesNothing) {
  s.dmode = 0;
  s.blackmode = 1;
  s.dcolor = 1;  // a colour change would be certain if a chance were drawn
  setcolor(7);
  const EffectState before = s;
  srand(4321);
  for (int i = 0; i < 100; ++i) frame_step(s);
  EXPECT_EQ(rand(), first_rand_after(4321)) << "a frame drew a random number";
  EXPECT_EQ(lit_pixels(0), 0);
  EXPECT_EQ(getcolor(), 7) << "black mode or a colour change set a colour";
  EXPECT_EQ(s.c, before.c);
  EXPECT_EQ(s.qx, before.qx);
  EXPECT_EQ(s.qy, before.qy);
  EXPECT_EQ(s.count, before.count + 100);
}

TEST_F(FrameTest, ColourWrapsPastFifteenToBackgroundAndSetsTheChanceTo20) {
  s.c = 15;
  s.dcolor = 1;  // every frame changes colour
  frame_step(s);
  EXPECT_EQ(s.c, 0);
  EXPECT_EQ(s.dcolor, 20);
  EXPECT_EQ(getcolor(), 0);
  EXPECT_EQ(headless::fill_color(), 0);
}

TEST_F(FrameTest, BlackModeBlackensOutlinesButFillsKeepTheWalksColour) {
  s.dmode = 4;
  s.blackmode = 1;
  s.c = 4;
  s.dcolor = 1;
  frame_step(s);
  EXPECT_EQ(s.c, 5);
  EXPECT_EQ(getcolor(), 0);
  EXPECT_EQ(headless::fill_color(), 5);
}

TEST_F(FrameTest, StepBoundFollowsTheMirrorImagesDistanceFromTheCorner) {
  // Centre (319, 174) on 640 x 350.
  struct Case {
    const char* name;
    int16_t qx, qy;
    int16_t ddd;
  };
  const Case cases[] = {
      {"point at the centre", 0, 0, 51},
      {"(-,-) image at the corner: floor of 2", 319, 174, 2},
      {"(-,-) image at the far corner", -319, -174, 103},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    s.qx = k.qx;
    s.qy = k.qy;
    draw_step(s);
    EXPECT_EQ(s.ddd, k.ddd);
    EXPECT_GE(s.x, -k.ddd);
    EXPECT_LT(s.x, k.ddd);
  }
}

TEST_F(FrameTest, StepsStayWithinTheirBoundAndNeverReachPlusBound) {
  s.randmode = 0;
  int lo = 0, hi = 0;
  for (int i = 0; i < 20000; ++i) {
    s.qx = 0;
    s.qy = 0;
    draw_step(s);
    lo = std::min<int>(lo, s.x);
    hi = std::max<int>(hi, s.x);
    ASSERT_GE(s.y, -14);
    ASSERT_LT(s.y, 14);
  }
  EXPECT_EQ(lo, -22);
  EXPECT_EQ(hi, 21);
}

TEST_F(FrameTest, PointReturnsToTheCentreLineOneAxisAtATime) {
  s.randmode = 0;
  s.dx = 3;
  s.dy = 3;
  s.qx = cx;  // any step that is not negative carries x past the centre's distance
  s.qy = 0;
  bool returned = false;
  for (int i = 0; i < 50 && !returned; ++i) {
    s.qx = cx;
    s.qy = 0;
    draw_step(s);
    if (s.x >= 1) {
      returned = true;
      EXPECT_EQ(s.qx, 0);
      EXPECT_EQ(s.qy, s.y) << "y must only advance";
    }
  }
  EXPECT_TRUE(returned);
}

TEST_F(FrameTest, FrameCounterWrapsAt65536) {
  s.dmode = 0;
  s.count = 65535;
  frame_step(s);
  EXPECT_EQ(s.count, 0);
}

TEST_F(FrameTest, LoopEndsAfterTheFrameThatReadEsc) {
  hl->press(key_char(27));
  animate();
  EXPECT_TRUE(keyboard().empty());
}

// With flashing reduced, the filled figures' colour changes keep the flash gap: a chance that
// comes too soon is let go, and the random numbers are drawn as always.
TEST_F(FrameTest, WithFlashingReducedFilledFiguresChangeColourAtTheFlashGap) {
  for (int16_t dmode : {4, 5}) {
    SCOPED_TRACE("draw mode " + std::to_string(dmode));
    const auto start = [dmode](EffectState& e) {
      start_loop(e);
      e.dmode = dmode;
      e.dcolor = 1;  // a chance at every frame
      e.qx = e.qy = 0;
      srand(99);
    };
    reduce_flashing = true;
    EffectState with;
    start(with);
    const int64_t t0 = headless::now_ns();
    while (headless::now_ns() - t0 < kSecond) frame_step(with);
    EXPECT_EQ(with.c, 6) << "changes at 0, 204, 408, 612 and 816 ms";
    const unsigned drawn_with = rand_state();

    reduce_flashing = false;
    EffectState without;
    start(without);
    while (without.count < with.count) frame_step(without);
    EXPECT_EQ(rand_state(), drawn_with) << "the same numbers drawn";
    EXPECT_EQ(without.qx, with.qx) << "the same steps";
    EXPECT_EQ(without.qy, with.qy);
  }
}

// With flashing reduced, a switch that comes too soon after the last is let go to a later
// third frame.
TEST_F(FrameTest, WithFlashingReducedTheAutomaticPageSwitchKeepsTheFlashGap) {
  reduce_flashing = true;
  s.flipmode = 1;
  int switches = 0;
  const int64_t t0 = headless::now_ns();
  for (int page = 0; headless::now_ns() - t0 < kSecond;) {
    frame_step(s);
    if (headless::visual_page() != page) {
      page = headless::visual_page();
      ++switches;
      EXPECT_EQ(s.count % 3, 0);
    }
  }
  EXPECT_EQ(switches, 5) << "at 0, 204, 408, 612 and 816 ms";
}

TEST_F(FrameTest, AutomaticPageSwitchFlipsEveryThirdFrame) {
  s.dmode = 0;
  s.flipmode = 1;
  const int expected[] = {0, 0, 1, 1, 1, 0, 0, 0, 1};
  for (int want : expected) {
    frame_step(s);
    EXPECT_EQ(headless::visual_page(), want);
    EXPECT_EQ(headless::active_page(), want);
  }
}

}  // namespace
}  // namespace qv::test

// ---- A model of the frame step ----------------------------------------------------------------
// The walk worked out afresh from the generator's own sequence: the generator, the step and its
// bound, the colour chance, the arc angles, the four mirror images and the advance, each as the
// behaviour is written, without the program's code. Each frame the program draws on a clear
// page; the model's four figures are then drawn on a clear page in the model's order with the
// model's arguments and colours, and the two pictures must be the same pixel for pixel, so a
// figure with a wrong argument (its radius, a radius pair, an end point, an angle) or drawn in a
// wrong order shows as a differing pixel.

namespace qv::test {
namespace {

enum class Figure { kLine, kCircle, kArc, kFillEllipse };

struct Call {
  Figure figure;
  int a, b, c, d, e;  // the call's arguments in order
};

// The walk's arithmetic is 16-bit: sums wrap, and so does a magnitude, |-32768| being -32768.
int w16(int v) {
  return static_cast<int16_t>(v);
}
int abs16(int v) {
  return w16(v < 0 ? -v : v);
}

struct Walk {
  // Starts where the program's state starts, with this seed and these colours in force.
  Walk(unsigned seed, const EffectState& s, int color_in_force, int fill_in_force)
      : g{seed},
        cx(qv::cx),
        cy(qv::cy),
        dmode(s.dmode),
        randmode(s.randmode),
        blackmode(s.blackmode),
        dx(s.dx),
        dy(s.dy),
        dcolor(s.dcolor),
        c(s.c),
        qx(s.qx),
        qy(s.qy),
        color(color_in_force),
        fill(fill_in_force) {}

  Generator g;
  int cx, cy;
  int dmode, randmode, blackmode;
  int dx, dy, dcolor, c;
  int qx, qy;
  int color, fill;  // the drawing and fill colours in force
  // This frame's values.
  int x = 0, y = 0, ddd = 0, start = 0, stop = 0;
  std::vector<Call> calls;

  void step() {
    if (randmode == 0) {
      x = g.next() % (2 * dx) - dx;
      y = g.next() % (2 * dy) - dy;
    } else {
      ddd = static_cast<int>(std::hypot(abs16(w16(cx - qx)), abs16(w16(cy - qy))) / 7.0);
      ddd = std::max(ddd, 2);
      x = g.next() % (2 * ddd) - ddd;
      y = g.next() % (2 * ddd) - ddd;
    }
    if (g.next() % dcolor == 0) {
      if (++c > 15) {
        c = 0;
        dcolor = 20;
      }
      color = c;
      fill = c;
    }
    if (blackmode == 1) color = 0;
    if (dmode == 3) {
      start = g.next() % 360;
      stop = g.next() % 360;
    }
    calls.clear();
    // (+,+), (-,+), (+,-), (-,-), each with its arc angles.
    const int signs[4][2] = {{1, 1}, {-1, 1}, {1, -1}, {-1, -1}};
    const int angles[4][2] = {{start + 180, stop + 180},
                              {360 - stop, 360 - start},
                              {540 - stop, 540 - start},
                              {start, stop}};
    for (int i = 0; i < 4; ++i) {
      const int sx = signs[i][0], sy = signs[i][1];
      const int px = w16(cx + sx * qx), py = w16(cy + sy * qy);
      switch (dmode) {
        case 1:
          calls.push_back(
              {Figure::kLine, px, py, w16(cx + sx * w16(qx + x)), w16(cy + sy * w16(qy + y)), 0});
          break;
        case 2:
          calls.push_back({Figure::kCircle, px, py, x, 0, 0});
          break;
        case 3:
          calls.push_back({Figure::kArc, px, py, angles[i][0], angles[i][1], x});
          break;
        case 4:
          calls.push_back({Figure::kFillEllipse, px, py, x, x, 0});
          break;
        case 5:
          calls.push_back({Figure::kFillEllipse, px, py, x, y, 0});
          break;
      }
    }
    qx = w16(qx + x);
    qy = w16(qy + y);
    if (abs16(qx) > cx) qx = 0;
    if (abs16(qy) > cy) qy = 0;
  }

  // The frame's figures on the active page, in the colours in force.
  void draw() const {
    setcolor(color);
    setfillstyle(SOLID_FILL, fill);
    for (const Call& k : calls) {
      switch (k.figure) {
        case Figure::kLine:
          line(k.a, k.b, k.c, k.d);
          break;
        case Figure::kCircle:
          circle(k.a, k.b, k.c);
          break;
        case Figure::kArc:
          arc(k.a, k.b, k.c, k.d, k.e);
          break;
        case Figure::kFillEllipse:
          fillellipse(k.a, k.b, k.c, k.d);
          break;
      }
    }
  }
};

// Where the program's picture and the model's first differ, or "" when they are alike.
std::string first_difference(const std::vector<uint8_t>& got, const std::vector<uint8_t>& want) {
  const int w = getmaxx() + 1;
  for (std::size_t i = 0; i < got.size(); ++i) {
    if (got[i] != want[i]) {
      return "(" + std::to_string(i % w) + ", " + std::to_string(i / w) + "): program " +
             std::to_string(got[i]) + ", model " + std::to_string(want[i]);
    }
  }
  return "";
}

class FrameModelTest : public HeadlessTest {
 protected:
  // Runs `frames` frames of the program from this state and generator seed beside the model,
  // frame by frame.
  void run_beside_model(EffectState& s, Walk& m, int frames) {
    for (int f = 0; f < frames; ++f) {
      SCOPED_TRACE("frame " + std::to_string(f + 1));
      cleardevice();
      frame_step(s);
      const std::vector<uint8_t> got = headless::page(0);
      m.step();
      ASSERT_EQ(s.x, m.x);
      ASSERT_EQ(s.y, m.y);
      if (m.randmode == 1) {
        ASSERT_EQ(s.ddd, m.ddd);
      }
      ASSERT_EQ(s.c, m.c);
      ASSERT_EQ(s.dcolor, m.dcolor);
      if (m.dmode == 3) {
        ASSERT_EQ(s.start, m.start);
        ASSERT_EQ(s.stop, m.stop);
      }
      ASSERT_EQ(s.qx, m.qx);
      ASSERT_EQ(s.qy, m.qy);
      ASSERT_EQ(getcolor(), m.color) << "drawing colour";
      ASSERT_EQ(headless::fill_color(), m.fill) << "fill colour";
      cleardevice();
      m.draw();
      const std::string diff = first_difference(got, headless::page(0));
      ASSERT_EQ(diff, "") << "the frame's figures differ from the model's";
    }
  }
};

TEST_F(FrameModelTest, EveryDrawModeAndStepBoundFollowsTheGeneratorsSequence) {
  struct Case {
    const char* name;
    int16_t dmode, randmode, blackmode;
    int16_t qx, qy;  // the point at the first frame
    int16_t c, dcolor;
    unsigned seed;
    int frames;
  };
  // Points near the centre overlap their images, so the order of the four shows where an
  // outline and a fill differ: in black mode, and before the first colour change (the drawing
  // colour 9 and the fill 3 are in force at the start).
  const Case cases[] = {
      {"lines, bound from dx and dy", 1, 0, 0, 90, -60, 1, 12, 101, 40},
      {"lines, bound from the position", 1, 1, 0, 90, -60, 1, 12, 102, 40},
      {"circles, bound from dx and dy", 2, 0, 0, 4, 3, 1, 12, 103, 40},
      {"circles, bound from the position", 2, 1, 0, 4, 3, 1, 12, 104, 40},
      {"arcs, bound from dx and dy", 3, 0, 0, 60, 40, 1, 12, 105, 40},
      {"arcs, bound from the position", 3, 1, 0, -60, 40, 1, 12, 106, 40},
      {"filled circles, bound from dx and dy", 4, 0, 0, 5, 2, 1, 12, 107, 40},
      {"filled circles, bound from the position", 4, 1, 0, 5, 2, 1, 12, 108, 40},
      {"filled ellipses, bound from dx and dy", 5, 0, 0, 2, 5, 1, 12, 109, 40},
      {"filled ellipses, bound from the position", 5, 1, 0, 2, 5, 1, 12, 110, 40},
      {"filled circles in black", 4, 1, 1, 6, 3, 1, 12, 111, 30},
      {"filled ellipses in black", 5, 0, 1, 3, 6, 1, 12, 112, 30},
      {"lines in black", 1, 1, 1, 20, 20, 1, 12, 113, 20},
      {"colour past 15 back to 0, chance 20", 1, 1, 0, 0, 0, 13, 1, 114, 6},
      {"colour chance of 2", 2, 0, 0, 10, 10, 1, 2, 115, 30},
      {"point far out, bound at its floor", 1, 1, 0, 318, 173, 1, 12, 116, 30},
      {"point far out the other way", 3, 1, 0, -300, -160, 1, 12, 117, 30},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    hl = &headless::install();
    open_graphics(EGA, EGAHI);
    EffectState s;
    s.dmode = k.dmode;
    s.randmode = k.randmode;
    s.blackmode = k.blackmode;
    s.qx = k.qx;
    s.qy = k.qy;
    s.c = k.c;
    s.dcolor = k.dcolor;
    setcolor(9);
    setfillstyle(SOLID_FILL, 3);
    srand(k.seed);
    Walk m(k.seed, s, 9, 3);
    run_beside_model(s, m, k.frames);
  }
}

// The point returns to the centre line only once it is past the centre's distance: landing on
// it exactly, it stays.
TEST_F(FrameModelTest, PointLandingExactlyOnTheCentresDistanceStays) {
  struct Case {
    const char* name;
    int16_t past;  // how far past the centre's distance the first step lands
  };
  const Case cases[] = {{"exactly on it", 0}, {"one past it", 1}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    hl = &headless::install();
    open_graphics(EGA, EGAHI);
    constexpr unsigned kSeed = 2024;
    // The first step with the bound from dx and dy does not depend on the point: take it from
    // the model, then start the point where that step lands at +cx + past and -cy - past.
    EffectState s;
    s.randmode = 0;
    Walk probe(kSeed, s, 9, 3);
    probe.step();
    ASSERT_NE(probe.x, 0);
    ASSERT_NE(probe.y, 0);
    s.qx = static_cast<int16_t>(cx + k.past - probe.x);
    s.qy = static_cast<int16_t>(-cy - k.past - probe.y);
    setcolor(9);
    setfillstyle(SOLID_FILL, 3);
    srand(kSeed);
    Walk m(kSeed, s, 9, 3);
    run_beside_model(s, m, 3);
  }
}

// In 16 bits the magnitude of -32768 is -32768 again, which is below any centre: a point that
// lands there stays, and one that lands on -32767 goes back to the centre line. It takes a
// centre moved far out by C and a long draw length to get there.
TEST_F(FrameModelTest, PointOnMinus32768StaysAsItsMagnitudeWrapsToo) {
  struct Case {
    const char* name;
    bool vertical;  // the axis that lands there
    int16_t lands;  // where the first step takes it
    int16_t after;  // what the reset test leaves
  };
  const Case cases[] = {{"qx on -32768 stays", false, -32768, -32768},
                        {"qx on -32767 goes back", false, -32767, 0},
                        {"qy on -32768 stays", true, -32768, -32768},
                        {"qy on -32767 goes back", true, -32767, 0}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    hl = &headless::install();
    open_graphics(EGA, EGAHI);
    cx = 24000;
    cy = 24000;
    EffectState s;
    s.randmode = 0;
    s.dx = 16383;
    s.dy = 16383;
    // A seed whose first step on that axis is long enough to reach the landing place from a
    // start within the centre's distance.
    unsigned seed = 1;
    int step = 0;
    for (;; ++seed) {
      Walk probe(seed, s, 9, 3);
      probe.step();
      step = k.vertical ? probe.y : probe.x;
      if (k.lands - step >= -cx) break;
    }
    (k.vertical ? s.qy : s.qx) = static_cast<int16_t>(k.lands - step);
    setcolor(9);
    setfillstyle(SOLID_FILL, 3);
    srand(seed);
    Walk m(seed, s, 9, 3);
    run_beside_model(s, m, 1);
    EXPECT_EQ(k.vertical ? s.qy : s.qx, k.after);
    run_beside_model(s, m, 2);
  }
}

// ---- The loop ----------------------------------------------------------------------------------

// The loop seeds the generator from the clock's low 16 bits, places the point with qx drawn
// before qy, and draws its first frame on page 0, shown, from there.
TEST_F(FrameModelTest, LoopSeedsFromTheClockAndPlacesThePointBeforeItsFirstFrame) {
  hl = &headless::install();
  hl->clock_base = 0x30000 + 0x1F2E;  // more than 16 bits: only the low ones seed
  open_graphics(EGA, EGAHI);
  setactivepage(1);
  setvisualpage(1);
  setcolor(9);
  setfillstyle(SOLID_FILL, 3);
  srand(777);  // where the generator was: the loop must not go on from here
  const auto seed = static_cast<uint16_t>(time(nullptr));
  hl->press(key_char(27));
  animate();

  EXPECT_EQ(headless::active_page(), 0);
  EXPECT_EQ(headless::visual_page(), 0);
  EXPECT_EQ(lit_pixels(1), 0) << "the frame is drawn on page 0";
  const std::vector<uint8_t> got = headless::page(0);
  Walk m(seed, EffectState{}, 9, 3);
  m.qx = m.g.next() % m.dx;
  m.qy = m.g.next() % m.dy;
  m.step();
  cleardevice();
  m.draw();
  EXPECT_EQ(first_difference(got, headless::page(0)), "") << "one frame from the clock seed";
}

// Every character and every extended key other than Esc is a command, or nothing, and the loop
// goes on: only the Esc queued after it ends the loop.
TEST_F(FrameModelTest, LoopEndsOnEscAndOnNoOtherKey) {
  hl = &headless::install();
  open_graphics(EGA, EGAHI);
  for (int extended = 0; extended <= 1; ++extended) {
    for (int code = 0; code < 256; ++code) {
      if (code == 27) continue;
      SCOPED_TRACE((extended ? "extended key, scan code " : "character ") + std::to_string(code));
      const auto key = static_cast<uint8_t>(code);
      hl->press(extended ? key_extended(key) : key_char(key));
      hl->press(key_char(27));
      hl->time_limit_ns = headless::now_ns() + int64_t{60} * 1'000'000'000;
      EXPECT_NO_THROW(animate()) << "the loop did not end on Esc";
      EXPECT_TRUE(keyboard().empty()) << "the loop ended before it took Esc";
      keyboard().clear();
      cx = static_cast<int16_t>(MaxX / 2);  // C moves the centre
      cy = static_cast<int16_t>(MaxY / 2);
    }
  }
}

}  // namespace
}  // namespace qv::test
