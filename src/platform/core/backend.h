// backend.h: the seam between the platform services and what realises them on this machine. A
// backend presents a page through a palette, delivers keystrokes, sleeps, keeps the tone and
// tells the time. The SDL2 backend drives a real window; the headless backend serves the tests;
// the web backend draws on a page. Each build's entry point installs its backend before the
// program runs. Implemented in backend.cpp, with the keyboard queue and the backend registry.
// Platform-internal.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "platform/core/internal.h"

namespace qv {

// A keystroke: the character in the low byte (0 for an extended key) and the key's scan code in
// the high byte.
using Keystroke = uint16_t;
constexpr Keystroke key_char(uint8_t ch) {
  return ch;
}
constexpr Keystroke key_extended(uint8_t scan) {
  return static_cast<Keystroke>(scan << 8);
}

// The keyboard's type-ahead queue: 15 keystrokes, as the PC's keyboard buffer holds.
class KeyQueue {
 public:
  static constexpr int kCapacity = 15;
  static constexpr Keystroke kEsc = key_char(27);
  // A keystroke as the user typed it. One that finds the queue full is dropped, and the drop is
  // noted for the warning tone; but an Esc takes the place of the newest queued keystroke, so
  // that the way out is never lost: it is carried out once the keys before it are.
  void type(Keystroke k);
  // Whether a typed keystroke was dropped (or pushed out by an Esc) since the last call.
  bool take_dropped();
  // Straight in, or false when the queue is full: how a test's scripted keys wait for room.
  bool push(Keystroke k);
  bool empty() const { return count_ == 0 && !pending_scan_; }
  // getch's view: a character, or 0 followed by the scan code at the next call.
  int take();
  void clear();
  int size() const { return count_; }
  // Told of each keystroke that goes in, and of an Esc that takes the newest one's place
  // (`replaces_newest`); nullptr tells no one.
  using Watcher = void (*)(Keystroke k, bool replaces_newest);
  void watch(Watcher w) { watcher_ = w; }

 private:
  Keystroke keys_[kCapacity] = {};
  int head_ = 0;
  int count_ = 0;
  bool pending_scan_ = false;
  uint8_t scan_ = 0;
  bool dropped_ = false;
  Watcher watcher_ = nullptr;
};

// A rectangle of a frame: columns x .. x + w - 1 of rows y .. y + h - 1.
struct FrameRect {
  int x, y, w, h;
};

// What one present shows: the visible page as colour numbers and the palette as RGB, and where
// it differs from the previous present. A backend may ignore `changed` and always show the whole
// frame; one that keeps the previous picture need only redo the changed rectangles.
struct Frame {
  const uint8_t* pixels;  // width * height colour numbers 0..15
  int width;
  int height;
  uint32_t rgb[16];  // 0x00RRGGBB for each colour number
  // The rectangles, within the frame and possibly overlapping, outside which nothing changed
  // since the previous present. nullptr (the default) means the whole frame changed.
  const FrameRect* changed = nullptr;
  int changed_count = 0;
};

// The rectangles of a frame to redo: its changed ones, or `whole` (the whole frame) alone when
// it names none.
inline std::span<const FrameRect> changed_rects(const Frame& f, const FrameRect& whole) {
  if (f.changed == nullptr) return {&whole, 1};
  return {f.changed, static_cast<std::size_t>(f.changed_count)};
}

class Backend {
 public:
  virtual ~Backend() = default;
  // Whether a display can be opened at all (detectgraph asks this).
  virtual bool has_display() = 0;
  // Opens the picture for a width x height mode; on failure returns false and says why.
  virtual bool open(int width, int height, std::string* why) = 0;
  // Back to the text screen: the picture goes away. Safe to call when nothing is open.
  virtual void close() = 0;
  virtual void present(const Frame& frame) = 0;
  // Whether a present would be seen now. While it would not (a page behind another tab), the
  // pacer neither presents nor takes the changes: they gather, and the backend asks for a whole
  // present (request_whole_present) when it is seen again.
  virtual bool shows_picture() { return true; }
  // Handles pending window events, putting keystrokes into the queue.
  virtual void pump(KeyQueue& keys) = 0;
  // Whether the user asked from outside for the program to end (window closed, a signal) since
  // the last call. The pacer asks after each pump and then raises QuitRequest.
  virtual bool take_quit_request() { return false; }
  // Seconds on a monotonic clock, and a sleep until such a moment.
  virtual double now() = 0;
  virtual void wait_until(double moment) = 0;
  // Sleeps until the moment or until an event comes (a key, a quit request, an expose, a
  // resize), whichever is first, and returns the moment it woke on the clock of now(): what the
  // pacer does while the program only waits for a key, so that it wakes for what matters and
  // not at every refresh. The default sleeps to the moment.
  virtual double wait_for_event(double moment) {
    wait_until(moment);
    return moment;
  }
  // Square-wave tone at hz; 0 stops it.
  virtual void tone(unsigned hz) = 0;
  // The calendar clock in seconds, for time().
  virtual long clock_seconds() = 0;
};

// The backend in use, installed by the entry point (or a test) before any platform service is
// used; using one before that ends the process with a message, as a fault of the build.
Backend& backend();
void install_backend(std::unique_ptr<Backend> b);

// The keyboard queue that backends fill and getch empties.
KeyQueue& keyboard();

// Opens the backend's picture for a width x height mode (initgraph); once it is open, the keys
// given in advance that are due go into the queue (given_keys.h). On failure returns false and
// says why.
bool open_picture(int width, int height, std::string* why);

// A backend whose picture was lost or must be drawn anew all over (its textures reset) asks for
// the whole picture at the next refresh.
void request_whole_present();

// Shuts down what is open (tone, picture), as the program's last act and after a fatal error.
void platform_shutdown();
// Puts every platform service back to its state at program start: graphics closed, generator
// state 1, keyboard empty, no keys given, emulated clock at 0, no allocation set to fail. For
// tests.
void platform_reset();

}  // namespace qv
