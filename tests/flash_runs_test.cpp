// The program's runs through the flash check, on the headless backend: with flashing reduced
// no second of any effect, held or pressed again and again, in any display mode and from many
// seeds, holds more than 3 general or red flashes; without it, the effects the warning names
// do flash more often than that.

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "tools/flash-check/run_check.h"

namespace qv::flash {
namespace {

// A picture filling the height of a 1920 x 1080 screen (the window in full screen): shown larger
// than the whole of a 1024 x 768 screen, checked more strictly.
constexpr int kShownWidth = 1440, kShownHeight = 1080;

// A key held down from `from` for `seconds`: typed 30 times a second, as a keyboard repeats it,
// and lost when the queue is full.
std::vector<TimedKeys> held(const std::string& key, double from, double seconds) {
  std::vector<TimedKeys> keys;
  for (int i = 0; i < static_cast<int>(seconds * 30); ++i) {
    keys.push_back({from + i / 30.0, key, true});
  }
  return keys;
}

// Keys pressed one after another, one every `every` seconds, round and round.
std::vector<TimedKeys> in_turn(const std::string& keys, double from, double seconds, double every) {
  std::vector<TimedKeys> out;
  for (int i = 0; i * every < seconds; ++i) {
    out.push_back({from + i * every, std::string(1, keys[i % keys.size()]), false});
  }
  return out;
}

struct Effect {
  const char* name;
  std::vector<TimedKeys> keys;  // after two seconds of the walk's lines
  double seconds = 10;
};

void PrintTo(const Effect& e, std::ostream* os) {
  *os << e.name;
}

Report run(const Effect& e, int mode, uint32_t seed, bool reduced) {
  RunSettings s;
  s.mode = mode;
  s.seed = seed;
  s.keys = " 1";  // the help closed, the picture frozen for a moment, then lines
  s.later = e.keys;
  s.seconds = e.seconds;
  s.reduce_flashing = reduced;
  s.shown_width = kShownWidth;
  s.shown_height = kShownHeight;
  return check_run(s);
}

class ReducedFlashing : public ::testing::TestWithParam<Effect> {};

TEST_P(ReducedFlashing, NoSecondHoldsMoreThanThreeFlashes) {
  for (int mode = 1; mode <= 3; ++mode) {
    for (uint32_t seed : {1u, 2u, 3u, 4u}) {
      SCOPED_TRACE("mode " + std::to_string(mode) + ", seed " + std::to_string(seed));
      const Report r = run(GetParam(), mode, seed, true);
      EXPECT_FALSE(r.over_limit()) << describe(r);
      EXPECT_GT(r.frames, 500) << "the run lasted as long as asked";
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Effects, ReducedFlashing,
    ::testing::Values(
        Effect{"Q_held", held("Q", 2, 8)}, Effect{"W_held", held("W", 2, 8)},
        Effect{"V_held", held("V", 2, 8)}, Effect{"A_held", held("A", 2, 8)},
        Effect{"Q_again_and_again", in_turn("Q", 2, 8, 0.3)},
        Effect{"W_on_the_background_alone", in_turn("FFW", 2, 0.3, 0.1)},
        Effect{"V_again_and_again", in_turn("V", 2, 8, 0.45)},
        Effect{"Q_W_V_and_A_in_turn", in_turn("QWVA", 2, 8, 0.25)},
        Effect{"W_and_the_starting_palette_in_turn", in_turn("WB", 2, 8, 0.15)},
        Effect{"automatic_page_switch", in_turn("D", 2, 1, 1)},
        Effect{"pages_switched_held", held("X", 2, 8)}, Effect{"help_window_held", held("?", 2, 8)},
        Effect{"screen_scrolled_again_and_again", in_turn("S", 2, 8, 1)},
        Effect{"screen_cleared_held", held("Z", 2, 8)}, Effect{"diamonds_held", held("U", 2, 8)},
        Effect{"filled_circles", in_turn("4", 2, 1, 1)},
        Effect{"large_filled_ellipses_in_black", in_turn("5R++++++++++GH", 2, 1.4, 0.1)},
        Effect{"automatic_mode_with_filled_circles", in_turn("A4", 2, 2, 1)}),
    [](const ::testing::TestParamInfo<Effect>& info) { return std::string(info.param.name); });

// Automatic mode left to itself for three minutes.
class ReducedFlashingLong : public ::testing::TestWithParam<int> {};

TEST_P(ReducedFlashingLong, AutomaticModeForMinutes) {
  for (uint32_t seed : {5u, 6u}) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    const Report r = run({"automatic mode", in_turn("A", 2, 1, 1), 180}, GetParam(), seed, true);
    EXPECT_FALSE(r.over_limit()) << describe(r);
  }
}

INSTANTIATE_TEST_SUITE_P(Modes, ReducedFlashingLong, ::testing::Values(1, 2, 3),
                         [](const ::testing::TestParamInfo<int>& info) {
                           return "mode_" + std::to_string(info.param);
                         });

// The screensaver's run, its draw mode changing through the figures every 15 seconds, with and
// without automatic mode.
Report saver_run(int mode, bool automatic, bool reduced) {
  RunSettings s;
  s.mode = mode;
  s.seed = 3;
  s.seconds = 90;
  s.saver = true;
  s.saver_automatic = automatic;
  s.reduce_flashing = reduced;
  s.shown_width = kShownWidth;
  s.shown_height = kShownHeight;
  return check_run(s);
}

class ReducedFlashingSaver : public ::testing::TestWithParam<bool> {};

TEST_P(ReducedFlashingSaver, NoSecondHoldsMoreThanThreeFlashes) {
  for (int mode = 1; mode <= 3; ++mode) {
    SCOPED_TRACE("mode " + std::to_string(mode));
    const Report r = saver_run(mode, GetParam(), true);
    EXPECT_FALSE(r.over_limit()) << describe(r);
  }
}

INSTANTIATE_TEST_SUITE_P(Screensaver, ReducedFlashingSaver, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return std::string(info.param ? "automatic" : "drawing");
                         });

// Without the setting even the screensaver's plain drawing passes the limit, in its filled
// figures, as its warning says.
TEST(FlashingNotReducedSaver, ItsFilledFiguresFlashPastTheLimit) {
  const Report r = saver_run(3, false, false);
  EXPECT_TRUE(r.over_limit()) << describe(r);
}

// Without the setting the warning tells the truth: each of these flashes more than three times
// in some second, in every display mode, and the same run with flashing reduced does not.
class FlashingNotReduced : public ::testing::TestWithParam<const char*> {};

TEST_P(FlashingNotReduced, TheEffectsTheWarningNamesFlashPastTheLimit) {
  const Effect pressed{GetParam(), in_turn(GetParam(), 2, 1, 1), 5};
  for (int mode = 1; mode <= 3; ++mode) {
    SCOPED_TRACE("mode " + std::to_string(mode));
    const Report r = run(pressed, mode, 1, false);
    EXPECT_TRUE(r.over_limit()) << describe(r);
    EXPECT_FALSE(run(pressed, mode, 1, true).over_limit());
  }
}

INSTANTIATE_TEST_SUITE_P(Keys, FlashingNotReduced, ::testing::Values("Q", "W", "V", "A"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                           return std::string(info.param);
                         });

}  // namespace
}  // namespace qv::flash
