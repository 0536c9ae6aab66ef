// The screensaver's run: the mode it opens, its silence, its end on a quit request, the clear
// and the change of draw mode on time() seconds, automatic mode off unless asked, and the keys
// typed at start that it leaves out.

#include "shell/saver.h"

#include <string>
#include <vector>

#include "platform/core/emulated_time.h"
#include "platform/core/given_keys.h"
#include "shell/shell.h"
#include "support/fixture.h"
#include "support/whole_run.h"

namespace qv::test {
namespace {

class SaverTest : public HeadlessTest {
 protected:
  // Frames until emulated time reaches `until_ns`.
  void run_until(SaverRun& run, const SaverSettings& settings, int64_t until_ns) {
    while (headless::now_ns() < until_ns) saver_frame(run, settings);
  }
};

TEST_F(SaverTest, RunsInItsModeUntilAQuitRequestAndPrintsNothing) {
  struct Case {
    const char* name;
    int16_t driver, mode;
    int height;
  };
  const Case cases[] = {
      {"the default, VGA 640 x 480", VGA, VGAHI, 480},
      {"VGA 640 x 350", VGA, VGAMED, 350},
      {"EGA 640 x 350", EGA, EGAHI, 350},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    hl = &headless::install();
    hl->quit_at_ns = 3 * kSecond;
    saver_settings = SaverSettings{};
    saver_settings.driver = k.driver;
    saver_settings.mode = k.mode;
    const TextRun run = with_text_screen("", [] { saver_main(); });
    EXPECT_EQ(run.exit_status, 0);
    EXPECT_EQ(run.output, "") << "nothing asked, nothing printed";
    EXPECT_EQ(hl->opened_height, k.height);
    EXPECT_FALSE(hl->is_open) << "graphics closed";
    EXPECT_TRUE(hl->tones.empty()) << "no tone";
    EXPECT_GT(hl->frames_presented, 100) << "the walk was shown";
    EXPECT_LE(headless::now_ns(), 3 * kSecond + kSecond / 10) << "ended within a refresh or so";
  }
  saver_settings = SaverSettings{};
}

TEST_F(SaverTest, AGraphicsFailureIsOneLineAndStatusOne) {
  hl->display = false;
  const TextRun run = with_text_screen("", [] { saver_main(); });
  EXPECT_EQ(run.exit_status, 1);
  EXPECT_EQ(run.output.find("quorvane: "), 0U) << run.output;
  EXPECT_EQ(run.output.find('\n'), run.output.size() - 1) << "one line: " << run.output;
}

// The screen is cleared when clear_every seconds have passed, and not otherwise: the lit part of
// the screen is large just before and nearly nothing just after.
TEST_F(SaverTest, ClearsTheScreenEveryIntervalAndNeverWithZero) {
  struct Case {
    const char* name;
    long clear_every;
    int clears;  // in the first 7 seconds
  };
  const Case cases[] = {{"every 2 s", 2, 3}, {"every 3 s", 3, 2}, {"never", 0, 0}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    hl = &headless::install();
    open_graphics();
    SaverSettings settings;
    settings.clear_every = k.clear_every;
    settings.draw_mode = 1;
    SaverRun run;
    saver_start(run, settings);
    int clears = 0;
    int before = 0;  // lit pixels in the last twentieth of a second before a whole second
    while (headless::now_ns() < 7 * kSecond) {
      const long cleared = run.cleared;
      saver_frame(run, settings);
      if (run.cleared != cleared) {
        ++clears;
        EXPECT_GT(before, 5000) << "a picture before the clear at " << headless::now_ns();
        EXPECT_LT(lit_pixels(), 200) << "nothing but this frame's lines after it";
      } else if (headless::now_ns() % kSecond > kSecond - kSecond / 20) {
        before = lit_pixels();
      }
    }
    EXPECT_EQ(clears, k.clears);
  }
}

// Where no draw mode is chosen it changes every kDrawModeChangeSeconds to another one, any of
// the five in time; a chosen one holds.
TEST_F(SaverTest, TheDrawModeChangesNowAndThenUnlessOneIsChosen) {
  open_graphics();
  SaverSettings settings;
  settings.clear_every = 0;
  SaverRun run;
  saver_start(run, settings);
  EXPECT_EQ(run.s.dmode, 1) << "lines first, as the walk starts";
  std::vector<int64_t> changes;
  bool seen[6] = {};
  while (headless::now_ns() < 151 * kSecond) {
    const int16_t before = run.s.dmode;
    saver_frame(run, settings);
    if (run.s.dmode != before) {
      changes.push_back(headless::now_ns() / kSecond);
      ASSERT_GE(run.s.dmode, 1);
      ASSERT_LE(run.s.dmode, 5);
      seen[run.s.dmode] = true;
    }
  }
  ASSERT_EQ(changes.size(), 10U) << "one change every 15 seconds";
  for (std::size_t i = 0; i < changes.size(); ++i) {
    EXPECT_EQ(changes[i], static_cast<int64_t>(15 * (i + 1))) << "change " << i;
  }
  for (int m = 1; m <= 5; ++m) EXPECT_TRUE(seen[m]) << "draw mode " << m << " never came";

  hl = &headless::install();
  open_graphics();
  settings.draw_mode = 3;
  saver_start(run, settings);
  run_until(run, settings, 61 * kSecond);
  EXPECT_EQ(run.s.dmode, 3) << "the chosen draw mode holds";
}

// Automatic mode rotates the palette, which flashes: it stays off unless asked for.
TEST_F(SaverTest, AutomaticModeAndItsPaletteFlashingOnlyWhenAsked) {
  for (const bool automatic : {false, true}) {
    SCOPED_TRACE(automatic ? "asked" : "not asked");
    hl = &headless::install();
    open_graphics();
    palettetype start{};
    getpalette(&start);
    SaverSettings settings;
    settings.automatic = automatic;
    SaverRun run;
    saver_start(run, settings);
    run_until(run, settings, kSecond);
    EXPECT_EQ(run.s.automode, automatic ? 1 : 0);
    int moved = 0;
    for (int i = 0; i < 16; ++i) moved += headless::palette_entry(i) != start.colors[i];
    if (automatic) {
      EXPECT_GT(moved, 0) << "the palette rotates";
    } else {
      EXPECT_EQ(moved, 0) << "the palette holds";
    }
  }
}

// Keys typed at start are commands, one a frame; the help window would wait for a key that
// never comes and Esc would end the screensaver, so both are left out.
TEST_F(SaverTest, KeysTypedAtStartAreCommandsButTheHelpAndEscAreLeftOut) {
  open_graphics();
  SaverSettings settings;
  settings.clear_every = 0;
  settings.draw_mode = 1;
  SaverRun run;
  saver_start(run, settings);
  hl->type("?");
  hl->press(key_char(27));
  hl->type("2");
  run_until(run, settings, kSecond);
  EXPECT_EQ(run.s.dmode, 2) << "2 chose circles after ? and Esc were passed over";
  EXPECT_GT(lit_pixels(), 5000) << "the walk goes on: no help window holds it";
}

// The same in the whole run, with the left-out key the last one typed, where taking it would
// show: the help window would stand over a still picture until the end, Esc would end the run
// at once. Either way the walk must go on drawing until the quit request at 3 s.
TEST_F(SaverTest, TheLastKeyTypedLeftOutTheWalkGoesOnToTheEnd) {
  struct Case {
    const char* name;
    std::string keys;
  };
  const Case cases[] = {
      {"the help window", "2?"},
      {"Esc", "2\x1b"},
      {"Esc after the help window", "?\x1b"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    hl = &headless::install();
    hl->quit_at_ns = 3 * kSecond;
    hl->type(k.keys);
    int late_presents = 0;  // presents in the last second before the quit request
    hl->on_present = [&](const Frame&) { late_presents += headless::now_ns() >= 2 * kSecond; };
    saver_settings = SaverSettings{};
    const TextRun run = with_text_screen("", [] { saver_main(); });
    EXPECT_EQ(run.exit_status, 0);
    EXPECT_GE(headless::now_ns(), 3 * kSecond) << "the run ended before the quit request";
    EXPECT_GT(late_presents, 30) << "the walk stood still";
  }
  saver_settings = SaverSettings{};
}

// Keys given for moments reach the screensaver as the window's do, with the same two left out.
TEST_F(SaverTest, KeysGivenForMomentsAreCommandsTooButTheHelpAndEsc) {
  given_keys::give("?", timed({"0.5:\x1b", "1:4"}));
  open_graphics();
  SaverSettings settings;
  settings.clear_every = 0;
  settings.draw_mode = 1;
  SaverRun run;
  saver_start(run, settings);
  run_until(run, settings, kSecond - emu::kRefresh);
  EXPECT_EQ(run.s.dmode, 1) << "not before its moment";
  run_until(run, settings, kSecond + 2 * emu::kRefresh);
  EXPECT_EQ(run.s.dmode, 4) << "4 chose filled circles at 1 s";
}

}  // namespace
}  // namespace qv::test
