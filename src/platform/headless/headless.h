// headless.h: the test backend. No window and no sleeping: emulated time runs as fast as the
// machine can go. Keys are queued now or at chosen emulated times, presented frames, pages and
// palette can be read back, and tone changes are recorded with their emulated times.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/backend.h"

namespace qv::headless {

struct ToneEvent {
  int64_t at_ns;  // emulated time
  unsigned hz;    // 0: tone off
};

// Raised when emulated time passes the limit: the program is waiting for a key that the test
// never sends, or loops without end.
struct TimeLimitReached : std::runtime_error {
  using std::runtime_error::runtime_error;
};

class Headless : public Backend {
 public:
  // What the test arranges.
  bool display = true;       // has_display's answer; without one, open() fails
  std::string open_failure;  // when not empty, open() fails with this reason
  int64_t time_limit_ns = int64_t{3600} * 1'000'000'000;
  long clock_base = 1'000'000;  // time() is this plus the emulated seconds
  // When not negative: at the first refresh at or after this emulated time the user asks the
  // program to end from outside (its window closed, a signal).
  int64_t quit_at_ns = -1;
  bool showing = true;  // shows_picture's answer: false as for a page behind another tab
  // Whether each present's colour numbers are kept in last_frame: a benchmark that times
  // presents turns it off, since a window's backend keeps no copy of the page.
  bool keep_frames = true;

  // Keys straight into the keyboard queue, as if typed before the next poll.
  void press(Keystroke k);
  void type(std::string_view chars);
  // Keys delivered at the first refresh at or after an emulated time. While the queue is full
  // they wait for room, so that a test can script any number of them.
  void press_at(int64_t at_ns, Keystroke k);
  void type_at(int64_t at_ns, std::string_view chars);
  // The same, typed as a user types: a key that finds the queue full is dropped (or, for Esc,
  // takes the newest key's place), and the warning sounds.
  void user_press_at(int64_t at_ns, Keystroke k);
  void user_type_at(int64_t at_ns, std::string_view chars);

  // What the test observes.
  bool is_open = false;
  int opened_width = 0, opened_height = 0;
  int frames_presented = 0;
  int pumps = 0;                        // refreshes handled: each takes in the events once
  std::vector<uint8_t> last_frame;      // colour numbers of the last present
  std::vector<FrameRect> last_changed;  // its changed rectangles; empty when all of it changed
  // Called with each presented frame, for a test that keeps a picture of its own from them.
  std::function<void(const Frame&)> on_present;
  uint32_t last_rgb[16] = {};
  std::vector<ToneEvent> tones;

  // Backend.
  bool has_display() override { return display; }
  bool open(int width, int height, std::string* why) override;
  void close() override { is_open = false; }
  void present(const Frame& frame) override;
  bool shows_picture() override { return showing; }
  void pump(KeyQueue& keys) override;
  bool take_quit_request() override;
  double now() override;
  void wait_until(double) override {}
  // No sleeping: wakes at once, at the moment given or at the next scripted key or quit
  // request, whichever comes first, as a real backend would be woken by the event.
  double wait_for_event(double moment) override;
  void tone(unsigned hz) override;
  long clock_seconds() override;

 private:
  struct Scripted {
    Keystroke key;
    bool by_user;  // dropped when the queue is full, rather than waiting
  };
  std::multimap<int64_t, Scripted> scripted_;
};

// Resets every platform service and installs a fresh headless backend.
Headless& install();

// Emulated time now, in nanoseconds.
int64_t now_ns();

// Straight from the rasteriser: a pixel of a page, a whole page, a palette entry, the active
// and visual page numbers, the current drawing colour and write mode.
uint8_t pixel(int page, int x, int y);
const std::vector<uint8_t>& page(int p);
uint8_t palette_entry(int i);
int active_page();
int visual_page();
int write_mode();
int fill_color();

}  // namespace qv::headless
