// The key commands that run until a key is waiting: the palette vibrates, the page flicker and
// the others, how a waiting key or Esc ends them, and their pauses.

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "common/flashing.h"
#include "effects/bursts.h"
#include "effects/commands.h"
#include "effects/effects.h"
#include "platform/core/emulated_time.h"
#include "shell/shell.h"
#include "support/commands_fixture.h"

namespace qv::test {
namespace {

TEST_F(CommandsTest, AWaitingKeyEndsTheLoopingCommandsBeforeTheirFirstPass) {
  for (char k : {' ', 'Q', 'W', 'V'}) {
    SCOPED_TRACE(std::string("command ") + k);
    start_loop(s);
    const auto pal = palette();
    const int visual = headless::visual_page();
    hl->type(std::string{k} + "4");
    frame_step(s);
    EXPECT_EQ(s.choice, k);
    EXPECT_EQ(palette(), pal) << "no palette pass";
    EXPECT_EQ(headless::visual_page(), visual) << "no page flip";
    EXPECT_EQ(s.tpage, 0);
    ASSERT_TRUE(kbhit()) << "the key that ended it is not taken";
    frame_step(s);
    EXPECT_EQ(s.choice, '4');
    EXPECT_EQ(s.dmode, 4) << "the waiting key is the next frame's command";
  }
}

TEST_F(CommandsTest, LoopingCommandsRunUntilAKeyArrives) {
  struct Case {
    char key;
    bool palette_moves;
    bool page_flickers;
  };
  const Case cases[] = {
      {' ', false, false}, {'Q', true, false}, {'W', true, false}, {'V', false, true}};
  for (const Case& k : cases) {
    SCOPED_TRACE(std::string("command ") + k.key);
    hl = &headless::install();
    open_graphics(VGA, VGAMED);
    start_loop(s);
    const auto pal = palette();
    const int64_t t0 = headless::now_ns();
    const int presents0 = hl->frames_presented;
    hl->type_at(t0 + 500 * kMs, "x");
    run_command(s, k.key);
    const int64_t took = headless::now_ns() - t0;
    EXPECT_GE(took, 500 * kMs) << "ran until the key came";
    EXPECT_LT(took, 700 * kMs) << "and no longer";
    ASSERT_TRUE(kbhit()) << "the key is left for the next frame";
    EXPECT_EQ(getch(), 'x');
    EXPECT_EQ(palette() != pal, k.palette_moves);
    if (k.palette_moves) {
      EXPECT_GT(hl->frames_presented - presents0, 20) << "the window kept showing the vibrate";
    }
    if (k.page_flickers) {
      // 500 ms of flips 50 to 89 ms apart; tpage counts them and is not reduced.
      EXPECT_GE(s.tpage, 5);
      EXPECT_LE(s.tpage, 10);
      EXPECT_EQ(headless::active_page(), 0) << "V changes only the shown page";
      EXPECT_EQ(headless::visual_page(), s.tpage % 2);
    } else {
      EXPECT_EQ(s.tpage, 0);
    }
  }
}

// Each flip waits rand() % 40 + 50 ms, then shows the next page; the page drawn on stays.
TEST_F(CommandsTest, FlickerPausesFromTheGeneratorAndLeavesTheActivePage) {
  for (int active : {0, 1}) {
    SCOPED_TRACE("active page " + std::to_string(active));
    hl = &headless::install();
    open_graphics(VGA, VGAMED);
    start_loop(s);
    setactivepage(active);
    constexpr unsigned kSeed = 8086;
    srand(kSeed);
    const int64_t t0 = headless::now_ns();
    hl->type_at(t0 + 400 * kMs, "x");
    run_command(s, 'V');
    const int64_t took = headless::now_ns() - t0;
    EXPECT_EQ(headless::active_page(), active);
    // The pauses the generator gives, up to the one in which the key came.
    Generator g{kSeed};
    int64_t paused = 0, before_last = 0;
    for (int i = 0; i < s.tpage; ++i) {
      before_last = paused;
      paused += (g.next() % 40 + 50) * kMs;
    }
    EXPECT_GE(took, paused) << s.tpage << " flips";
    EXPECT_LT(took - paused, kMs) << s.tpage << " flips: nothing but the pauses takes time";
    EXPECT_LT(before_last, 400 * kMs + 17 * kMs) << "a flip too many";
    EXPECT_GE(paused, 400 * kMs) << "the key came during the last pause";
  }
}

// G takes its replay seed as rand() % 30000 and seeds the generator with it.
TEST_F(CommandsTest, GSeedsTheGeneratorWithAReplaySeedBelow30000) {
  // Generator states whose next number is above 30000, and between 3000 and 30000.
  const unsigned states[] = {87, 12};
  for (unsigned state : states) {
    Generator g{state};
    const int drawn = g.next();
    SCOPED_TRACE("draws " + std::to_string(drawn));
    srand(state);
    run_command(s, 'G');
    EXPECT_EQ(s.seed, drawn % 30000);
    Generator replay{static_cast<uint32_t>(drawn % 30000)};
    EXPECT_EQ(rand(), replay.next()) << "not seeded with the replay seed";
  }
}

TEST_F(CommandsTest, EscDuringALoopingCommandEndsItAndThenTheProgram) {
  for (char k : {' ', 'Q', 'W', 'V'}) {
    SCOPED_TRACE(std::string("command ") + k);
    hl = &headless::install();
    open_graphics(VGA, VGAMED);
    hl->type(std::string{k});
    hl->type_at(300 * kMs, "\x1b");
    animate();
    EXPECT_GE(headless::now_ns(), 300 * kMs);
    EXPECT_FALSE(kbhit()) << "Esc was taken by the frame after the command";
  }
}

TEST_F(CommandsTest, VibratesChangeOnlyTheEntriesChosenWithF) {
  struct Case {
    const char* name;
    int presses_of_f;
    int first, last;
  };
  const Case cases[] = {{"entries 1..15", 1, 1, 15}, {"entry 0 only", 2, 0, 0}};
  for (char key : {'Q', 'W'}) {
    for (const Case& k : cases) {
      SCOPED_TRACE(std::string(1, key) + " with " + k.name);
      start_loop(s);
      setallpalette(&s.defaultpal);
      for (int i = 0; i < k.presses_of_f; ++i) run_command(s, 'F');
      s.flowstep = 3;
      const auto pal = palette();
      hl->type_at(headless::now_ns() + 200 * kMs, "x");
      run_command(s, key);
      getch();
      const auto now = palette();
      for (int i = 0; i < 16; ++i) {
        if (i < k.first || i > k.last) {
          EXPECT_EQ(now[i], pal[i]) << "entry " << i << " is left alone";
        } else {
          EXPECT_LT(now[i], MaxColors) << "entry " << i << " takes a vibrate colour";
        }
      }
    }
  }
}

// With a long pause the flowing vibrate makes one pass per pause; a key ending it after the
// first pass shows where y started.
TEST_F(CommandsTest, FlowingVibrateStartsAgainFromZero) {
  s.flashtime = 1000;
  s.flowstep = 3;
  hl->type_at(1500 * kMs, "Q");
  run_command(s, 'Q');  // passes with y = 0 and y = 3, then the key
  for (int i = 0; i < 16; ++i) EXPECT_EQ(headless::palette_entry(i), (3 + i) % 15) << i;

  hl->type_at(headless::now_ns() + 20 * kMs, "x");
  frame_step(s);  // one frame drawn, then Q again
  EXPECT_EQ(s.choice, 'Q');
  for (int i = 0; i < 16; ++i) EXPECT_EQ(headless::palette_entry(i), i % 15) << i;
}

// The vibrates test for a key before each pass only, and each pass ends with its whole pause: a
// key that comes during a pause waits for it. A quit request does not wait: it ends the program
// at the first refresh after it, in the middle of the longest pause.
TEST_F(CommandsTest, AVibratePauseRunsWholeForAKeyButNotForAQuitRequest) {
  for (char key : {'Q', 'W'}) {
    SCOPED_TRACE(std::string("command ") + key);
    hl = &headless::install();
    open_graphics(VGA, VGAMED);
    start_loop(s);
    s.flowstep = 20000;
    s.flashtime = 1000;
    int64_t t0 = headless::now_ns();
    hl->type_at(t0 + 2500 * kMs, "x");
    run_command(s, key);
    // Passes at 0, 1 and 2 s, each a keyboard poll, 16 palette entries and 1000 ms; then the
    // poll that finds the key.
    constexpr int64_t kPass = emu::kCallKbhit + 16 * emu::kCallPalette + 1000 * kMs;
    EXPECT_EQ(headless::now_ns() - t0, 3 * kPass + emu::kCallKbhit);
    EXPECT_TRUE(kbhit()) << "the key is left for the next frame";

    hl = &headless::install();
    open_graphics(VGA, VGAMED);
    start_loop(s);
    s.flashtime = 32760;
    t0 = headless::now_ns();
    hl->quit_at_ns = t0 + 2000 * kMs;
    EXPECT_THROW(run_command(s, key), QuitRequest);
    EXPECT_GE(headless::now_ns(), t0 + 2000 * kMs);
    EXPECT_LT(headless::now_ns(), t0 + 2000 * kMs + emu::kRefresh) << "ended within a refresh";
  }
}

// y + i is a 16-bit sum: past 32767 it turns negative, the remainder too, and a negative
// hardware colour leaves the entry as it was.
TEST_F(CommandsTest, FlowingVibratePastTheWrapOfItsSumLeavesEntriesAlone) {
  s.flashtime = 1000;
  s.flowstep = 32767;
  hl->type_at(1500 * kMs, "x");
  run_command(s, 'Q');  // passes with y = 0 and y = 32767
  for (int i = 0; i < 16; ++i) {
    // The second pass: 32767 % 15 is 7 for entry 0; for entry 9 the sum is -32760, which
    // leaves 0; every other sum leaves a negative remainder.
    const int want = i == 0 ? 7 : i == 9 ? 0 : i % 15;
    EXPECT_EQ(headless::palette_entry(i), want) << "entry " << i;
  }
}

// ---- With flashing reduced ---------------------------------------------------------------------

// The moments, in refreshes, at which the presented palette or shown page changed. A pass over
// the palette that a refresh cuts in two shows in two presents a refresh apart: one change.
void record_changes(headless::Headless& hl, std::vector<int64_t>* into) {
  hl.on_present = [into, last = std::string()](const Frame& f) mutable {
    std::string now(reinterpret_cast<const char*>(f.rgb), sizeof f.rgb);
    now += static_cast<char>(headless::visual_page());
    const int64_t refresh = headless::now_ns() / emu::kRefresh;
    if (!last.empty() && now != last && (into->empty() || refresh - into->back() > 1)) {
      into->push_back(refresh);
    }
    last = now;
  };
}

// The vibrates pass no sooner than the flash gap after the last pass, in the order they always
// do; a key that comes while a pass waits ends them before it.
TEST_F(CommandsTest, WithFlashingReducedTheVibratesPassAtTheFlashGap) {
  for (char key : {'Q', 'W'}) {
    SCOPED_TRACE(std::string("command ") + key);
    hl = &headless::install();
    open_graphics(VGA, VGAMED);
    start_loop(s);
    reduce_flashing = true;
    std::vector<int64_t> changed;
    record_changes(*hl, &changed);
    const int64_t t0 = headless::now_ns();
    hl->type_at(t0 + 2900 * kMs, "x");
    run_command(s, key);
    // Passes at 0, 204, ... 2856 ms; the next would come at 3060.
    EXPECT_LT(headless::now_ns() - t0, 2950 * kMs) << "the key ended the wait for a pass";
    ASSERT_EQ(changed.size(), 14u) << "15 passes: 14 changes after the first";
    for (std::size_t i = 1; i < changed.size(); ++i) {
      EXPECT_GE(changed[i] - changed[i - 1], 12) << "pass " << i << ": 204 ms is 12.2 refreshes";
    }
    if (key == 'Q') {
      for (int i = 0; i < 16; ++i) EXPECT_EQ(headless::palette_entry(i), (14 + i) % 15) << i;
    }
    EXPECT_EQ(getch(), 'x');
  }
}

// The page flicker keeps its uneven pauses from the generator, four times as long (200 to
// 356 ms), and a flip never closer to the last than the flash gap.
TEST_F(CommandsTest, WithFlashingReducedThePageFlickerIsFourTimesSlower) {
  reduce_flashing = true;
  std::vector<int64_t> changed;
  record_changes(*hl, &changed);
  constexpr unsigned kSeed = 8086;
  srand(kSeed);
  const int64_t t0 = headless::now_ns();
  hl->type_at(t0 + 3000 * kMs, "x");
  run_command(s, 'V');
  // The key comes at the first refresh at or after 3 s: a pause that began before it ends in a
  // flip, and none begins after it.
  const double key_at = 181 * emu::kRefresh / 1e6;
  Generator g{kSeed};
  double flipped = 0;
  int flips = 0;
  while (flipped < key_at) {
    const int pause = (g.next() % 40 + 50) * 4;
    flipped += std::max<int64_t>(pause, flips == 0 ? 0 : kFlashGapMs);
    ++flips;
  }
  EXPECT_EQ(s.tpage, flips);
  ASSERT_GE(changed.size(), 9u);
  std::vector<int64_t> gaps;
  for (std::size_t i = 1; i < changed.size(); ++i) gaps.push_back(changed[i] - changed[i - 1]);
  EXPECT_GE(*std::min_element(gaps.begin(), gaps.end()), 12) << "204 ms is 12.2 refreshes";
  EXPECT_LE(*std::max_element(gaps.begin(), gaps.end()), 22) << "356 ms is 21.4 refreshes";
  EXPECT_GT(
      *std::max_element(gaps.begin(), gaps.end()) - *std::min_element(gaps.begin(), gaps.end()), 3)
      << "the pauses stay uneven";
}

// ---- Black drawing and its replay --------------------------------------------------------------

}  // namespace
}  // namespace qv::test
