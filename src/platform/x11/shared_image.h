// shared_image.h: pictures sent to an X window through memory shared with the X server, for
// the window's software path and the screensaver's foreign window alike. Xlib and its
// shared-memory extension, no SDL. Platform-internal.
#pragma once

#include <X11/Xlib.h>
#include <X11/extensions/XShm.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/core/backend.h"
#include "platform/core/internal.h"
#include "platform/picture/scaler.h"

namespace qv::x11 {

// Memory of `bytes` shared with the X server of `display` and attached on both sides, in *shm;
// false where the server cannot attach it (*shm then holds no memory; its shmid is the
// segment's, already removed, or -1 where none could be made).
bool attach_shared_memory(Display* display, std::size_t bytes, XShmSegmentInfo* shm);

// An image in memory shared with the X server, drawn into an X window by our own requests. Each
// rectangle sent is its own image within that memory, its rows side by side, so that the pixels a
// present writes and the server then reads lie together rather than a window's row apart. Only
// where the window is an X window of a 24-bit true- or direct-colour visual (0xRRGGBB in 32-bit
// pixels) on a server that can attach our memory; elsewhere make() fails and the window's
// framebuffer of SDL is used instead.
class SharedImage {
 public:
  SharedImage() = default;
  SharedImage(const SharedImage&) = delete;
  SharedImage& operator=(const SharedImage&) = delete;
  ~SharedImage() { drop(); }
  // Memory for w x h pixels, for the X window `window` of `display`; false (and none) where it
  // cannot be had. A server that once refused to attach is not asked again.
  bool make(Display* display, Window window, int w, int h);
  void drop();
  bool ready() const { return pixels_ != nullptr; }
  int width() const { return width_; }
  int height() const { return height_; }
  // Takes a frame into `picture` (made with set_packed_output for this image's size) and sends
  // the rectangles that changed, packed; the whole output where `whole` asks for it or they do
  // not fit. Where the window is not `shown`, the frame only goes into the picture.
  void present(picture::SoftwarePicture& picture, const Frame& frame, bool shown, bool whole);
  // The whole output of `picture`: the bars and the picture.
  void send_whole(picture::SoftwarePicture& picture);
  // For a caller that reads the window's events itself (no other library takes them from the
  // connection): the server tells with an event when it has read what was sent, and the memory
  // is written again once it has, rather than after a round trip at each present that would
  // wake the program a second time each refresh. The events need no handling of their own.
  void use_completion_events() { completion_ = true; }

 private:
  // Sends the w x h pixels that start `at` pixels into the memory, rows w pixels apart, to
  // (x, y) of the window; `last` of a present.
  void put(std::size_t at, int x, int y, int w, int h, bool last);
  // Waits until the server has read all that was sent, so that the memory may be written again:
  // at once, or with completion events before the memory is next written (wait_until_read).
  void finish();
  void wait_until_read();

  Display* display_ = nullptr;
  Window window_ = 0;
  GC gc_ = nullptr;
  XImage* image_ = nullptr;
  XShmSegmentInfo shm_{};
  uint32_t* pixels_ = nullptr;
  std::size_t room_ = 0;
  int width_ = 0, height_ = 0;
  bool refused_ = false;
  bool completion_ = false;
  // With completion events: the request of the last put whose reading is still to be seen.
  bool awaiting_ = false;
  unsigned long awaited_ = 0;
  std::vector<FrameRect> sent_;  // the rectangles of the last present
  std::vector<std::size_t> at_;  // where each of them starts in the memory
};

}  // namespace qv::x11
