// The screensaver's backend: our scaler's output put into a window of another program,
// rectangle by rectangle, from memory shared with the X server where it can (else sent with
// each request), and the window's own events (its size, its visibility, its end) read from our
// own connection.

#include "platform/saver/foreign_window.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <poll.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <time.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

#include "platform/core/emulated_time.h"
#include "platform/desktop/signals.h"
#include "platform/picture/scaler.h"
#include "platform/saver/frame_rate.h"
#include "platform/x11/connection.h"
#include "platform/x11/shared_image.h"

namespace qv {
namespace {

using picture::kMaxSide;

// While nothing of the window can be seen, the sleep ends at least this often all the same
// (its events and the quit signals end it at once), so that it never rests on one event alone.
constexpr double kHiddenWake = 0.5;

// The window drawn into, and whether the server said it is gone, for the error handler.
volatile Window g_window = 0;
volatile std::sig_atomic_t g_window_gone = 0;

// The server answers a request on a window that was destroyed with BadWindow or BadDrawable;
// that is the window gone, not a fault. No other error is ours to report: the requests made
// here cannot fail otherwise while the window is there (the attaching of shared memory has a
// handler of its own, x11::attach_shared_memory), and Xlib's own handler would end the process
// with its text.
extern "C" int on_x_error(Display* /*display*/, XErrorEvent* e) {
  if ((e->error_code == BadWindow || e->error_code == BadDrawable) && e->resourceid == g_window) {
    g_window_gone = 1;
  }
  return 0;
}

// The processor time the process has used, in seconds.
double processor_seconds() {
  timespec ts{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

double monotonic_seconds() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

timespec as_timespec(double seconds) {
  timespec ts{};
  if (seconds <= 0) return ts;
  ts.tv_sec = static_cast<time_t>(seconds);
  ts.tv_nsec = static_cast<long>((seconds - static_cast<double>(ts.tv_sec)) * 1e9);
  ts.tv_nsec = std::clamp(ts.tv_nsec, 0L, 999'999'999L);
  return ts;
}

// The lowest bit of a colour mask and its width, to place an 8-bit channel in a pixel.
struct Channel {
  int shift = 0;
  int bits = 0;
  explicit Channel(unsigned long mask) {
    if (mask == 0) return;
    while ((mask & 1UL) == 0) {
      mask >>= 1;
      ++shift;
    }
    while ((mask & 1UL) != 0) {
      mask >>= 1;
      ++bits;
    }
  }
  unsigned long place(uint32_t value8) const {
    return bits >= 8 ? static_cast<unsigned long>(value8) << (shift + bits - 8)
                     : static_cast<unsigned long>(value8 >> (8 - bits)) << shift;
  }
};

class ForeignWindowBackend : public Backend {
 public:
  ForeignWindowBackend(unsigned long window, const desktop::Options& options)
      : named_(window), seeded_(options.seeded), seed_(options.seed), show_fps_(options.show_fps) {}

  ~ForeignWindowBackend() override {
    close();
    packed_.drop();
    if (display_ != nullptr) XCloseDisplay(display_);
    broken_pipe_.restore();
  }

  bool has_display() override {
    if (display_ != nullptr) return true;
    if (!no_display_.empty()) return false;
    broken_pipe_.ignore();
    display_ = XOpenDisplay(nullptr);
    if (display_ == nullptr) {
      no_display_ = x11::display_failure("no window system answered; is DISPLAY set?");
      broken_pipe_.restore();
      return false;
    }
    x11::watch_display_connection();
    XSetErrorHandler(on_x_error);
    shm_usable_ = XShmQueryExtension(display_) != 0;
    return true;
  }

  bool open(int /*width*/, int /*height*/, std::string* why) override {
    if (!has_display()) {
      *why = no_display_;
      return false;
    }
    signals_.install();
    if (window_ == 0 && !take_window(why)) {
      close();
      return false;
    }
    // The picture starts black, and takes its size from the first frame.
    picture_ = picture::SoftwarePicture{};
    resize_output(width_, height_);
    return true;
  }

  void close() override {
    signals_.restore();
    quit_pending_ = false;
    if (display_ == nullptr || window_ == 0) return;
    drop_image();
    drop_label();
    packed_.drop();
    if (gc_ != nullptr) XFreeGC(display_, gc_);
    gc_ = nullptr;
    // The daemon's window is left as it was, with none of our events selected on it.
    if (g_window_gone == 0) XSelectInput(display_, window_, NoEventMask);
    XSync(display_, False);
    window_ = 0;
    g_window = 0;
  }

  void present(const Frame& frame) override {
    if (window_ == 0) return;
    if (packed_.ready()) {
      // Where nothing of the window can be seen, the frame only goes into the picture.
      const bool shown = visible() && g_window_gone == 0;
      packed_.present(picture_, frame, shown, whole_pending_);
      if (shown) {
        whole_pending_ = false;
        picture_shown();
      }
      return;
    }
    picture_.present(frame, &sent_);
    if (!visible()) return;
    if (whole_pending_) {
      send_whole();
    } else {
      for (const FrameRect& r : sent_) send(r);
      finish_sending();
    }
    picture_shown();
  }

  // Takes in the window's events (never a keystroke). While nothing of the window can be seen,
  // it sleeps here until that changes or the program is to end, so that the program's drawing
  // stops with it: the pacer finds real time run ahead afterwards and carries on from then.
  void pump(KeyQueue& /*keys*/) override {
    if (display_ == nullptr || window_ == 0) {
      take_signals();
      return;
    }
    handle_events();
    while (!quit_pending_ && !visible()) {
      sleep_on_events(monotonic_seconds() + kHiddenWake);
      handle_events();
    }
    if (whole_pending_ && !quit_pending_) send_whole();
    if (show_fps_ && frame_rate_.tick(monotonic_seconds(), processor_seconds())) {
      make_label();
      put_label();
    }
    XFlush(display_);
  }

  bool take_quit_request() override {
    if (!quit_pending_) return false;
    quit_pending_ = false;
    return true;
  }

  double now() override { return monotonic_seconds(); }

  void wait_until(double moment) override {
    const timespec ts = as_timespec(moment);
    // A quit signal cuts the sleep short: the pacer's pump that follows ends the program.
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &ts, nullptr) == EINTR) {
      if (desktop::QuitSignals::pending()) return;
    }
  }

  double wait_for_event(double moment) override {
    if (display_ == nullptr) {
      wait_until(moment);
      return now();
    }
    sleep_on_events(moment);
    return now();
  }

  // A screensaver makes no sound.
  void tone(unsigned /*hz*/) override {}

  // With a seed the calendar starts at it and runs on emulated time, as in the window.
  long clock_seconds() override {
    if (seeded_) return static_cast<long>(seed_ + emu::now_ns / 1'000'000'000);
    return static_cast<long>(std::time(nullptr));
  }

 private:
  // Finds the window, learns its size and pixel format, and selects the events that tell of
  // its size, its visibility and its end.
  bool take_window(std::string* why) {
    const Window window = named_ != 0 ? named_ : DefaultRootWindow(display_);
    g_window = window;
    g_window_gone = 0;
    char id[32];
    std::snprintf(id, sizeof id, "0x%lx", window);
    XWindowAttributes a{};
    if (XGetWindowAttributes(display_, window, &a) == 0) {
      // A pixmap is a drawable too, but no window: nothing of it is ever seen.
      Window root = 0;
      int x = 0, y = 0;
      unsigned w = 0, h = 0, border = 0, depth = 0;
      const bool pixmap =
          XGetGeometry(display_, window, &root, &x, &y, &w, &h, &border, &depth) != 0;
      *why = pixmap ? std::string(id) + " is a pixmap, not a window"
                    : std::string("there is no window ") + id + " on the display";
      g_window = 0;
      return false;
    }
    if (a.c_class == InputOnly) {
      *why = std::string("the window ") + id + " is an InputOnly window, which cannot be drawn in";
      g_window = 0;
      return false;
    }
    if (a.visual == nullptr || a.depth < 15 ||
        (a.visual->c_class != TrueColor && a.visual->c_class != DirectColor)) {
      *why = "the window has " + std::to_string(a.depth) +
             " bits per pixel without true colours; sixteen colours of 64 need true colours";
      g_window = 0;
      return false;
    }
    window_ = window;
    visual_ = a.visual;
    depth_ = a.depth;
    mapped_ = a.map_state != IsUnmapped;
    obscured_ = false;
    width_ = a.width;
    height_ = a.height;
    XSelectInput(display_, window_, StructureNotifyMask | VisibilityChangeMask | ExposureMask);
    XGCValues values{};
    values.graphics_exposures = False;
    gc_ = XCreateGC(display_, window_, GCGraphicsExposures, &values);
    XSync(display_, False);
    if (g_window_gone != 0) {
      *why = "the window went away";
      return false;
    }
    return true;
  }

  bool visible() const { return mapped_ && !obscured_; }

  void handle_events() {
    while (XPending(display_) > 0) {
      XEvent e;
      XNextEvent(display_, &e);
      if (e.xany.window != window_) continue;
      switch (e.type) {
        case ConfigureNotify:
          if (e.xconfigure.width != width_ || e.xconfigure.height != height_) {
            resize_output(e.xconfigure.width, e.xconfigure.height);
          }
          break;
        case Expose:
          whole_pending_ = true;
          break;
        case MapNotify:
          mapped_ = true;
          whole_pending_ = true;
          break;
        case UnmapNotify:
          mapped_ = false;
          break;
        case VisibilityNotify:
          obscured_ = e.xvisibility.state == VisibilityFullyObscured;
          if (!obscured_) whole_pending_ = true;
          break;
        case DestroyNotify:
          g_window_gone = 1;
          break;
        default:
          break;
      }
    }
    take_signals();
  }

  void take_signals() {
    bool interrupt_key = false;
    if (signals_.take(&interrupt_key)) quit_pending_ = true;
    // A window gone is the end of the screensaver's work, as a quit request is.
    if (g_window_gone != 0 && window_ != 0) quit_pending_ = true;
  }

  // Sleeps until the moment, an event from the server, or a quit signal.
  void sleep_on_events(double moment) {
    if (XPending(display_) > 0 || desktop::QuitSignals::pending() || g_window_gone != 0) return;
    pollfd fds[2] = {{ConnectionNumber(display_), POLLIN, 0},
                     {desktop::QuitSignals::wake_fd(), POLLIN, 0}};
    const timespec ts = as_timespec(moment - monotonic_seconds());
    ppoll(fds, fds[1].fd >= 0 ? 2 : 1, &ts, nullptr);
  }

  // A new size of the window: a new output, the bars and the whole picture painted into it.
  // A window larger than the largest side (a root window of many screens) shows the picture
  // in its top left part of that side.
  void resize_output(int w, int h) {
    width_ = w;
    height_ = h;
    if (label_ != nullptr) make_label();
    const int ow = std::clamp(w, 1, kMaxSide);
    const int oh = std::clamp(h, 1, kMaxSide);
    drop_image();
    // Where it can be had, the changed rectangles go one after another through an image of
    // their own size in shared memory (x11::SharedImage); else through one of the window's
    // size.
    if (shm_usable_ && packed_.make(display_, window_, ow, oh)) {
      packed_.use_completion_events();
      picture_.set_packed_output(ow, oh);
      whole_pending_ = true;
      return;
    }
    if (shm_usable_) make_shared_image(ow, oh);
    if (image_ == nullptr) {
      image_ = XCreateImage(display_, visual_, static_cast<unsigned>(depth_), ZPixmap, 0, nullptr,
                            static_cast<unsigned>(ow), static_cast<unsigned>(oh), 32, 0);
    }
    if (image_ == nullptr) return;
    // The scaler's 0xAARRGGBB words are the server's pixels as they are when it keeps 32-bit
    // pixels with 8-bit channels in this order and in our byte order; else each pixel sent is
    // converted into the image in the server's format.
    const uint32_t one = 1;
    const bool little = *reinterpret_cast<const uint8_t*>(&one) == 1;
    direct_ = image_->bits_per_pixel == 32 && image_->red_mask == 0xFF0000 &&
              image_->green_mask == 0xFF00 && image_->blue_mask == 0xFF &&
              image_->byte_order == (little ? LSBFirst : MSBFirst) &&
              image_->bytes_per_line % 4 == 0;
    uint32_t* out = nullptr;
    int pitch = ow;
    if (direct_ && shared_) {
      out = reinterpret_cast<uint32_t*>(image_->data);
      pitch = image_->bytes_per_line / 4;
    } else {
      output_.assign(static_cast<std::size_t>(ow) * oh, 0xFF000000U);
      out = output_.data();
      if (direct_ && image_->bytes_per_line == ow * 4) {
        image_->data = reinterpret_cast<char*>(output_.data());
      } else if (!shared_) {
        direct_ = false;
        converted_.assign(static_cast<std::size_t>(image_->bytes_per_line) * oh, 0);
        image_->data = converted_.data();
      } else {
        direct_ = false;
      }
    }
    output_pitch_ = pitch;
    picture_.set_output(out, pitch, ow, oh);
    whole_pending_ = true;
  }

  // An image in memory shared with the server; none when the server cannot attach it, and
  // then none is tried again.
  void make_shared_image(int ow, int oh) {
    shm_ = XShmSegmentInfo{};
    image_ = XShmCreateImage(display_, visual_, static_cast<unsigned>(depth_), ZPixmap, nullptr,
                             &shm_, static_cast<unsigned>(ow), static_cast<unsigned>(oh));
    if (image_ == nullptr) {
      shm_usable_ = false;
      return;
    }
    const std::size_t bytes = static_cast<std::size_t>(image_->bytes_per_line) * image_->height;
    if (x11::attach_shared_memory(display_, bytes, &shm_)) {
      image_->data = shm_.shmaddr;
      shared_ = true;
      return;
    }
    XDestroyImage(image_);
    image_ = nullptr;
    shm_usable_ = false;
  }

  void drop_image() {
    if (image_ == nullptr) return;
    if (shared_) {
      XShmDetach(display_, &shm_);
      XSync(display_, False);
      shmdt(shm_.shmaddr);
      shared_ = false;
    }
    image_->data = nullptr;  // ours, not Xlib's to free
    XDestroyImage(image_);
    image_ = nullptr;
  }

  void send_whole() {
    whole_pending_ = false;
    if (packed_.ready()) {
      if (g_window_gone == 0) packed_.send_whole(picture_);
    } else if (image_ != nullptr) {
      send(FrameRect{0, 0, image_->width, image_->height});
      finish_sending();
    }
    put_label();
  }

  // A present reached the window: counted for the frame rate, whose label goes back over it.
  void picture_shown() {
    if (!show_fps_) return;
    frame_rate_.shown();
    put_label();
  }

  // The label of the frame rate in the server's pixel format, at a size for the window's:
  // larger on a larger window, as a text of the window's own size would be.
  void make_label() {
    drop_label();
    const int side = std::min(std::clamp(width_, 1, kMaxSide), std::clamp(height_, 1, kMaxSide));
    const saver::Label label = saver::draw_label(frame_rate_.lines(), std::max(1, side / 480));
    if (label.width == 0) return;
    label_ = XCreateImage(display_, visual_, static_cast<unsigned>(depth_), ZPixmap, 0, nullptr,
                          static_cast<unsigned>(label.width), static_cast<unsigned>(label.height),
                          32, 0);
    if (label_ == nullptr) return;
    label_data_.assign(static_cast<std::size_t>(label_->bytes_per_line) * label.height, 0);
    label_->data = label_data_.data();
    const Channel red(label_->red_mask);
    const Channel green(label_->green_mask);
    const Channel blue(label_->blue_mask);
    for (int y = 0; y < label.height; ++y) {
      for (int x = 0; x < label.width; ++x) {
        const uint32_t p = label.pixels[static_cast<std::size_t>(y) * label.width + x];
        XPutPixel(
            label_, x, y,
            red.place((p >> 16) & 0xFF) | green.place((p >> 8) & 0xFF) | blue.place(p & 0xFF));
      }
    }
  }

  void drop_label() {
    if (label_ == nullptr) return;
    label_->data = nullptr;  // ours, not Xlib's to free
    XDestroyImage(label_);
    label_ = nullptr;
  }

  // The label in the window's bottom left corner, over whatever was sent there.
  void put_label() {
    if (label_ == nullptr || g_window_gone != 0 || !visible()) return;
    const int bottom = std::clamp(height_, 1, kMaxSide);
    if (label_->height > bottom) return;
    XPutImage(display_, window_, gc_, label_, 0, 0, 0, bottom - label_->height,
              static_cast<unsigned>(label_->width), static_cast<unsigned>(label_->height));
  }

  // The server is done with what was sent before our scaler writes into the shared memory
  // again.
  void finish_sending() {
    if (shared_ && image_ != nullptr) XSync(display_, False);
  }

  void send(const FrameRect& r) {
    if (image_ == nullptr || g_window_gone != 0 || r.w <= 0 || r.h <= 0) return;
    if (!direct_) convert(r);
    const auto w = static_cast<unsigned>(r.w);
    const auto h = static_cast<unsigned>(r.h);
    if (shared_) {
      XShmPutImage(display_, window_, gc_, image_, r.x, r.y, r.x, r.y, w, h, False);
    } else {
      XPutImage(display_, window_, gc_, image_, r.x, r.y, r.x, r.y, w, h);
    }
  }

  // The output rectangle in the server's own pixel format.
  void convert(const FrameRect& r) {
    const Channel red(image_->red_mask);
    const Channel green(image_->green_mask);
    const Channel blue(image_->blue_mask);
    for (int y = r.y; y < r.y + r.h; ++y) {
      const uint32_t* row = output_.data() + static_cast<std::ptrdiff_t>(y) * output_pitch_;
      for (int x = r.x; x < r.x + r.w; ++x) {
        const uint32_t p = row[x];
        XPutPixel(
            image_, x, y,
            red.place((p >> 16) & 0xFF) | green.place((p >> 8) & 0xFF) | blue.place(p & 0xFF));
      }
    }
  }

  const unsigned long named_;  // the window asked for; 0 for the root window
  const bool seeded_;
  const uint32_t seed_;
  const bool show_fps_;
  saver::FrameRate frame_rate_;
  XImage* label_ = nullptr;  // the frame rate's label in the server's format; none yet
  std::vector<char> label_data_;
  Display* display_ = nullptr;
  std::string no_display_;
  Window window_ = 0;
  Visual* visual_ = nullptr;
  int depth_ = 0;
  GC gc_ = nullptr;
  int width_ = 0, height_ = 0;
  bool mapped_ = false;
  bool obscured_ = false;
  bool whole_pending_ = false;  // the whole output is to be sent at the next chance
  bool quit_pending_ = false;
  picture::SoftwarePicture picture_;
  std::vector<uint32_t> output_;  // the scaler's output, the window's size
  std::vector<char> converted_;   // the output in the server's format, where it differs
  int output_pitch_ = 0;
  XImage* image_ = nullptr;
  bool direct_ = true;
  bool shm_usable_ = false;  // the server has the shared-memory extension and can attach ours
  bool shared_ = false;      // image_ lies in memory shared with the server
  XShmSegmentInfo shm_{};
  std::vector<FrameRect> sent_;
  x11::SharedImage packed_;  // the shared image of packed rectangles, where it can be had
  desktop::QuitSignals signals_;
  desktop::BrokenPipeIgnored broken_pipe_;
};

}  // namespace

std::unique_ptr<Backend> make_foreign_window_backend(unsigned long window,
                                                     const desktop::Options& options) {
  return std::make_unique<ForeignWindowBackend>(window, options);
}

}  // namespace qv
