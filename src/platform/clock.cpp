// The pacer: at every display refresh of emulated time it presents the visible page when the
// picture or the palette changed, with the part that changed, takes in window events, and
// sleeps until real time has caught up with emulated time.

#include "platform/clock.h"

#include "platform/backend.h"
#include "platform/console.h"
#include "platform/raster/raster.h"
#include "platform/stats.h"

namespace qv::clock {

int64_t emu_ns = 0;
int64_t next_tick = kRefresh;

namespace {

bool g_dirty = false;  // something to present
bool g_whole = false;  // all of the picture
bool g_started = false;
double g_real_base = 0.0;  // real moment that corresponds to g_emu_base
int64_t g_emu_base = 0;

}  // namespace

void mark_dirty() {
  g_dirty = true;
  g_whole = true;
}

void mark_changed() {
  g_dirty = true;
}

void reset() {
  emu_ns = 0;
  next_tick = kRefresh;
  g_dirty = false;
  g_whole = false;
  g_started = false;
}

// Sleeps until real time has caught up with emulated time, then shows the picture of this
// moment and takes in the events that came meanwhile, so that a picture is never shown early
// and a key waits at most one refresh. A quit request from outside ends the program from here,
// whatever it is doing, within a refresh.
void tick() {
  next_tick = (emu_ns / kRefresh + 1) * kRefresh;
  Backend& b = backend();

  const double now = b.now();
  if (!g_started) {
    // The refresh just ended is the first one paced.
    g_started = true;
    g_real_base = now;
    g_emu_base = emu_ns > kRefresh ? emu_ns - kRefresh : 0;
  }
  const double target = g_real_base + static_cast<double>(emu_ns - g_emu_base) * 1e-9;
  if (now < target) {
    b.wait_until(target);
  } else if (now > target + static_cast<double>(kRefresh) * 1e-9) {
    // Real time ran ahead (a slow present, a stopped process): carry on from here rather than
    // racing to catch up, so emulated time is never held back by more than one refresh.
    g_real_base = now;
    g_emu_base = emu_ns;
  }

  if (g_dirty && raster::state().open) {
    Frame f;
    if (raster::visual_frame(&f, g_whole)) {
      b.present(f);
      stats::presented();
    }
    raster::presented();
    g_dirty = false;
    g_whole = false;
  }
  b.pump(keyboard());
  if (b.take_quit_request()) throw QuitRequest{};
}

}  // namespace qv::clock
