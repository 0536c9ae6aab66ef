// What backend.h declares: the keyboard's type-ahead queue, the backend registry, which makes
// the pacer emulated time's refresh handler, the picture's opening, and the platform's shutdown
// and reset.

#include "platform/core/backend.h"

#include <cstdio>
#include <cstdlib>

#include "platform/core/emulated_time.h"
#include "platform/core/given_keys.h"
#include "platform/core/key_log.h"
#include "platform/core/pacer.h"
#include "platform/core/services.h"
#include "platform/core/speaker.h"
#include "platform/core/stats.h"
#include "platform/raster/raster.h"

namespace qv {
namespace {

std::unique_ptr<Backend> g_backend;
KeyQueue g_keys;

}  // namespace

// ---- Keyboard queue ---------------------------------------------------------------------------

bool KeyQueue::push(Keystroke k) {
  if (count_ == kCapacity) return false;
  // The free slot lies count_ places past the head, wrapped round the ring: head_ 13 with 4 queued
  // writes to (13 + 4) % 15 = 2.
  keys_[(head_ + count_) % kCapacity] = k;
  ++count_;
  if (watcher_ != nullptr) watcher_(k, false);
  return true;
}

void KeyQueue::type(Keystroke k) {
  if (push(k)) return;
  dropped_ = true;
  if (k != kEsc) return;
  // The queue is full here, so this is the newest slot: head_ 3 gives (3 + 15 - 1) % 15 = 2.
  // count_ stays at 15 and the older keystrokes keep their order.
  keys_[(head_ + count_ - 1) % kCapacity] = k;
  if (watcher_ != nullptr) watcher_(k, true);
}

bool KeyQueue::take_dropped() {
  const bool dropped = dropped_;
  dropped_ = false;
  return dropped;
}

int KeyQueue::take() {
  // The scan code still owed comes before the count_ test: its keystroke has already left the
  // ring, so count_ may be 0 by now.
  if (pending_scan_) {
    pending_scan_ = false;
    return scan_;
  }
  if (count_ == 0) return -1;
  const Keystroke k = keys_[head_];
  head_ = (head_ + 1) % kCapacity;
  --count_;
  const uint8_t ch = static_cast<uint8_t>(k & 0xFF);
  if (ch != 0) return ch;
  pending_scan_ = true;
  scan_ = static_cast<uint8_t>(k >> 8);
  return 0;
}

void KeyQueue::clear() {
  // keys_ need not be wiped, since count_ decides what can be read. watcher_ stays set.
  head_ = 0;
  count_ = 0;
  pending_scan_ = false;
  dropped_ = false;
}

KeyQueue& keyboard() {
  return g_keys;
}

// ---- Backend registry -------------------------------------------------------------------------

Backend& backend() {
  if (!g_backend) {
    std::fputs("quorvane: no platform backend was installed before the program ran\n", stderr);
    std::abort();
  }
  return *g_backend;
}

// From now on each refresh of emulated time is paced against this backend.
void install_backend(std::unique_ptr<Backend> b) {
  g_backend = std::move(b);
  emu::set_refresh_handler(g_backend ? pacer::at_refresh : nullptr);
}

bool open_picture(int width, int height, std::string* why) {
  // given_keys counts its moments from the call below, so a failed open must return first and
  // leave the given keys waiting.
  if (!backend().open(width, height, why)) return false;
  pacer::picture_opening();
  given_keys::picture_opened();
  return true;
}

void request_whole_present() {
  raster::mark_whole();
}

// ---- Shutdown and reset -----------------------------------------------------------------------

void platform_shutdown() {
  // Ahead of the backend test, so that the report is made even when no backend was installed.
  stats::report();
  if (!g_backend) return;
  g_backend->tone(0);
  g_backend->close();
}

void platform_reset() {
  // The installed backend stays, and so does the refresh handler, which emu::reset() does not
  // touch.
  raster::reset();
  emu::reset();
  pacer::reset();
  speaker::reset();
  key_log::reset();
  given_keys::reset();
  g_keys.clear();
  reset_console_services();
}

}  // namespace qv
