// The browser backend: the picture on the page's canvas at 4:3, keystrokes from the page's key
// events through the shared keyboard table, the tone through Web Audio, and the page's clock.
// The program's blocking loop runs unchanged: each wait of the pacer gives the browser its
// turn (Asyncify unwinds the stack and resumes it after the sleep), so the page keeps drawing
// and taking keys while the program thinks it sleeps.

#include "platform/web/web_backend.h"

#include <emscripten.h>
#include <emscripten/html5.h>
#include <stdio.h>
#include <sys/types.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <span>
#include <string>
#include <vector>

#include "platform/core/backend.h"
#include "platform/core/emulated_time.h"
#include "platform/core/given_keys.h"
#include "platform/core/services.h"
#include "platform/picture/frame_argb.h"
#include "platform/picture/scaler.h"
#include "platform/web/dom_keys.h"

// ---- The page's side, reached from here -----------------------------------------------------

// clang-format off
EM_JS(int, qv_page_open, (int width, int height), {
  return Module['qvPage'].open(width, height) ? 1 : 0;
});
EM_JS(void, qv_page_close, (), {
  Module['qvPage'].close();
});
EM_JS(void, qv_page_present, (const uint32_t* picture, int width, int height, const int* rects,
                              int count, const uint32_t* view, int view_width, int view_height,
                              const int* view_rects, int view_count), {
  Module['qvPage'].present(HEAPU8.buffer, picture, width, height,
                           HEAP32.subarray(rects >> 2, (rects >> 2) + count * 4), view,
                           view_width, view_height,
                           HEAP32.subarray(view_rects >> 2, (view_rects >> 2) + view_count * 4));
});
EM_JS(int, qv_page_view_width, (), {
  return Module['qvPage'].viewWidth;
});
EM_JS(int, qv_page_view_height, (), {
  return Module['qvPage'].viewHeight;
});
EM_JS(int, qv_page_hidden, (), {
  return document.hidden ? 1 : 0;
});
EM_JS(int, qv_page_checks_presents, (), {
  return Module['qvPage'].checkPresents ? 1 : 0;
});
EM_JS(void, qv_page_check_present, (const uint32_t* whole, int width, int height,
                                    const uint32_t* view, int view_width, int view_height), {
  Module['qvPage'].checkPresent(HEAPU8.buffer, whole, width, height, view, view_width,
                                view_height);
});
EM_ASYNC_JS(void, qv_page_sleep, (double ms), {
  await Module['qvPage'].sleep(ms);
});
EM_JS(void, qv_page_wake, (), {
  Module['qvPage'].wake();
});
EM_JS(void, qv_page_toggle_full_screen, (), {
  Module['qvPage'].toggleFullScreen();
});
EM_JS(void, qv_page_tone, (unsigned hz), {
  Module['qvPage'].tone(hz);
});
EM_JS(void, qv_page_write, (const char* text, int bytes), {
  Module['qvPage'].write(UTF8ToString(text, bytes));
});
EM_ASYNC_JS(void, qv_page_wait_for_line, (), {
  await Module['qvPage'].readLine();
});
EM_JS(int, qv_page_take_input, (char* buf, int size), {
  const bytes = Module['qvPage'].takeInput(size);
  HEAPU8.set(bytes, buf);
  return bytes.length;
});
EM_JS(void, qv_page_finished, (), {
  Module['qvPage'].finished();
});
// clang-format on

namespace qv {
namespace {

// Opaque black as the canvas holds it in memory, the view's bars.
constexpr uint32_t kBlack = 0xFF000000u;

// ---- Text screen ----------------------------------------------------------------------------

ssize_t read_page(void* /*cookie*/, char* buf, size_t size) {
  const int max = static_cast<int>(std::min<size_t>(size, 4096));
  for (;;) {
    const int n = qv_page_take_input(buf, max);
    if (n > 0) return n;
    qv_page_wait_for_line();
  }
}

ssize_t write_page(void* /*cookie*/, const char* buf, size_t size) {
  qv_page_write(buf, static_cast<int>(size));
  return static_cast<ssize_t>(size);
}

// ---- The backend ----------------------------------------------------------------------------

int g_opened_height = 0;

class WebBackend : public Backend {
 public:
  explicit WebBackend(uint32_t seed) : seed_(seed) {}
  ~WebBackend() override { close(); }

  // A page always has somewhere to draw.
  bool has_display() override { return true; }

  bool open(int width, int height, std::string* why) override {
    if (qv_page_open(width, height) == 0) {
      *why = "the page could not draw on its canvas";
      return false;
    }
    open_ = true;
    g_opened_height = height;
    hidden_ = qv_page_hidden() != 0;
    emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, 1, &WebBackend::on_key);
    emscripten_set_visibilitychange_callback(this, 1, &WebBackend::on_visibility);
    return true;
  }

  void close() override {
    if (!open_) return;
    emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, 1, nullptr);
    emscripten_set_visibilitychange_callback(nullptr, 1, nullptr);
    qv_page_close();
    typed_.clear();
    open_ = false;
  }

  // Behind another tab nothing is presented, and the changes are not even gathered into
  // rectangles: the page asks for the whole picture when it is shown again.
  bool shows_picture() override { return !hidden_; }

  // The changed rectangles through the palette's lookup table into the picture's RGBA pixels,
  // and from them into the view's: the picture's area in device pixels, crisp at 4:3 as the
  // window's own scaler makes it, so that the browser shows it pixel for pixel and scales
  // nothing. Only those rectangles go to the page; behind another tab the pacer presents
  // nothing (shows_picture).
  void present(const Frame& frame) override {
    if (!open_) return;
    bool whole = frame.width != width_ || frame.height != height_;
    if (whole) {
      width_ = frame.width;
      height_ = frame.height;
      rgba_.assign(static_cast<std::size_t>(width_) * height_, kBlack);
    }
    const int vw = qv_page_view_width();
    const int vh = qv_page_view_height();
    const bool new_view = whole || vw != view_width_ || vh != view_height_;
    whole = whole || new_view;
    // A new palette changes every pixel, not the view's size.
    if (!lut_valid_ || !std::equal(std::begin(frame.rgb), std::end(frame.rgb), lut_rgb_)) {
      build_lut(frame.rgb);
      whole = true;
    }
    if (new_view) {
      view_width_ = vw;
      view_height_ = vh;
      view_.assign(static_cast<std::size_t>(std::max(vw, 0)) * std::max(vh, 0), kBlack);
      if (vw > 0 && vh > 0) scaler_.configure(width_, height_, vw, vh);
    }
    const FrameRect all{0, 0, frame.width, frame.height};
    const std::span<const FrameRect> rects =
        whole ? std::span<const FrameRect>(&all, 1) : changed_rects(frame, all);
    rects_.clear();
    for (const FrameRect& changed : rects) {
      const FrameRect r = picture::clipped(changed, width_, height_);
      if (r.w == 0 || r.h == 0) continue;
      convert(frame, r);
      rects_.insert(rects_.end(), {r.x, r.y, r.w, r.h});
    }
    // Every rectangle is converted before any is scaled: the filter of one reads the pixels
    // next to it, which may belong to another.
    view_rects_.clear();
    if (vw > 0 && vh > 0) {
      if (new_view) scaler_.paint_bars(view_.data(), vw);
      if (whole) {
        const FrameRect& p = scaler_.picture();
        scaler_.scale(rgba_.data(), width_, view_.data(), vw, p);
        if (new_view) {
          view_rects_.insert(view_rects_.end(), {0, 0, vw, vh});
        } else {
          view_rects_.insert(view_rects_.end(), {p.x, p.y, p.w, p.h});
        }
      } else {
        for (std::size_t i = 0; i < rects_.size(); i += 4) {
          const FrameRect o =
              scaler_.reach(FrameRect{rects_[i], rects_[i + 1], rects_[i + 2], rects_[i + 3]});
          if (o.w == 0 || o.h == 0) continue;
          scaler_.scale(rgba_.data(), width_, view_.data(), vw, o);
          view_rects_.insert(view_rects_.end(), {o.x, o.y, o.w, o.h});
        }
      }
    }
    if (rects_.empty() && !new_view) return;
    qv_page_present(rgba_.data(), width_, height_, rects_.data(),
                    static_cast<int>(rects_.size() / 4), view_.data(), vw, vh, view_rects_.data(),
                    static_cast<int>(view_rects_.size() / 4));
    if (qv_page_checks_presents() != 0) check(frame);
  }

  // The browser runs only while the program sleeps: when the pacer found no time to wait,
  // the page still gets its turn here, so that it draws and takes keys at every refresh.
  void pump(KeyQueue& keys) override {
    if (!yielded_) emscripten_sleep(0);
    yielded_ = false;
    view_moved();
    for (Keystroke k : typed_) keys.type(k);
    typed_.clear();
  }

  double now() override { return emscripten_get_now() * 1e-3; }

  void wait_until(double moment) override {
    const double ms = (moment - now()) * 1e3;
    emscripten_sleep(ms > 0 ? static_cast<unsigned>(std::lround(ms)) : 0);
    yielded_ = true;
  }

  // Asleep in the browser until a key, the page being shown or hidden, or the moment: the page
  // does nothing meanwhile.
  double wait_for_event(double moment) override {
    if (typed_.empty()) qv_page_sleep(std::max(0.0, (moment - now()) * 1e3));
    yielded_ = true;
    view_moved();
    return now();
  }

  void tone(unsigned hz) override { qv_page_tone(hz); }

  long clock_seconds() override {
    return static_cast<long>(seed_ + (emu::now_ns - given_keys::opened_ns()) / 1'000'000'000);
  }

 private:
  // Each colour number's RGBA pixel as the canvas holds it in memory (red first), for one
  // palette: built when the palette changes, not at every present.
  void build_lut(const uint32_t* rgb) {
    for (int i = 0; i < 16; ++i) {
      lut_rgb_[i] = rgb[i];
      const uint32_t r = (rgb[i] >> 16) & 0xFF;
      const uint32_t g = (rgb[i] >> 8) & 0xFF;
      const uint32_t b = rgb[i] & 0xFF;
      lut_[i] = r | g << 8 | b << 16 | 0xFF000000u;
    }
    lut_valid_ = true;
  }

  // The rectangle's pixels into the picture's.
  // The window's conversion writes 0xAARRGGBB; given each colour with red and blue swapped, it
  // writes the canvas's byte order, red first (16 pixels at a time in the page's SIMD).
  void convert(const Frame& frame, const FrameRect& r) {
    Frame swapped = frame;
    for (int i = 0; i < 16; ++i) swapped.rgb[i] = lut_[i] & 0xFFFFFFu;
    picture::rect_to_argb(swapped, r,
                          rgba_.data() + static_cast<std::size_t>(r.y) * frame.width + r.x,
                          frame.width * 4);
  }

  // A new size of the picture's area (the page laid out anew) takes a whole present: the
  // frozen picture or the help window is redrawn at once at its new size.
  void view_moved() {
    if (!open_ || hidden_) return;
    if (qv_page_view_width() != view_width_ || qv_page_view_height() != view_height_) {
      request_whole_present();
    }
  }

  // For the page's own test: the whole frame converted and scaled afresh, which the page
  // compares with what its changed-rectangle presents have left on the picture and the view.
  void check(const Frame& frame) {
    whole_.resize(static_cast<std::size_t>(frame.width) * frame.height);
    for (std::size_t i = 0; i < whole_.size(); ++i) whole_[i] = lut_[frame.pixels[i] & 15];
    whole_view_.assign(view_.size(), kBlack);
    if (view_width_ > 0 && view_height_ > 0) {
      scaler_.paint_bars(whole_view_.data(), view_width_);
      scaler_.scale(whole_.data(), frame.width, whole_view_.data(), view_width_, scaler_.picture());
    }
    qv_page_check_present(whole_.data(), frame.width, frame.height, whole_view_.data(), view_width_,
                          view_height_);
  }

  // Called by the browser for each key-down while the picture is shown, between the program's
  // sleeps. Returns whether the browser's own handling of the key is stopped.
  static EM_BOOL on_key(int /*type*/, const EmscriptenKeyboardEvent* e, void* user) {
    auto* self = static_cast<WebBackend*>(user);
    web::DomKeyDown down;
    down.code = e->code;
    down.key = e->key;
    down.shift = e->shiftKey != 0;
    down.ctrl = e->ctrlKey != 0;
    down.alt = e->altKey != 0;
    down.meta = e->metaKey != 0;
    down.repeat = e->repeat != 0;
    const web::DomKeyResult r = web::map_dom_key_down(down);
    if (r.action == keys::KeyAction::kToggleFullScreen) qv_page_toggle_full_screen();
    self->typed_.insert(self->typed_.end(), r.keystrokes.begin(), r.keystrokes.end());
    if (!r.keystrokes.empty()) qv_page_wake();
    return r.prevent_default ? 1 : 0;
  }

  // Shown again, the page gets the whole picture at the next refresh.
  static EM_BOOL on_visibility(int /*type*/, const EmscriptenVisibilityChangeEvent* e, void* user) {
    auto* self = static_cast<WebBackend*>(user);
    const bool hidden = e->hidden != 0;
    if (self->hidden_ && !hidden) request_whole_present();
    self->hidden_ = hidden;
    qv_page_wake();
    return 0;
  }

  uint32_t seed_;
  bool open_ = false;
  bool yielded_ = false;
  bool hidden_ = false;
  bool lut_valid_ = false;
  uint32_t lut_rgb_[16] = {};
  uint32_t lut_[16] = {};
  int width_ = 0;
  int height_ = 0;
  int view_width_ = -1;  // the view's size in device pixels, as the page laid it out
  int view_height_ = -1;
  picture::Scaler scaler_;            // the picture into the view, for the view's size
  std::vector<uint32_t> rgba_;        // the picture as the canvas holds it (RGBA bytes)
  std::vector<uint32_t> view_;        // the view's pixels, the same way
  std::vector<uint32_t> whole_;       // the check's whole conversion
  std::vector<uint32_t> whole_view_;  // and its whole scaling
  std::vector<int> rects_;            // x, y, w, h of each picture rectangle put at this present
  std::vector<int> view_rects_;       // and of each view rectangle
  std::vector<Keystroke> typed_;      // keystrokes since the last pump
};

}  // namespace

std::unique_ptr<Backend> make_web_backend(uint32_t seed) {
  return std::make_unique<WebBackend>(seed);
}

int opened_height() {
  return g_opened_height;
}

void use_page_text_screen() {
  cookie_io_functions_t in_io{};
  in_io.read = read_page;
  cookie_io_functions_t out_io{};
  out_io.write = write_page;
  std::FILE* in = fopencookie(nullptr, "r", in_io);
  std::FILE* out = fopencookie(nullptr, "w", out_io);
  // Written as it is printed, so that a question shows before its answer is awaited.
  if (out != nullptr) std::setvbuf(out, nullptr, _IONBF, 0);
  set_text_streams(in, out);
}

void page_finished() {
  qv_page_finished();
}

}  // namespace qv
