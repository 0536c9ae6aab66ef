// The pacer: at every display refresh of emulated time it types the keys given in advance that
// are due, sleeps until real time has caught up, presents the visible page when the rasteriser
// says the picture changed, with the part that changed, and takes in window events.

#include "platform/core/pacer.h"

#include <algorithm>
#include <cmath>

#include "platform/console.h"
#include "platform/core/backend.h"
#include "platform/core/emulated_time.h"
#include "platform/core/given_keys.h"
#include "platform/core/speaker.h"
#include "platform/core/stats.h"
#include "platform/raster/raster.h"

namespace qv::pacer {

namespace {

// The longest sleep while the program only waits for a key: the pacer wakes at least this often
// all the same, so that a backend that cannot be woken by its events still answers.
constexpr int64_t kLongestWaitNs = 250'000'000;

bool g_started = false;
double g_real_base = 0.0;  // real moment that corresponds to g_emu_base
int64_t g_emu_base = 0;
int64_t g_last_refresh = 0;  // emulated time of the last refresh handled
// Real seconds per emulated nanosecond, and emulated nanoseconds per real second: 1e-9 and 1e9
// at the program's own pace (set_speed).
double g_real_per_emu_ns = 1e-9;
double g_emu_ns_per_real = 1e9;
// Emulated time when the last refresh was done, or the picture opened, and where keys going in
// now stand (key_log.h).
int64_t g_last_done = -1;
Entering g_entering{false, -1};

// Whether the program did nothing since the last refresh but wait for a key: then nothing it
// does depends on how many polls it makes, and the pacer may sleep until an event comes.
bool only_waited(int64_t emu_now) {
  return emu::waited_ns == emu_now - g_last_refresh;
}

// The refresh boundary at or after an emulated moment.
int64_t refresh_at_or_after(int64_t ns) {
  if (ns > INT64_MAX - emu::refresh_ns) return INT64_MAX;
  return (ns + emu::refresh_ns - 1) / emu::refresh_ns * emu::refresh_ns;
}

// The longest sleep while waiting, as emulated time: the quarter second of real time that it
// spans at the speed set, exactly kLongestWaitNs at the program's own pace.
int64_t longest_wait_emu_ns() {
  return kLongestWaitNs * emu::refresh_ns / emu::kRefresh;
}

// The real moment at which the picture of an emulated moment is due.
double real_moment(int64_t emu_ns) {
  return g_real_base + static_cast<double>(emu_ns - g_emu_base) * g_real_per_emu_ns;
}

// Emulated time moves on to a refresh boundary: the refresh handled now stands for it. Keys that
// go in now are those given for a moment after the one the wait began at, within this refresh.
void move_to(int64_t boundary, int64_t waited_from) {
  emu::now_ns = boundary;
  emu::next_refresh = boundary + emu::refresh_ns;
  g_entering = Entering{false, std::max(waited_from, boundary - emu::refresh_ns)};
}

// The refresh boundary at or after the real moment the pacer woke, never past `latest`: where
// emulated time catches up with a key that woke it, so that the clock reads right and the key
// is taken at this refresh.
int64_t caught_up_with(double woke, int64_t emu_now, int64_t latest) {
  const double ahead = (woke - g_real_base) * g_emu_ns_per_real;
  if (ahead <= 0) return emu_now;
  const int64_t at = g_emu_base + static_cast<int64_t>(ahead);
  return std::clamp(refresh_at_or_after(at), emu_now, latest);
}

void present_changes(Backend& b) {
  if (!raster::state().open || !raster::picture_changed() || !b.shows_picture()) return;
  Frame f;
  if (raster::visual_frame(&f)) {
    b.present(f);
    stats::presented();
  }
  raster::presented();
}

// While the program only waits for a key, sleeps until the next moment it could get one that
// nobody types: the keys given for a moment to come, or else a quarter of a real second on, so
// that a backend that cannot be woken by its events still answers. Emulated time then moves on to
// that refresh exactly, however long the sleep really took, so that what the program draws
// next never depends on the machine's timing. A key from outside ends the sleep sooner: it is
// taken at the refresh at or after the moment it came. Other events (the window exposed or
// resized, the pointer moved) are handled as they come, and emulated time stays where it was.
void wait_for_key(Backend& b, int64_t emu_now) {
  const int64_t planned = std::min(refresh_at_or_after(emu_now + longest_wait_emu_ns()),
                                   refresh_at_or_after(given_keys::next_due_ns()));
  const double until = real_moment(planned);
  double last_woke = b.now();
  for (;;) {
    const double woke = b.wait_for_event(until);
    if (woke >= until) {
      move_to(planned, emu_now);
      given_keys::feed();
      return;
    }
    // An event came first: taken at the moment it came.
    const int64_t at = caught_up_with(woke, emu_now, planned);
    if (at > emu_now) {
      move_to(at, emu_now);
    }
    b.pump(keyboard());
    if (b.take_quit_request()) throw QuitRequest{};
    if (!keyboard().empty()) return;
    // Nothing for the program. A backend that wakes at the same moment again (the headless one:
    // its clock is emulated time, and its scripted key is due a little later in it) is left
    // where it caught up, to take the key at a later refresh; any other sleeps on, emulated time
    // back where the wait began.
    if (woke <= last_woke) return;
    last_woke = woke;
    emu::now_ns = emu_now;
    emu::next_refresh = emu_now + emu::refresh_ns;
    g_entering = Entering{false, g_last_done};
    present_changes(b);
  }
}

}  // namespace

void reset() {
  g_started = false;
  g_last_refresh = 0;
  g_last_done = -1;
  g_entering = Entering{false, -1};
  g_real_per_emu_ns = 1e-9;
  g_emu_ns_per_real = 1e9;
}

// One refresh of real time spans `speed` refreshes of emulated time, so that the pictures are
// still shown once a real refresh and every call still costs what it costs in emulated time:
// the program draws the same pictures, only sooner or later. The keys given in advance keep
// their emulated moments, and so come that much sooner or later in real time. At speed 1 both
// factors are exactly the program's own.
void set_speed(double speed) {
  emu::refresh_ns = std::max<int64_t>(
      1, static_cast<int64_t>(std::llround(static_cast<double>(emu::kRefresh) * speed)));
  const double ratio = static_cast<double>(emu::kRefresh) / static_cast<double>(emu::refresh_ns);
  g_real_per_emu_ns = 1e-9 * ratio;
  g_emu_ns_per_real = 1e9 / ratio;
  emu::next_refresh = (emu::now_ns / emu::refresh_ns + 1) * emu::refresh_ns;
  g_started = false;
}

Entering entering() {
  return g_entering;
}

void picture_opening() {
  g_entering = Entering{true, emu::now_ns};
  g_last_done = emu::now_ns;
}

// Types the keys given in advance that are due, sleeps until real time has caught up with
// emulated time, then shows the picture of this moment and takes in the events that came
// meanwhile, so that a picture is never shown early and a key waits at most one refresh. While
// the program only waits for a key (the help window, a frozen picture, getch), it sleeps
// instead until a key can come (wait_for_key), unless the warning for a dropped keystroke
// sounds: that is timed refresh by refresh. A quit request from outside ends the program from
// here, whatever it is doing, within a refresh.
void at_refresh() {
  Backend& b = backend();
  const int64_t emu_now = emu::now_ns;
  g_entering = Entering{false, g_last_done};
  given_keys::feed();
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
  const double target = real_moment(emu_now);
  if (now > target + static_cast<double>(emu::kRefresh) * 1e-9) {
    // Real time ran ahead (a slow present, a stopped process): carry on from here rather than
    // racing to catch up, so emulated time is never held back by more than one refresh.
    g_real_base = now;
    g_emu_base = emu_now;
  } else if (now < target && !waiting) {
    b.wait_until(target);
  }
  if (waiting) {
    wait_for_key(b, emu_now);
    g_last_refresh = emu::now_ns;
  }

  speaker::at_refresh();
  present_changes(b);
  b.pump(keyboard());
  if (keyboard().take_dropped()) speaker::key_dropped();
  if (b.take_quit_request()) throw QuitRequest{};
  g_last_done = emu::now_ns;
}

}  // namespace qv::pacer
