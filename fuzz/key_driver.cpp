// Drives the effect loop with a stream of keystrokes on the headless backend; see key_driver.h.

#include "fuzz/key_driver.h"

#include <memory>
#include <stdexcept>

#include "effects/bursts.h"
#include "effects/effects.h"
#include "platform/console.h"
#include "platform/graphics.h"
#include "platform/headless/headless.h"
#include "shell/shell.h"
#include "ui/help.h"

namespace qv::fuzz {
namespace {

constexpr uint8_t kExtended = 0x00;
constexpr uint8_t kRun = 0xFF;
constexpr Keystroke kEsc = key_char(27);

// The headless backend, with a keyboard that never stays empty at a refresh while keys are
// left: whatever waits for a key gets the next one at the next refresh.
class Feeder : public headless::Headless {
 public:
  explicit Feeder(const std::vector<Keystroke>& keys) : keys_(keys) {}

  // Nothing reads the presented frames here: counting them spares a copy of the page at every
  // refresh, which long runs of the waiting commands would otherwise spend most of their time on.
  void present(const Frame&) override { ++frames_presented; }

  void pump(KeyQueue& queue) override {
    Headless::pump(queue);
    if (queue.empty()) feed(queue);
  }

  // One keystroke into the queue: the script's next, or Esc once the script or the run's
  // budget of emulated time is spent.
  void feed(KeyQueue& queue) {
    if (headless::now_ns() > kRunBudgetNs) next_ = keys_.size();
    queue.push(next_ < keys_.size() ? keys_[next_++] : kEsc);
    ++sent_;
  }

  uint64_t sent() const { return sent_; }

 private:
  const std::vector<Keystroke>& keys_;
  std::size_t next_ = 0;
  uint64_t sent_ = 0;
};

}  // namespace

Script decode(const uint8_t* data, std::size_t size) {
  static constexpr int16_t kModes[3][2] = {{EGA, EGAHI}, {VGA, VGAMED}, {VGA, VGAHI}};
  Script script;
  const int m = size > 0 ? data[0] % 3 : 2;
  script.driver = kModes[m][0];
  script.mode = kModes[m][1];

  // Reads one key at *i: a character, or 0 and its scan code. False at the end of the input.
  auto read_key = [&](std::size_t* i, Keystroke* k) {
    if (*i >= size) return false;
    const uint8_t b = data[(*i)++];
    if (b != kExtended) {
      *k = key_char(b);
      return true;
    }
    if (*i >= size) return false;
    *k = key_extended(data[(*i)++]);
    return true;
  };

  std::size_t i = 1;
  while (i < size && script.keys.size() < kMaxKeys) {
    Keystroke k;
    if (data[i] == kRun) {
      ++i;
      if (!read_key(&i, &k) || i >= size) break;
      const std::size_t r = data[i++];
      const std::size_t n = r < 128 ? r + 1 : (r - 127) * 512;
      const std::size_t times = std::min(n, kMaxKeys - script.keys.size());
      script.keys.insert(script.keys.end(), times, k);
    } else {
      if (!read_key(&i, &k)) break;
      script.keys.push_back(k);
    }
  }
  return script;
}

RunStats run_keys(const Script& script) {
  platform_reset();
  auto owned = std::make_unique<Feeder>(script.keys);
  Feeder& feeder = *owned;
  install_backend(std::move(owned));
  zmode = 0;
  pixelnum = 0;
  pixelseed = 0;

  int16_t driver = script.driver;
  int16_t mode = script.mode;
  initgraph(&driver, &mode, "");
  if (graphresult() != grOk) throw std::logic_error("headless graphics did not open");
  take_screen();

  RunStats stats;
  feeder.time_limit_ns = headless::now_ns() + kFrameLimitNs;
  helpscreen();
  EffectState s;
  start_loop(s);
  do {
    feeder.time_limit_ns = headless::now_ns() + kFrameLimitNs;
    if (keyboard().empty()) feeder.feed(keyboard());
    frame_step(s);
    ++stats.frames;
  } while (s.choice != 27);
  closegraph();
  restorecrtmode();

  stats.keys = feeder.sent();
  stats.last_choice = s.choice;
  return stats;
}

}  // namespace qv::fuzz
