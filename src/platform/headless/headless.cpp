// The headless backend: the same clock as the real window, without sleeping.

#include "platform/headless/headless.h"

#include <algorithm>
#include <cstdint>

#include "platform/core/emulated_time.h"
#include "platform/raster/raster.h"

namespace qv::headless {

void Headless::press(Keystroke k) {
  keyboard().push(k);
}

void Headless::type(std::string_view chars) {
  for (char ch : chars) press(key_char(static_cast<uint8_t>(ch)));
}

// The time is emulated; pump() delivers the key at the first refresh that has reached it.
void Headless::press_at(int64_t at_ns, Keystroke k) {
  scripted_.emplace(at_ns, Scripted{k, false});
}

void Headless::type_at(int64_t at_ns, std::string_view chars) {
  for (char ch : chars) press_at(at_ns, key_char(static_cast<uint8_t>(ch)));
}

void Headless::user_press_at(int64_t at_ns, Keystroke k) {
  scripted_.emplace(at_ns, Scripted{k, true});
}

void Headless::user_type_at(int64_t at_ns, std::string_view chars) {
  for (char ch : chars) user_press_at(at_ns, key_char(static_cast<uint8_t>(ch)));
}

// Without a display nothing can be opened, as with the real window.
bool Headless::open(int width, int height, std::string* why) {
  // A set open_failure wins over a missing display as the reason. On failure the reason is written
  // through `why` without a test, so it must not be null.
  if (!open_failure.empty() || !display) {
    *why = open_failure.empty() ? "no display" : open_failure;
    return false;
  }
  is_open = true;
  opened_width = width;
  opened_height = height;
  return true;
}

// Pixels are copied only when keep_frames is set, the palette and changed parts each time. The
// callback runs last, so it already sees the updated records.
void Headless::present(const Frame& frame) {
  ++frames_presented;
  if (keep_frames) {
    last_frame.assign(frame.pixels,
                      frame.pixels + static_cast<std::size_t>(frame.width) * frame.height);
  }
  for (int i = 0; i < 16; ++i) last_rgb[i] = frame.rgb[i];
  last_changed.clear();
  if (frame.changed != nullptr) {
    last_changed.assign(frame.changed, frame.changed + frame.changed_count);
  }
  if (on_present) on_present(frame);
}

// Scripted keys wait while the queue is full rather than being dropped, and the keys after a
// waiting one wait behind it; keys typed as by a user go in as the window's do.
void Headless::pump(KeyQueue& keys) {
  ++pumps;
  // Checked before any key is delivered. The exception leaves through the pacer and the charge()
  // that reached the refresh, so it ends a program stuck in a loop that still charges time.
  if (emu::now_ns > time_limit_ns) {
    throw TimeLimitReached(
        "headless: emulated time limit reached; the program is waiting for "
        "a key the test never sends, or runs without end");
  }
  while (!scripted_.empty() && scripted_.begin()->first <= emu::now_ns) {
    const Scripted& s = scripted_.begin()->second;
    if (s.by_user) {
      keys.type(s.key);
    } else if (!keys.push(s.key)) {
      // The entry stays at the front and is tried again at the next pump.
      break;
    }
    // Erased only after use, because `s` refers into this entry.
    scripted_.erase(scripted_.begin());
  }
}

// The request is given once: -1 disarms it, and the pacer turns the true result into QuitRequest.
bool Headless::take_quit_request() {
  if (quit_at_ns < 0 || emu::now_ns < quit_at_ns) return false;
  quit_at_ns = -1;
  return true;
}

// Returns at once with the moment a sleep would have ended, and the pacer moves emulated time on
// to it. With a key scripted at 100 ms and a moment of 0.35, it gives 0.1. INT64_MAX means no
// event is due, which leaves `moment` as the smaller.
double Headless::wait_for_event(double moment) {
  int64_t event_ns = scripted_.empty() ? INT64_MAX : scripted_.begin()->first;
  if (quit_at_ns >= 0) event_ns = std::min(event_ns, quit_at_ns);
  return std::min(moment, static_cast<double>(event_ns) * 1e-9);
}

double Headless::now() {
  return static_cast<double>(emu::now_ns) * 1e-9;
}

void Headless::tone(unsigned hz) {
  tones.push_back(ToneEvent{emu::now_ns, hz});
}

// Whole seconds only: 2,999,999,999 ns adds 2.
long Headless::clock_seconds() {
  return clock_base + static_cast<long>(emu::now_ns / 1'000'000'000);
}

// The reset comes first, so each installed backend starts at emulated time 0. The installed
// backend is owned elsewhere; the reference holds only while it stays installed.
Headless& install() {
  platform_reset();
  auto owned = std::make_unique<Headless>();
  Headless& h = *owned;
  install_backend(std::move(owned));
  return h;
}

int64_t now_ns() {
  return emu::now_ns;
}

// Only the page number is wrapped, so page 2 reads page 0; x and y must lie on the screen. Rows
// follow one another: at width 640, (3, 2) is index 1283.
uint8_t pixel(int page, int x, int y) {
  const raster::State& s = raster::state();
  return s.pages[page & 1][static_cast<std::size_t>(y) * s.width + x];
}

// Refers to the live page, so later drawing shows through it; copy it to compare before and after.
const std::vector<uint8_t>& page(int p) {
  return raster::state().pages[p & 1];
}
uint8_t palette_entry(int i) {
  return raster::state().palette[i & 15];
}
int active_page() {
  return raster::state().active;
}
int visual_page() {
  return raster::state().visual;
}
int write_mode() {
  return raster::state().write_mode;
}
int fill_color() {
  return raster::state().fill_color;
}

}  // namespace qv::headless
