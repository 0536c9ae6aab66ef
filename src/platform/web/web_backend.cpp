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

#include <cmath>
#include <ctime>
#include <string>
#include <vector>

#include "platform/core/backend.h"
#include "platform/core/services.h"
#include "platform/web/dom_keys.h"

// ---- The page's side, reached from here -----------------------------------------------------

// clang-format off
EM_JS(int, qv_page_open, (int width, int height), {
  return Module['qvPage'].open(width, height) ? 1 : 0;
});
EM_JS(void, qv_page_close, (), {
  Module['qvPage'].close();
});
EM_JS(void, qv_page_present, (const uint8_t* rgba, int bytes), {
  Module['qvPage'].present(HEAPU8.subarray(rgba, rgba + bytes));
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

class WebBackend : public Backend {
 public:
  ~WebBackend() override { close(); }

  // A page always has somewhere to draw.
  bool has_display() override { return true; }

  bool open(int width, int height, std::string* why) override {
    if (qv_page_open(width, height) == 0) {
      *why = "the page could not draw on its canvas";
      return false;
    }
    open_ = true;
    emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, 1, &WebBackend::on_key);
    return true;
  }

  void close() override {
    if (!open_) return;
    emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, 1, nullptr);
    qv_page_close();
    typed_.clear();
    open_ = false;
  }

  // Colour numbers through the palette into RGBA bytes, then onto the page.
  void present(const Frame& frame) override {
    if (!open_) return;
    const std::size_t count = static_cast<std::size_t>(frame.width) * frame.height;
    rgba_.resize(count * 4);
    uint8_t* p = rgba_.data();
    for (std::size_t i = 0; i < count; ++i, p += 4) {
      const uint32_t c = frame.rgb[frame.pixels[i] & 15];
      p[0] = static_cast<uint8_t>(c >> 16);
      p[1] = static_cast<uint8_t>(c >> 8);
      p[2] = static_cast<uint8_t>(c);
      p[3] = 255;
    }
    qv_page_present(rgba_.data(), static_cast<int>(rgba_.size()));
  }

  // The browser runs only while the program sleeps: when the pacer found no time to wait,
  // the page still gets its turn here, so that it draws and takes keys at every refresh.
  void pump(KeyQueue& keys) override {
    if (!yielded_) emscripten_sleep(0);
    yielded_ = false;
    // KeyQueue::push drops a keystroke that finds the queue full.
    for (Keystroke k : typed_) keys.push(k);
    typed_.clear();
  }

  double now() override { return emscripten_get_now() * 1e-3; }

  void wait_until(double moment) override {
    const double ms = (moment - now()) * 1e3;
    emscripten_sleep(ms > 0 ? static_cast<unsigned>(std::lround(ms)) : 0);
    yielded_ = true;
  }

  void tone(unsigned hz) override { qv_page_tone(hz); }

  long clock_seconds() override { return static_cast<long>(std::time(nullptr)); }

 private:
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
    return r.prevent_default ? 1 : 0;
  }

  bool open_ = false;
  bool yielded_ = false;
  std::vector<uint8_t> rgba_;
  std::vector<Keystroke> typed_;  // keystrokes since the last pump
};

}  // namespace

std::unique_ptr<Backend> make_web_backend() {
  return std::make_unique<WebBackend>();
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
