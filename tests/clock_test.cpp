// Emulated time: what the period machine's drawing took, and the pacer that presents the picture
// at each display refresh. Emulated time is deterministic on the headless backend, so the
// figures below are exact properties of the program, not timings of this machine.

#include "platform/clock.h"

#include <cstdint>

#include "effects/effects.h"
#include "shell/shell.h"
#include "support/fixture.h"

namespace qv::test {
namespace {

constexpr int64_t kMs = 1'000'000;
constexpr int64_t kSecond = 1'000 * kMs;

class ClockTest : public HeadlessTest {};

double seconds_since(int64_t start_ns) {
  return static_cast<double>(headless::now_ns() - start_ns) / static_cast<double>(kSecond);
}

// The diamond wipe's calls: for x from 0 to cx + cy, a colour and the four sides of a diamond
// with half-diagonal x.
void diamond_wipe_calls() {
  for (int x = 0; x <= cx + cy; ++x) {
    setcolor((x / 8) % 15 + 1);
    line(cx, cy - x, cx + x, cy);
    line(cx + x, cy, cx, cy + x);
    line(cx, cy + x, cx - x, cy);
    line(cx - x, cy, cx, cy - x);
  }
}

// The S command's calls: 25 BIOS scrolls of one row, the bottom row going from 25 up to 1.
void scroll_calls() {
  REGS inr{}, outr{};
  inr.h.ah = 6;
  inr.h.al = 1;
  inr.h.ch = 0;
  inr.h.cl = 0;
  inr.h.dl = 79;
  inr.h.bh = 0;
  for (int row = 25; row >= 1; --row) {
    inr.h.dh = static_cast<uint8_t>(row);
    int86(0x10, &inr, &outr);
  }
}

// A scatter's calls: per point three random numbers and four mirrored pixels.
void scatter_calls(int points) {
  for (int i = 0; i < points; ++i) {
    const int x = rand() % (cx - 1) + 1;
    const int y = rand() % (cy - 1) + 1;
    const int color = rand() % 16;
    putpixel(cx + x, cy + y, color);
    putpixel(cx + x, cy - y, color);
    putpixel(cx - x, cy + y, color);
    putpixel(cx - x, cy - y, color);
  }
}

// One pass of the flowing vibrate with no pause: the loop's key test, 16 palette entries, and
// delay(0).
void flow_pass(int16_t y) {
  if (kbhit()) return;
  for (int i = 0; i <= 15; ++i) setpalette(i, (y + i) % MaxColors);
  delay(0);
}

TEST_F(ClockTest, PeriodSpeedsOnTheEgaScreen) {
  open_graphics(EGA, EGAHI);

  EffectState s;
  start_loop(s);
  constexpr int kFrames = 15'000;
  int64_t t0 = headless::now_ns();
  for (int i = 0; i < kFrames; ++i) frame_step(s);
  const double walk_fps = kFrames / seconds_since(t0);

  cleardevice();
  t0 = headless::now_ns();
  diamond_wipe_calls();
  const double wipe = seconds_since(t0);

  t0 = headless::now_ns();
  scroll_calls();
  const double scroll = seconds_since(t0);

  t0 = headless::now_ns();
  scatter_calls(5'000);
  const double scatter = seconds_since(t0);

  t0 = headless::now_ns();
  flow_pass(0);
  const double pass_ms = seconds_since(t0) * 1000.0;

  RecordProperty("walk_fps", std::to_string(walk_fps));
  std::printf("walk %.1f fps, wipe %.3f s, scroll %.3f s, scatter %.3f s, pass %.3f ms\n", walk_fps,
              wipe, scroll, scatter, pass_ms);
  EXPECT_NEAR(walk_fps, 1500, 1500 * 0.05) << "default walk of lines, frames per second";
  EXPECT_NEAR(wipe, 1.5, 1.5 * 0.05) << "diamond wipe of the whole screen, seconds";
  EXPECT_NEAR(scroll, 1.0, 1.0 * 0.05) << "whole screen scroll, seconds";
  EXPECT_NEAR(scatter, 0.4, 0.4 * 0.05) << "scatter of 5,000 points, seconds";
  EXPECT_NEAR(pass_ms, 1.0, 1.0 * 0.05) << "one flowing vibrate pass, milliseconds";
}

}  // namespace
}  // namespace qv::test
