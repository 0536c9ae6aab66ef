// The pacer: at every display refresh of emulated time it sleeps until real time has caught up,
// presents the visible page when the rasteriser says the picture changed, with the part that
// changed, and takes in window events.

#include "platform/core/pacer.h"

#include "platform/console.h"
#include "platform/core/backend.h"
#include "platform/core/emulated_time.h"
#include "platform/core/stats.h"
#include "platform/raster/raster.h"

namespace qv::pacer {

namespace {

bool g_started = false;
double g_real_base = 0.0;  // real moment that corresponds to g_emu_base
int64_t g_emu_base = 0;

}  // namespace

void reset() {
  g_started = false;
}

// Sleeps until real time has caught up with emulated time, then shows the picture of this
// moment and takes in the events that came meanwhile, so that a picture is never shown early
// and a key waits at most one refresh. A quit request from outside ends the program from here,
// whatever it is doing, within a refresh.
void at_refresh() {
  Backend& b = backend();
  const int64_t emu_now = emu::now_ns;

  const double now = b.now();
  if (!g_started) {
    // The refresh just ended is the first one paced.
    g_started = true;
    g_real_base = now;
    g_emu_base = emu_now > emu::kRefresh ? emu_now - emu::kRefresh : 0;
  }
  const double target = g_real_base + static_cast<double>(emu_now - g_emu_base) * 1e-9;
  if (now < target) {
    b.wait_until(target);
  } else if (now > target + static_cast<double>(emu::kRefresh) * 1e-9) {
    // Real time ran ahead (a slow present, a stopped process): carry on from here rather than
    // racing to catch up, so emulated time is never held back by more than one refresh.
    g_real_base = now;
    g_emu_base = emu_now;
  }

  if (raster::state().open && raster::picture_changed()) {
    Frame f;
    if (raster::visual_frame(&f)) {
      b.present(f);
      stats::presented();
    }
    raster::presented();
  }
  b.pump(keyboard());
  if (b.take_quit_request()) throw QuitRequest{};
}

}  // namespace qv::pacer
