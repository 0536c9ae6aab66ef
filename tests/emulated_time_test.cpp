// Emulated time: what each drawing call costs. Emulated time is deterministic on the headless
// backend, so the figures below are exact properties of the program, not timings of this
// machine.

#include "platform/core/emulated_time.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include "effects/bursts.h"
#include "effects/commands.h"
#include "effects/effects.h"
#include "shell/shell.h"
#include "support/fixture.h"

namespace qv::test {
namespace {

constexpr int64_t kMs = 1'000'000;

double seconds_since(int64_t start_ns) {
  return static_cast<double>(headless::now_ns() - start_ns) / static_cast<double>(kSecond);
}

class EmulatedTimeTest : public HeadlessTest {};

// The designed speeds, on both 640 x 350 screens, within 5 %.
TEST_F(EmulatedTimeTest, DrawingTakesItsEmulatedTime) {
  struct Case {
    const char* name;
    int16_t driver, mode;
  };
  const Case cases[] = {{"EGA", EGA, EGAHI}, {"VGA 640 x 350", VGA, VGAMED}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    hl = &headless::install();
    open_graphics(k.driver, k.mode);

    // The walk from several clock seeds: its speed depends on where the point wanders.
    constexpr int kFrames = 20'000;
    int64_t walk_ns = 0;
    int frames = 0;
    for (long seed = 1; seed < 5 * 70'001; seed += 70'001) {
      hl->clock_base = seed;
      EffectState s;
      start_loop(s);
      const int64_t start = headless::now_ns();
      for (int i = 0; i < kFrames; ++i) frame_step(s);
      walk_ns += headless::now_ns() - start;
      frames += kFrames;
    }
    EXPECT_NEAR(frames / (static_cast<double>(walk_ns) / kSecond), 1500, 75)
        << "default walk of lines, frames/s";
    int64_t t0 = 0;
    EffectState walk;
    start_loop(walk);

    cleardevice();
    t0 = headless::now_ns();
    run_command(walk, 'J');
    EXPECT_NEAR(seconds_since(t0), 1.5, 0.075) << "diamond wipe of the whole screen, s";

    t0 = headless::now_ns();
    run_command(walk, 'S');
    EXPECT_NEAR(seconds_since(t0), 1.0, 0.05) << "whole screen scroll, s";

    // The erase replays a scatter of pixelnum points: the scatter's own draws and pixels.
    pixelnum = 5'000;
    t0 = headless::now_ns();
    run_command(walk, 'Y');
    EXPECT_NEAR(seconds_since(t0), 0.4, 0.02) << "scatter of 5,000 points, s";
    pixelnum = 0;

    // Q runs passes until a key comes, here at the next refresh. With the colour count raised
    // to 64, palette entry 0 ends as the last pass's flow value, which counts the passes.
    const int16_t colours = MaxColors;
    MaxColors = 64;
    hl->press_at(headless::now_ns() + 1, key_char('k'));
    t0 = headless::now_ns();
    run_command(walk, 'Q');
    const int passes = headless::palette_entry(0) + 1;
    MaxColors = colours;
    getch();
    ASSERT_GT(passes, 1);
    EXPECT_NEAR(seconds_since(t0) * 1000.0 / passes, 1.0, 0.05) << "one flowing vibrate pass, ms";
  }
}

// A line is charged for its whole length once any of it can show: every point is stepped and
// tested against the viewport; hidden points count up to a screen's length (640 here). A line
// that never shows costs only the call.
TEST_F(EmulatedTimeTest, LineCostsItsWholeLengthOnceAnyOfItCanShow) {
  open_graphics(VGA, VGAHI);
  struct Case {
    const char* name;
    int x0, y0, x1, y1;
    int64_t want_points;
  };
  const Case cases[] = {{"on the screen", 0, 0, 99, 10, 100},
                        {"half off the screen", -500, 5, 99, 5, 600},
                        {"mostly off the screen", -900, 5, 99, 5, 100 + 640},
                        {"from far off the screen", -30000, 5, 99, 5, 100 + 640},
                        {"wholly off the screen", -900, 5, -1, 5, 0},
                        {"past the corner, never showing", -10, 5, 5, -10, 0},
                        {"one point", 3, 3, 3, 3, 1}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    const int64_t t0 = headless::now_ns();
    line(k.x0, k.y0, k.x1, k.y1);
    EXPECT_EQ(headless::now_ns() - t0, emu::kCallFigure + k.want_points * emu::kPixelStroke);
  }

  // So does an outline: a circle cut by the screen's corner costs what the whole one does.
  int64_t t0 = headless::now_ns();
  circle(320, 240, 30);
  const int64_t whole = headless::now_ns() - t0;
  t0 = headless::now_ns();
  circle(0, 0, 30);
  EXPECT_EQ(headless::now_ns() - t0, whole);
  EXPECT_GT(whole, emu::kCallFigure + 100 * emu::kPixelStroke);
  t0 = headless::now_ns();
  circle(-100, -100, 30);
  EXPECT_EQ(headless::now_ns() - t0, emu::kCallFigure) << "wholly off the screen";
}

}  // namespace
}  // namespace qv::test
