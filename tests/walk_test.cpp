// The mirrored walk: the frame step's draws, bounds and symmetry.

#include <string>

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
    // A new backend for each case starts its picture on a blank page, so pixels of the previous
    // draw mode cannot enter the comparison.
    hl = &headless::install();
    open_graphics(VGA, VGAHI);
    EffectState s;
    start_loop(s);
    s.dmode = k.dmode;
    setwritemode(k.writemode);
    for (int i = 0; i < 3000; ++i) frame_step(s);
    std::string where;
    EXPECT_TRUE(mirror_symmetric(0, cx, cy, &where)) << "first asymmetric pixel " << where;
    // A blank page is symmetric too, so this count shows that the walk drew something to compare.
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
  // rand() must still give the first value for seed 4321: had one of the 100 frames drawn a
  // number, the sequence would stand further on.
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
  // Makes the colour change certain: the walk's colour steps from 4 to 5, and the new value must
  // reach the fill while the outline colour becomes 0.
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
  // The (-,-) image lies at (319 - qx, 174 - qy), so the rows put it at (319, 174), (0, 0) and
  // (638, 348). Its distance from the corner is about 363, 0 and 727; the bounds 51 and 103 are
  // about a seventh of that, and 2 is the least.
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
    // draw_step moves the point, so it goes back to the centre before each draw.
    s.qx = 0;
    s.qy = 0;
    draw_step(s);
    lo = std::min<int>(lo, s.x);
    hi = std::max<int>(hi, s.x);
    ASSERT_GE(s.y, -14);
    ASSERT_LT(s.y, 14);
  }
  // Exact equality needs both ends to turn up in the 20000 draws: x runs from -22 to just below
  // 22.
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
  // The step is random, so up to 50 tries wait for one with x of at least 1; the check after the
  // loop fails if none came.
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
  // Queued before animate() starts, since the loop runs until it reads Esc.
  hl->press(key_char(27));
  animate();
  EXPECT_TRUE(keyboard().empty());
}

TEST_F(FrameTest, AutomaticPageSwitchFlipsEveryThirdFrame) {
  s.dmode = 0;
  s.flipmode = 1;
  // The page changes at frames 3, 6 and 9, and drawing and display move together.
  const int expected[] = {0, 0, 1, 1, 1, 0, 0, 0, 1};
  for (int want : expected) {
    frame_step(s);
    EXPECT_EQ(headless::visual_page(), want);
    EXPECT_EQ(headless::active_page(), want);
  }
}

}  // namespace
}  // namespace qv::test
