// Automatic mode: the palette rotation, the counter comparisons in 16-bit words, the re-choice
// of drawing, and the order of its random numbers within a frame.

#include "effects/automode.h"

#include <array>
#include <cstdlib>
#include <functional>
#include <map>
#include <utility>
#include <vector>

#include "common/flashing.h"
#include "effects/effects.h"
#include "shell/shell.h"
#include "support/fixture.h"

namespace qv::test {
namespace {

// The generator replayed on the side, so that a test can know the numbers a seed will give
// without drawing them from the platform.
std::array<int, 12> numbers_of(unsigned seed) {
  std::array<int, 12> v{};
  Generator g(seed);
  for (int& n : v) n = g.next();
  return v;
}

// The first seed whose numbers satisfy the condition.
unsigned seed_where(const std::function<bool(const std::array<int, 12>&)>& wanted) {
  for (unsigned seed = 1;; ++seed) {
    if (wanted(numbers_of(seed))) return seed;
  }
}

// How many numbers the platform generator has given since srand(seed), found by looking its
// next numbers up in the sequence of that seed.
int draws_since(unsigned seed) {
  std::array<int, 4> next{};
  for (int& n : next) n = rand();
  srand(seed);
  std::vector<int> seq;
  for (int i = 0; i < 20000; ++i) seq.push_back(rand());
  for (std::size_t k = 0; k + next.size() <= seq.size(); ++k) {
    if (std::equal(next.begin(), next.end(), seq.begin() + static_cast<long>(k))) {
      return static_cast<int>(k);
    }
  }
  return -1;
}

// No number of the first three is a hit for any of automatic mode's chances (1 in 50 or 150),
// so no re-choice, block copy or diamond happens and each comparison that holds costs one draw.
bool no_hits(const std::array<int, 12>& v) {
  return v[0] % 50 && v[1] % 50 && v[2] % 50;
}

// Counter values that never let the other comparison hold: no 16-bit count exceeds 65535.
constexpr uint16_t kNoRechoice = 65535 - 50;
constexpr uint16_t kNoBlock = 65535 - 400;

class AutomodeTest : public HeadlessTest {
 protected:
  void SetUp() override {
    HeadlessTest::SetUp();
    open_graphics(VGA, VGAHI);
    start_loop(s);
    s.automode = 1;
  }
  EffectState s;
};

TEST_F(AutomodeTest, CountersAreComparedAsWrappingWords) {
  struct Case {
    const char* name;
    uint16_t count;
    uint16_t wmcount;
    uint16_t blkcount;
    int draws;  // 1 for the diamond's chance, one more for each comparison that holds
  };
  const Case cases[] = {
      {"write mode: frame 50 waits", 50, 0, kNoBlock, 1},
      {"write mode: frame 51 may change", 51, 0, kNoBlock, 2},
      {"write mode: after Z set count to 0", 0, 5000, kNoBlock, 1},
      {"write mode: still waiting at wmcount + 50", 5050, 5000, kNoBlock, 1},
      {"write mode: free again past wmcount + 50", 5051, 5000, kNoBlock, 2},
      {"write mode: count wrapped past 65535", 3, 65000, kNoBlock, 1},
      {"write mode: wmcount + 50 wraps to 14", 65501, 65500, kNoBlock, 2},
      {"write mode: wrapped sum 14 is still compared", 14, 65500, kNoBlock, 1},
      {"block: frame 3400 waits", 3400, kNoRechoice, 3000, 1},
      {"block: frame 3401 may copy", 3401, kNoRechoice, 3000, 2},
      {"block: after Z set count to 0", 0, kNoRechoice, 3000, 1},
      {"block: count wrapped past 65535", 100, kNoRechoice, 40000, 1},
      {"block: blkcount + 400 wraps to 64", 65201, kNoRechoice, 65200, 2},
      {"block: just after the wrap, below 64", 64, kNoRechoice, 65200, 1},
      {"both may happen", 60000, 100, 100, 3},
  };
  const unsigned seed = seed_where(no_hits);
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    s.count = k.count;
    s.wmcount = k.wmcount;
    s.blkcount = k.blkcount;
    srand(seed);
    automatic_step(s);
    EXPECT_EQ(draws_since(seed), k.draws) << "random numbers drawn";
    EXPECT_EQ(s.wmcount, k.wmcount) << "no write-mode change with these numbers";
    EXPECT_EQ(s.blkcount, k.blkcount) << "no block copy with these numbers";
  }
}

TEST_F(AutomodeTest, ChancesThatHitDrawTheirBurstsAndNoOthers) {
  // Pixels lit away from a filled centre square show a block copy; on the blank page any pixel
  // shows the diamond.
  auto outside_square = [] {
    int n = 0;
    for (int y = 0; y <= MaxY; ++y) {
      for (int x = 0; x <= MaxX; ++x)
        n += (std::abs(x - cx) > 30 || std::abs(y - cy) > 30) && px(x, y);
    }
    return n;
  };
  // The diamond's chance comes after the block copy's numbers: its draw, the half side, the
  // number of copies and two numbers for each copy.
  auto diamond_draw_after_block = [](const std::array<int, 12>& v) {
    return 3 + 2 * (v[2] % 3 + 1);
  };
  struct Case {
    const char* name;
    uint16_t count;
    std::function<bool(const std::array<int, 12>&)> numbers;
    bool block, diamond;
  };
  const Case cases[] = {
      {"nothing hits", 10, [](const auto& v) { return v[0] % 50 != 0; }, false, false},
      {"diamond", 10, [](const auto& v) { return v[0] % 50 == 0; }, false, true},
      {"block copy", 3401,
       [&](const auto& v) { return v[0] % 150 == 0 && v[diamond_draw_after_block(v)] % 50 != 0; },
       true, false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    cleardevice();
    setfillstyle(SOLID_FILL, 9);
    bar(cx - 30, cy - 30, cx + 30, cy + 30);
    const int lit_before = lit_pixels(0);
    s.count = k.count;
    s.wmcount = kNoRechoice;
    s.blkcount = 3000;
    srand(seed_where(k.numbers));
    automatic_step(s);
    EXPECT_EQ(s.blkcount, k.block ? 3401 : 3000);
    EXPECT_EQ(outside_square() > 0, k.block || k.diamond) << "pixels lit outside the square";
    if (k.diamond) {
      EXPECT_NE(lit_pixels(0), lit_before) << "the diamond drew";
    }
    if (!k.block && !k.diamond) {
      EXPECT_EQ(lit_pixels(0), lit_before) << "nothing drawn";
    }
  }
}

TEST_F(AutomodeTest, FromTheStartNoBlockCopyBeforeFrame3401NorWriteModeChangeBeforeFrame51) {
  for (int frame = 1; frame <= 3400; ++frame) {
    frame_step(s);
    if (frame <= 50) {
      ASSERT_EQ(s.wmcount, 0) << "write-mode change at frame " << frame;
      ASSERT_EQ(s.writemode, 0) << "frame " << frame;
    }
    ASSERT_EQ(s.blkcount, 3000) << "block copy at frame " << frame;
  }
  EXPECT_NE(s.wmcount, 0) << "some write-mode change in 3400 frames";
}

TEST_F(AutomodeTest, ReChoiceTogglesWriteModeAndPicksOnlyLinesCirclesOrArcs) {
  std::map<int, int> chosen;
  int tried = 0;
  for (unsigned seed = 1; tried < 3000; ++seed) {
    if (numbers_of(seed)[0] % 50 != 0) continue;  // the re-choice's own chance must hit
    ++tried;
    const int16_t before = static_cast<int16_t>(tried % 2);  // as kept after ?, or not
    s.writemode = before;
    s.dmode = static_cast<int16_t>(tried % 5 + 1);  // filled modes too, as keys 4 and 5 leave
    s.count = 1000;
    s.wmcount = 0;
    s.blkcount = kNoBlock;
    srand(seed);
    automatic_step(s);
    ASSERT_EQ(s.wmcount, 1000);
    ASSERT_EQ(s.writemode, 1 - before) << "seed " << seed;
    ASSERT_EQ(headless::write_mode(), s.writemode) << "seed " << seed;
    ASSERT_GE(s.dcolor, 5) << "seed " << seed;
    ASSERT_LE(s.dcolor, 19) << "seed " << seed;
    ++chosen[s.dmode];
  }
  for (const auto& [mode, times] : chosen) {
    EXPECT_TRUE(mode >= 1 && mode <= 3) << "draw mode " << mode << " chosen " << times << " times";
  }
  EXPECT_GT(chosen[1], 2700) << "lines most of the time";
  EXPECT_GT(chosen[2], 0) << "circles now and then";
  EXPECT_GT(chosen[3], 0) << "arcs now and then";
}

TEST_F(AutomodeTest, RotatesTheChosenEntriesThroughHardwareColoursBelowMaxColors) {
  struct Case {
    const char* name;
    int16_t flashstart, flashstop;  // as F sets them
    uint16_t count;
  };
  const Case cases[] = {
      {"all entries", 0, 15, 7},
      {"entries 1..15", 1, 15, 7},
      {"background only", 0, 0, 7},
      {"count above 32767 is unsigned", 0, 15, 40000},
      {"count + i wraps past 65535", 0, 15, 65530},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    const palettetype start = s.defaultpal;
    setallpalette(&start);
    s.flashstart = k.flashstart;
    s.flashstop = k.flashstop;
    s.count = k.count;
    automatic_step(s);
    for (int i = 0; i < 16; ++i) {
      const int want = i >= k.flashstart && i <= k.flashstop
                           ? static_cast<uint16_t>(k.count + i) % 15
                           : start.colors[i];
      EXPECT_EQ(headless::palette_entry(i), want) << "entry " << i;
    }
  }
}

TEST_F(AutomodeTest, EveryFrameTurnsThePaletteWithEntries0And15Alike) {
  for (int frame = 0; frame < 300; ++frame) {
    frame_step(s);
    for (int i = 0; i < 16; ++i) ASSERT_LE(headless::palette_entry(i), 14) << "entry " << i;
    ASSERT_EQ(headless::palette_entry(0), headless::palette_entry(15)) << "frame " << frame;
    ASSERT_EQ(headless::palette_entry(0), s.count % 15) << "frame " << frame;
  }
}

// With flashing reduced the palette turns by its own count, one step at a time in the same
// order, a third of a second or more apart, whatever the frame count does.
TEST_F(AutomodeTest, WithFlashingReducedThePaletteTurnsAStepAtATime) {
  reduce_flashing = true;
  s.dmode = 0;  // the rotation alone, a step of automatic mode every millisecond
  std::vector<std::pair<int64_t, uint8_t>> steps;  // when entry 1 changed, and to what
  const int64_t t0 = headless::now_ns();
  uint8_t entry = 255;
  while (headless::now_ns() - t0 < 2 * kSecond) {
    automatic_step(s);
    delay(1);
    if (headless::palette_entry(1) != entry) {
      entry = headless::palette_entry(1);
      steps.emplace_back((headless::now_ns() - t0) / 1'000'000, entry);
    }
  }
  // At 0, 339, 678, 1017, 1356 and 1695 ms.
  ASSERT_EQ(steps.size(), 6u);
  for (std::size_t i = 0; i < steps.size(); ++i) {
    SCOPED_TRACE("step " + std::to_string(i));
    EXPECT_EQ(steps[i].second, (i + 1) % 15) << "entry 1 takes turn + 1";
    if (i > 0) {
      EXPECT_GE(steps[i].first - steps[i - 1].first, 339);
    }
  }
  for (int i = 0; i < 16; ++i) {
    EXPECT_EQ(headless::palette_entry(i), (5 + i) % 15) << "every entry turned alike: " << i;
  }
}

TEST_F(AutomodeTest, WithNothingDrawnOnlyThePaletteTurnsAndNoNumberIsDrawn) {
  s.dmode = 0;
  s.count = 9000;  // both comparisons hold
  const uint16_t wm = s.wmcount, blk = s.blkcount;
  const int16_t dcolor = s.dcolor, writemode = s.writemode;
  const unsigned seed = 4321;
  srand(seed);
  frame_step(s);
  EXPECT_EQ(draws_since(seed), 0);
  EXPECT_EQ(headless::palette_entry(1), (9001 + 1) % 15) << "the palette still turns";
  EXPECT_EQ(s.dmode, 0);
  EXPECT_EQ(s.wmcount, wm);
  EXPECT_EQ(s.blkcount, blk);
  EXPECT_EQ(s.dcolor, dcolor);
  EXPECT_EQ(s.writemode, writemode);
  EXPECT_EQ(lit_pixels(0), 0) << "nothing drawn";
}

TEST_F(AutomodeTest, ItsNumbersComeBeforeTheWalksAndItsDrawModeHoldsForTheSameFrame) {
  // Re-choice hits, the draw mode comes out as arcs, no block copy and no diamond: automatic
  // mode takes numbers 0..4, and the walk's step, colour chance and arc angles follow.
  const unsigned seed = seed_where([](const auto& v) {
    return v[0] % 50 == 0 && v[2] % 25 == 0 && v[3] % 3 == 2 && v[4] % 50 != 0;
  });
  const auto v = numbers_of(seed);
  s.randmode = 0;  // the step bound is then dx, dy alone
  s.count = 999;
  s.wmcount = 0;
  s.blkcount = kNoBlock;
  srand(seed);
  frame_step(s);
  EXPECT_EQ(s.dcolor, v[1] % 15 + 5);
  EXPECT_EQ(s.dmode, 3);
  EXPECT_EQ(s.x, v[5] % 44 - 22) << "the walk's x is the first number after automatic mode's";
  EXPECT_EQ(s.y, v[6] % 28 - 14);
  EXPECT_EQ(draws_since(seed), 10) << "5 of automatic mode, x, y, colour chance, two angles";
}

TEST_F(AutomodeTest, KeyAStopsTheRotationWhereItIsAndKeyBPutsTheStartingPaletteBack) {
  s.automode = 0;
  hl->type("a");
  frame_step(s);
  ASSERT_EQ(s.automode, 1);
  for (int frame = 0; frame < 36; ++frame) frame_step(s);
  hl->type("a");
  frame_step(s);  // the frame still turns the palette before it takes the key
  ASSERT_EQ(s.automode, 0);
  const uint16_t last_turn = s.count;
  palettetype last;
  getpalette(&last);
  for (int frame = 0; frame < 100; ++frame) frame_step(s);
  for (int i = 0; i < 16; ++i)
    EXPECT_EQ(headless::palette_entry(i), last.colors[i]) << "entry " << i;
  EXPECT_EQ(headless::palette_entry(0), last_turn % 15) << "as the last automatic frame left it";

  hl->type("b");
  frame_step(s);
  for (int i = 0; i < 16; ++i) {
    EXPECT_EQ(headless::palette_entry(i), s.defaultpal.colors[i]) << "entry " << i;
  }
}

TEST_F(AutomodeTest, KeyFLimitsTheRotationToTheBackground) {
  hl->type("ff");  // entries 1..15, then entry 0 alone
  frame_step(s);
  frame_step(s);
  ASSERT_EQ(s.flashstart, 0);
  ASSERT_EQ(s.flashstop, 0);
  palettetype before;
  getpalette(&before);
  for (int frame = 0; frame < 20; ++frame) {
    frame_step(s);
    ASSERT_EQ(headless::palette_entry(0), s.count % 15) << "frame " << frame;
    for (int i = 1; i < 16; ++i) ASSERT_EQ(headless::palette_entry(i), before.colors[i]) << i;
  }
}

TEST_F(AutomodeTest, AfterKeyZWriteModeChangesAndBlockCopiesWaitForTheCounterAgain) {
  s.count = 8000;
  s.wmcount = 1000;
  s.blkcount = 1200;
  hl->type("z");
  frame_step(s);
  ASSERT_EQ(s.count, 0);
  while (s.count < 1600) {
    frame_step(s);
    if (s.count <= 1050) {
      ASSERT_EQ(s.wmcount, 1000) << "write mode changed at frame " << s.count;
    }
    ASSERT_EQ(s.blkcount, 1200) << "block copy at frame " << s.count;
  }
  EXPECT_NE(s.wmcount, 1000) << "write-mode changes come again past frame 1050";
}

TEST_F(AutomodeTest, KeyHReplaysTheWalksStepsWithAutomaticModeOn) {
  // No re-choice or block copy can happen, so every frame draws the same numbers in both runs.
  s.randmode = 0;
  s.wmcount = kNoRechoice;
  s.blkcount = kNoBlock;
  auto steps = [&] {
    std::vector<std::pair<int, int>> xy;
    for (int frame = 0; frame < 400; ++frame) {
      frame_step(s);
      xy.emplace_back(s.x, s.y);
    }
    return xy;
  };
  hl->type("g");
  frame_step(s);
  const auto first = steps();
  hl->type("h");
  frame_step(s);
  ASSERT_EQ(s.blackmode, 1);
  EXPECT_EQ(steps(), first);
}

}  // namespace
}  // namespace qv::test
