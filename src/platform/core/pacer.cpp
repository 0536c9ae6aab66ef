// The pacer: at every display refresh of emulated time it sleeps until real time has caught up,
// presents the visible page when the rasteriser says the picture changed, with the part that
// changed, and takes in window events.

#include "platform/core/pacer.h"

#include <algorithm>
#include <cmath>

#include "platform/console.h"
#include "platform/core/backend.h"
#include "platform/core/emulated_time.h"
#include "platform/core/speaker.h"
#include "platform/core/stats.h"
#include "platform/raster/raster.h"

namespace qv::pacer {

namespace {

// The longest sleep while the program only waits for a key: the pacer wakes at least this often
// all the same, so that a backend that cannot be woken by its events still answers.
constexpr double kLongestWait = 0.25;

bool g_started = false;
double g_real_base = 0.0;  // real moment that corresponds to g_emu_base
int64_t g_emu_base = 0;
int64_t g_last_refresh = 0;  // emulated time of the last refresh handled
// Real seconds per emulated nanosecond, and emulated nanoseconds per real second: 1e-9 and 1e9
// at the program's own pace (set_speed).
double g_real_per_emu_ns = 1e-9;
double g_emu_ns_per_real = 1e9;

// Whether the program did nothing since the last refresh but wait for a key: then nothing it
// does depends on how many polls it makes, and the pacer may sleep until an event comes.
bool only_waited(int64_t emu_now) {
  return emu::waited_ns == emu_now - g_last_refresh;
}

// Emulated time catches up with the real moment the pacer woke, to the refresh boundary at or
// after it, so that the clock reads right and a key that woke it is taken at this refresh.
void catch_up_with(double woke) {
  const double ahead = (woke - g_real_base) * g_emu_ns_per_real;
  if (ahead <= 0) return;
  const int64_t at = g_emu_base + static_cast<int64_t>(ahead);
  const int64_t boundary = (at + emu::refresh_ns - 1) / emu::refresh_ns * emu::refresh_ns;
  if (boundary <= emu::now_ns) return;
  emu::now_ns = boundary;
  emu::next_refresh = boundary + emu::refresh_ns;
}

}  // namespace

void reset() {
  g_started = false;
  g_last_refresh = 0;
  g_real_per_emu_ns = 1e-9;
  g_emu_ns_per_real = 1e9;
}

// One refresh of real time spans `speed` refreshes of emulated time, so that the pictures are
// still shown once a real refresh and every call still costs what it costs in emulated time:
// the program draws the same pictures, only sooner or later. At speed 1 both factors are
// exactly the program's own.
void set_speed(double speed) {
  emu::refresh_ns = std::max<int64_t>(
      1, static_cast<int64_t>(std::llround(static_cast<double>(emu::kRefresh) * speed)));
  const double ratio = static_cast<double>(emu::kRefresh) / static_cast<double>(emu::refresh_ns);
  g_real_per_emu_ns = 1e-9 * ratio;
  g_emu_ns_per_real = 1e9 / ratio;
  emu::next_refresh = (emu::now_ns / emu::refresh_ns + 1) * emu::refresh_ns;
  g_started = false;
}

// Sleeps until real time has caught up with emulated time, then shows the picture of this
// moment and takes in the events that came meanwhile, so that a picture is never shown early
// and a key waits at most one refresh. While the program only waits for a key (the help
// window, a frozen picture, getch), it sleeps instead until an event comes, unless the warning
// for a dropped keystroke sounds: that is timed refresh by refresh. A quit request from
// outside ends the program from here, whatever it is doing, within a refresh.
void at_refresh() {
  Backend& b = backend();
  const int64_t emu_now = emu::now_ns;
  const bool waiting = only_waited(emu_now) && keyboard().empty() && !raster::picture_changed() &&
                       !speaker::warning_sounding();
  g_last_refresh = emu_now;
  emu::waited_ns = 0;

  const double now = b.now();
  if (!g_started) {
    // The refresh just ended is the first one paced.
    g_started = true;
    g_real_base = now;
    g_emu_base = emu_now > emu::refresh_ns ? emu_now - emu::refresh_ns : 0;
  }
  const double target = g_real_base + static_cast<double>(emu_now - g_emu_base) * g_real_per_emu_ns;
  if (waiting) {
    catch_up_with(b.wait_for_event(std::max(now, target) + kLongestWait));
    g_last_refresh = emu::now_ns;
  } else if (now < target) {
    b.wait_until(target);
  } else if (now > target + static_cast<double>(emu::kRefresh) * 1e-9) {
    // Real time ran ahead (a slow present, a stopped process): carry on from here rather than
    // racing to catch up, so emulated time is never held back by more than one refresh.
    g_real_base = now;
    g_emu_base = emu_now;
  }

  speaker::at_refresh();
  if (raster::state().open && raster::picture_changed() && b.shows_picture()) {
    Frame f;
    if (raster::visual_frame(&f)) {
      b.present(f);
      stats::presented();
    }
    raster::presented();
  }
  b.pump(keyboard());
  if (keyboard().take_dropped()) speaker::key_dropped();
  if (b.take_quit_request()) throw QuitRequest{};
}

}  // namespace qv::pacer
