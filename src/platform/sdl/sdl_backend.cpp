// The SDL2 backend: the picture in a resizable window at 4:3, keystrokes from the window's key
// and text events, the tone as a square wave on the audio device, and the monotonic clock the
// pacer sleeps on.

#include "platform/sdl/sdl_backend.h"

#include <SDL.h>
#include <SDL_opengl.h>
#include <time.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/backend.h"
#include "platform/core/services.h"
#include "platform/sdl/frame_argb.h"
#include "platform/sdl/scaler.h"
#include "platform/sdl/sdl_keys.h"
#include "platform/sdl/surroundings.h"
#include "platform/sdl/window_icon.h"

namespace qv {
namespace {

constexpr const char* kTitle = "Quorvane";
constexpr int kDefaultWidth = 1280;
constexpr int kDefaultHeight = 960;
// The longest window side. Without a window manager to hold a window to its largest size, it
// can be made as large as the X server allows (32767 x 32767), and SDL's software renderer
// would then make a window surface whose size overflows its 32-bit arithmetic. 8192 holds
// any screen made today.
constexpr int kMaxSide = 8192;

// ---- Signals ----------------------------------------------------------------------------------

// SIGINT, SIGTERM and SIGHUP while the window is open ask the program to leave through its own
// ending: the next pump finds the request and the pacer ends the program. A second signal
// before that has happened (the program no longer pumps) takes the default action, so a stuck
// program can still be stopped. While no window is open, at the display question and at the
// parting text, the default action stands: the program ends at once, and as it holds nothing
// that needs undoing there, that loses nothing.
volatile std::sig_atomic_t g_quit_signal = 0;
// The interrupt came from the terminal's interrupt key, which the terminal has echoed.
volatile std::sig_atomic_t g_interrupt_key = 0;

extern "C" void on_quit_signal(int sig, siginfo_t* info, void* /*context*/) {
  if (g_quit_signal != 0) {
    std::signal(sig, SIG_DFL);
    std::raise(sig);
    return;
  }
  // The terminal's signals come from the kernel; kill() and the like say who sent them.
  g_interrupt_key = sig == SIGINT && info != nullptr && info->si_code == SI_KERNEL;
  g_quit_signal = sig;
}

class QuitSignals {
 public:
  // A signal that was ignored when the program started (as a shell does for background jobs)
  // stays ignored.
  void install() {
    if (installed_) return;
    g_quit_signal = 0;
    g_interrupt_key = 0;
    struct sigaction sa {};
    sa.sa_sigaction = on_quit_signal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART | SA_SIGINFO;
    for (Saved& s : saved_) {
      sigaction(s.sig, nullptr, &s.old);
      if (s.old.sa_handler != SIG_IGN) sigaction(s.sig, &sa, nullptr);
    }
    installed_ = true;
  }
  void restore() {
    if (!installed_) return;
    for (const Saved& s : saved_) sigaction(s.sig, &s.old, nullptr);
    installed_ = false;
  }
  // Whether a signal came since the last call; *interrupt_key tells whether it was the
  // terminal's interrupt key.
  bool take(bool* interrupt_key) {
    if (g_quit_signal == 0) return false;
    *interrupt_key = g_interrupt_key != 0;
    g_quit_signal = 0;
    return true;
  }

 private:
  struct Saved {
    int sig;
    struct sigaction old;
  };
  bool installed_ = false;
  Saved saved_[3] = {{SIGINT, {}}, {SIGTERM, {}}, {SIGHUP, {}}};
};

// While the video system runs, a write into the X connection after its other end has gone
// (the server killed, the window's client killed) must fail with an error, so that the X
// library finds the connection broken and ends the program with its message (see
// surroundings.h); SIGPIPE's default action would end it at once, silently, with status 141.
class BrokenPipeIgnored {
 public:
  void ignore() {
    if (ignoring_) return;
    struct sigaction sa {};
    sa.sa_handler = SIG_IGN;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGPIPE, &sa, &old_);
    ignoring_ = true;
  }
  void restore() {
    if (!ignoring_) return;
    sigaction(SIGPIPE, &old_, nullptr);
    ignoring_ = false;
  }

 private:
  bool ignoring_ = false;
  struct sigaction old_ {};
};

// ---- Tone -------------------------------------------------------------------------------------

constexpr int kSampleRate = 48000;
// About a fifth of full scale: the PC speaker was loud, but a square wave at full scale hurts.
constexpr int16_t kAmplitude = 6000;

struct ToneState {
  std::atomic<unsigned> hz{0};
  double phase = 0.0;  // 0..1 through one period; touched by the audio thread only
};

// The audio thread's fill: a square wave at the tone's frequency, silence when it is off or
// above what the sample rate can carry.
void SDLCALL fill_tone(void* user, Uint8* stream, int len) {
  auto* t = static_cast<ToneState*>(user);
  const unsigned hz = t->hz.load(std::memory_order_relaxed);
  if (hz == 0 || hz >= kSampleRate / 2) {
    std::memset(stream, 0, static_cast<std::size_t>(len));
    return;
  }
  const double step = static_cast<double>(hz) / kSampleRate;
  const int samples = len / static_cast<int>(sizeof(int16_t));
  for (int i = 0; i < samples; ++i) {
    const int16_t v = t->phase < 0.5 ? kAmplitude : static_cast<int16_t>(-kAmplitude);
    std::memcpy(stream + static_cast<std::ptrdiff_t>(i) * sizeof v, &v, sizeof v);
    t->phase += step;
    if (t->phase >= 1.0) t->phase -= 1.0;
  }
}

// ---- Picture geometry -------------------------------------------------------------------------

// The largest 4:3 rectangle centred in an output of w x h pixels.
SDL_Rect letterbox(int w, int h) {
  const FrameRect r = sdl::letterbox(w, h);
  return SDL_Rect{r.x, r.y, r.w, r.h};
}

int ceil_div(int a, int b) {
  return (a + b - 1) / b;
}

// Whether SDL_VIDEODRIVER names this driver (it may hold a comma-separated list).
bool asked_for(std::string_view driver) {
  const char* hint = SDL_getenv("SDL_VIDEODRIVER");
  if (hint == nullptr) return false;
  std::string_view list = hint;
  while (!list.empty()) {
    const std::size_t comma = list.find(',');
    const std::string_view name = list.substr(0, comma);
    if (name.size() == driver.size() &&
        SDL_strncasecmp(name.data(), driver.data(), driver.size()) == 0) {
      return true;
    }
    if (comma == std::string_view::npos) break;
    list.remove_prefix(comma + 1);
  }
  return false;
}

// Whether the machine has a GPU that GL could draw with: a DRM device node, or the device of
// NVIDIA's own driver. Elsewhere than on Linux nothing is known, so a GPU is assumed.
bool gpu_device_present() {
#ifdef __linux__
  std::error_code ec;
  if (std::filesystem::exists("/dev/nvidia0", ec)) return true;
  for (const auto& entry : std::filesystem::directory_iterator("/dev/dri", ec)) {
    const std::string name = entry.path().filename().string();
    if (name.rfind("card", 0) == 0 || name.rfind("renderD", 0) == 0) return true;
  }
  return false;
#else
  return true;
#endif
}

double monotonic_seconds() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

// ---- The backend ------------------------------------------------------------------------------

class SdlBackend : public Backend {
 public:
  SdlBackend() {
    // Signals are ours to handle (see QuitSignals); SDL's own handlers would turn them into
    // quit events even while no window is open to read them.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    sdl::quiet_libraries();
  }

  ~SdlBackend() override {
    close();
    if (audio_ != 0) SDL_CloseAudioDevice(audio_);
    SDL_Quit();
  }

  // Asked once: a window system that did not answer is not asked again in this run, which
  // also keeps the libraries' own complaints about it to one.
  bool has_display() override {
    if (video_) return true;
    if (!no_display_.empty()) return false;
    broken_pipe_.ignore();
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
      const std::string why = SDL_GetError();
      no_display_ = sdl::display_failure(why.empty() ? "the video system would not start" : why);
      broken_pipe_.restore();
      return false;
    }
    // Without a window system SDL quietly falls back to drivers that show nothing.
    const char* driver = SDL_GetCurrentVideoDriver();
    const std::string_view name = driver != nullptr ? driver : "";
    if ((name == "offscreen" || name == "dummy") && !asked_for(name)) {
      SDL_QuitSubSystem(SDL_INIT_VIDEO);
      no_display_ = sdl::display_failure("no window system answered; is DISPLAY set?");
      broken_pipe_.restore();
      return false;
    }
    sdl::watch_display_connection();
    held_keys_.enable();
    video_ = true;
    return true;
  }

  bool open(int width, int height, std::string* why) override {
    if (!has_display()) {
      *why = no_display_;
      return false;
    }
    // Before the window can be seen: a signal from then on finds the handler in place.
    signals_.install();
    if (window_ == nullptr && !create_window(why)) {
      close();
      return false;
    }
    if (!create_picture(width, height)) {
      *why = SDL_GetError();
      close();
      return false;
    }
    SDL_StartTextInput();
    show_picture();
    return true;
  }

  void close() override {
    signals_.restore();
    if (window_ != nullptr) SDL_SetEventFilter(nullptr, nullptr);
    oversized_ = false;
    quit_pending_ = false;
    if (target_ != nullptr) SDL_DestroyTexture(target_);
    if (picture_ != nullptr) SDL_DestroyTexture(picture_);
    if (renderer_ != nullptr) SDL_DestroyRenderer(renderer_);
    if (window_ != nullptr) SDL_DestroyWindow(window_);
    target_ = picture_ = nullptr;
    renderer_ = nullptr;
    window_ = nullptr;
    surface_ = nullptr;
    software_ = false;
    if (video_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    video_ = false;
    broken_pipe_.restore();
  }

  // Where no GPU renders, our scaler redoes the changed rectangles in the window's own pixels
  // and only they are sent. Elsewhere the changed rectangles go through the palette straight
  // into the streaming texture, so only they are uploaded, and the GPU scales the picture.
  void present(const Frame& frame) override {
    if (software_) {
      present_surface(frame);
      return;
    }
    if (picture_ == nullptr) return;
    const FrameRect whole{0, 0, frame.width, frame.height};
    std::span<const FrameRect> rects = changed_rects(frame, whole);
    if (frame.width != picture_w_ || frame.height != picture_h_) {
      if (!create_picture(frame.width, frame.height)) return;
      rects = {&whole, 1};
    }
    for (const FrameRect& changed : rects) {
      const FrameRect r = sdl::clipped(changed, frame.width, frame.height);
      if (r.w == 0 || r.h == 0) continue;
      const SDL_Rect area{r.x, r.y, r.w, r.h};
      void* pixels = nullptr;
      int pitch = 0;
      if (SDL_LockTexture(picture_, &area, &pixels, &pitch) != 0) return;
      sdl::rect_to_argb(frame, r, pixels, pitch);
      SDL_UnlockTexture(picture_);
    }
    show_picture();
  }

  void pump(KeyQueue& keys) override {
    if (video_) {
      SDL_Event e;
      while (SDL_PollEvent(&e) != 0) handle(e);
      if (oversized_) {
        oversized_ = false;
        int w = 0;
        int h = 0;
        SDL_GetWindowSize(window_, &w, &h);
        SDL_SetWindowSize(window_, std::min(w, kMaxSide), std::min(h, kMaxSide));
      }
      reader_.flush(typed_);
      // A keystroke that finds the type-ahead buffer full is lost, as on the PC.
      for (Keystroke k : typed_) keys.push(k);
      typed_.clear();
    }
    bool interrupt_key = false;
    if (signals_.take(&interrupt_key)) {
      quit_pending_ = true;
      if (interrupt_key) text_after_interrupt();
    }
  }

  bool take_quit_request() override {
    if (!quit_pending_) return false;
    quit_pending_ = false;
    return true;
  }

  double now() override { return monotonic_seconds(); }

  void wait_until(double moment) override {
    timespec ts{};
    ts.tv_sec = static_cast<time_t>(moment);
    ts.tv_nsec = static_cast<long>((moment - static_cast<double>(ts.tv_sec)) * 1e9);
    if (ts.tv_nsec >= 1'000'000'000) ts.tv_nsec = 999'999'999;
    if (ts.tv_nsec < 0) ts.tv_nsec = 0;
    // A quit signal cuts the sleep short: the pacer's pump that follows ends the program.
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &ts, nullptr) == EINTR) {
      if (g_quit_signal != 0) return;
    }
  }

  void tone(unsigned hz) override {
    if (audio_ == 0) {
      if (hz == 0 || audio_failed_) return;
      if (!open_audio()) return;
    }
    tone_.hz.store(hz, std::memory_order_relaxed);
    SDL_PauseAudioDevice(audio_, hz == 0 ? 1 : 0);
  }

  long clock_seconds() override { return static_cast<long>(std::time(nullptr)); }

 private:
  bool create_window(std::string* why) {
    int w = kDefaultWidth;
    int h = kDefaultHeight;
    SDL_Rect usable{};
    if (SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.w > 0 && usable.h > 0 &&
        (usable.w < w || usable.h < h)) {
      const SDL_Rect fit = letterbox(usable.w, usable.h);
      w = fit.w;
      h = fit.h;
    }
    // Hidden until its renderer is settled, which can take a second window.
    const Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_HIDDEN;
    // A GL that rasterises on the CPU (Mesa's llvmpipe without a GPU, under Xvfb, in many
    // virtual machines) spends several times the CPU that our own scaling needs for the same
    // picture, drawn straight into the window's framebuffer. Unless the user named a renderer,
    // that path is taken there, as it is when the user names SDL's software renderer. With no
    // GPU device at all, any GL would be such a one, and trying it would cost some 70 MB of its
    // libraries and 50 ms of start-up for nothing.
    const char* named = SDL_GetHint(SDL_HINT_RENDER_DRIVER);
    const bool user_named_renderer = named != nullptr;
    software_ =
        user_named_renderer ? SDL_strcasecmp(named, "software") == 0 : !gpu_device_present();
    window_ = SDL_CreateWindow(kTitle, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h, flags);
    if (window_ != nullptr && !software_) create_renderer();
    if (renderer_ != nullptr && !user_named_renderer && gl_renders_on_cpu(renderer_)) {
      SDL_DestroyRenderer(renderer_);
      SDL_DestroyWindow(window_);
      renderer_ = nullptr;
      software_ = true;
      window_ =
          SDL_CreateWindow(kTitle, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h, flags);
    }
    if (window_ == nullptr) {
      *why = SDL_GetError();
      return false;
    }
    // Without a renderer the window's own framebuffer still shows the picture.
    if (renderer_ == nullptr) software_ = true;
    sdl::set_title(window_, kTitle);
    SDL_SetWindowMaximumSize(window_, kMaxSide, kMaxSide);
    SDL_SetEventFilter(filter_oversize, this);
    if (software_) {
      // The window's pixels in our memory (shared with the X server where it can), not a
      // texture of a renderer made behind our back.
      SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
      surface_ = nullptr;
      soft_ = sdl::SoftwarePicture{};
      if (!bind_surface()) {
        *why = sdl::renderer_failure(window_, SDL_GetError());
        return false;
      }
    } else {
      SDL_RendererInfo info{};
      SDL_GetRendererInfo(renderer_, &info);
      targets_ = (info.flags & SDL_RENDERER_TARGETTEXTURE) != 0;
      max_texture_w_ = info.max_texture_width > 0 ? info.max_texture_width : 16384;
      max_texture_h_ = info.max_texture_height > 0 ? info.max_texture_height : 16384;
    }
    set_window_icon(window_);
    SDL_ShowWindow(window_);
    return true;
  }

  // SDL's event filter runs before its own watchers, the renderer's among them, which would
  // make a window surface of the new size at once: a size beyond the largest is kept from them
  // and taken back at the end of the pump.
  static int SDLCALL filter_oversize(void* user, SDL_Event* e) {
    if (e->type != SDL_WINDOWEVENT ||
        (e->window.event != SDL_WINDOWEVENT_RESIZED &&
         e->window.event != SDL_WINDOWEVENT_SIZE_CHANGED) ||
        (e->window.data1 <= kMaxSide && e->window.data2 <= kMaxSide)) {
      return 1;
    }
    static_cast<SdlBackend*>(user)->oversized_ = true;
    return 0;
  }

  // Vsync where the renderer offers it; the pacer rebases when a blocked present makes real time
  // run more than a refresh ahead, so it never holds emulated time back for long.
  void create_renderer() {
    renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_PRESENTVSYNC);
    if (renderer_ == nullptr) renderer_ = SDL_CreateRenderer(window_, -1, 0);
  }

  // Whether the renderer draws with a GL whose rasteriser is software. Its context is current
  // right after it has been made.
  static bool gl_renders_on_cpu(SDL_Renderer* renderer) {
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(renderer, &info) != 0 || info.name == nullptr ||
        std::string_view(info.name).substr(0, 6) != "opengl") {
      return false;
    }
    using GetString = const GLubyte*(GLAPIENTRY*)(GLenum);
    auto get_string = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    if (get_string == nullptr) return false;
    const GLubyte* name = get_string(GL_RENDERER);
    if (name == nullptr) return false;
    const std::string_view gl = reinterpret_cast<const char*>(name);
    for (std::string_view soft : {"llvmpipe", "softpipe", "Software Rasterizer", "swrast"}) {
      if (gl.find(soft) != std::string_view::npos) return true;
    }
    return false;
  }

  // The streaming texture the frames go into, black until the first present. On the software
  // path the window's picture starts black, and takes its size from the first frame.
  bool create_picture(int width, int height) {
    if (software_) {
      soft_ = sdl::SoftwarePicture{};
      surface_ = nullptr;
      return bind_surface();
    }
    if (picture_ != nullptr) SDL_DestroyTexture(picture_);
    picture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                 width, height);
    if (picture_ == nullptr) return false;
    SDL_SetTextureScaleMode(picture_, SDL_ScaleModeNearest);
    picture_w_ = width;
    picture_h_ = height;
    void* pixels = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(picture_, nullptr, &pixels, &pitch) == 0) {
      for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(pixels) +
                                                static_cast<std::ptrdiff_t>(y) * pitch);
        for (int x = 0; x < width; ++x) row[x] = 0xFF000000u;
      }
      SDL_UnlockTexture(picture_);
    }
    return true;
  }

  // The picture at 4:3, letterboxed, crisp with even rows: nearest sampling up to the integer
  // multiple of the picture at or above the output size, then linear down to the output. When
  // the output is an exact multiple the first step alone does it.
  void show_picture() {
    if (software_) {
      show_surface();
      return;
    }
    if (renderer_ == nullptr || picture_ == nullptr) return;
    if ((SDL_GetWindowFlags(window_) & (SDL_WINDOW_HIDDEN | SDL_WINDOW_MINIMIZED)) != 0) return;
    int ow = 0;
    int oh = 0;
    if (SDL_GetRendererOutputSize(renderer_, &ow, &oh) != 0 || ow <= 0 || oh <= 0) return;
    const SDL_Rect dst = letterbox(ow, oh);
    SDL_Texture* source = picture_;
    const bool exact = dst.w % picture_w_ == 0 && dst.h % picture_h_ == 0;
    if (!exact && targets_) {
      const int tw = ceil_div(dst.w, picture_w_) * picture_w_;
      const int th = ceil_div(dst.h, picture_h_) * picture_h_;
      if (tw <= max_texture_w_ && th <= max_texture_h_ && ensure_target(tw, th) &&
          SDL_SetRenderTarget(renderer_, target_) == 0) {
        SDL_RenderCopy(renderer_, picture_, nullptr, nullptr);
        SDL_SetRenderTarget(renderer_, nullptr);
        source = target_;
      }
    }
    // Black bars where the window is not 4:3.
    if (dst.w != ow || dst.h != oh) {
      SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
      SDL_RenderClear(renderer_);
    }
    SDL_RenderCopy(renderer_, source, nullptr, &dst);
    SDL_RenderPresent(renderer_);
  }

  // ---- The software path: our scaler into the window's framebuffer ----

  // Takes the window's framebuffer, anew after a resize. When it is new, the bars and the
  // whole picture are painted into it and *fresh says so.
  bool bind_surface(bool* fresh = nullptr) {
    // A window larger than the largest side (made so from outside, until the pump takes it
    // back) gets no framebuffer: its size in bytes would not even fit SDL's arithmetic.
    int w = 0;
    int h = 0;
    SDL_GetWindowSize(window_, &w, &h);
    SDL_Surface* s = w <= kMaxSide && h <= kMaxSide ? SDL_GetWindowSurface(window_) : nullptr;
    if (s == nullptr) {
      // Frames still go into the picture, to be shown whole once there is a framebuffer.
      surface_ = nullptr;
      soft_.set_output(nullptr, 0, 0, 0);
      return false;
    }
    // Sixteen colours of the EGA palette need a framebuffer of true colours.
    if (SDL_ISPIXELFORMAT_INDEXED(s->format->format) || s->format->BitsPerPixel < 15) {
      SDL_SetError("the window's framebuffer has %d bits per pixel", s->format->BitsPerPixel);
      return false;
    }
    if (s == surface_ && s->pixels == surface_pixels_ && s->w == soft_.output_width() &&
        s->h == soft_.output_height()) {
      return true;
    }
    surface_ = s;
    surface_pixels_ = s->pixels;
    // A 32-bit 0x00RRGGBB framebuffer takes the scaler's pixels as they are; any other format
    // gets them through a buffer of ours, converted rectangle by rectangle.
    const Uint32 format = s->format->format;
    direct_ = (format == SDL_PIXELFORMAT_RGB888 || format == SDL_PIXELFORMAT_ARGB8888) &&
              s->pitch % 4 == 0;
    if (direct_) {
      staging_.clear();
      soft_.set_output(static_cast<uint32_t*>(s->pixels), s->pitch / 4, s->w, s->h);
    } else {
      staging_.assign(static_cast<std::size_t>(s->w) * s->h, 0);
      soft_.set_output(staging_.data(), s->w, s->w, s->h);
    }
    if (fresh != nullptr) *fresh = true;
    return true;
  }

  // Sends output rectangles of the picture to the window (all of it when none are given).
  void send(const std::vector<FrameRect>& rects) {
    if ((SDL_GetWindowFlags(window_) & (SDL_WINDOW_HIDDEN | SDL_WINDOW_MINIMIZED)) != 0) return;
    rects_.clear();
    for (const FrameRect& r : rects) rects_.push_back(SDL_Rect{r.x, r.y, r.w, r.h});
    if (rects_.empty()) rects_.push_back(SDL_Rect{0, 0, surface_->w, surface_->h});
    if (!direct_) {
      for (const SDL_Rect& r : rects_) {
        const int bpp = surface_->format->BytesPerPixel;
        SDL_ConvertPixels(r.w, r.h, SDL_PIXELFORMAT_ARGB8888,
                          staging_.data() + static_cast<std::ptrdiff_t>(r.y) * surface_->w + r.x,
                          surface_->w * 4, surface_->format->format,
                          static_cast<uint8_t*>(surface_->pixels) +
                              static_cast<std::ptrdiff_t>(r.y) * surface_->pitch + r.x * bpp,
                          surface_->pitch);
      }
    }
    SDL_UpdateWindowSurfaceRects(window_, rects_.data(), static_cast<int>(rects_.size()));
  }

  void present_surface(const Frame& frame) {
    bool fresh = false;
    const bool bound = bind_surface(&fresh);
    soft_.present(frame, &sent_);
    if (!bound) return;
    if (fresh) sent_.clear();
    if (fresh || !sent_.empty()) send(sent_);
  }

  // A resize, an expose, a restore: the whole picture again, rescaled when the size is new.
  void show_surface() {
    if (window_ == nullptr || !bind_surface()) return;
    sent_.clear();
    send(sent_);
  }

  bool ensure_target(int w, int h) {
    if (target_ != nullptr && target_w_ == w && target_h_ == h) return true;
    if (target_ != nullptr) SDL_DestroyTexture(target_);
    target_ =
        SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, w, h);
    if (target_ == nullptr) return false;
    SDL_SetTextureScaleMode(target_, SDL_ScaleModeLinear);
    target_w_ = w;
    target_h_ = h;
    return true;
  }

  void handle(const SDL_Event& e) {
    switch (e.type) {
      case SDL_QUIT:
        quit_pending_ = true;
        break;
      case SDL_WINDOWEVENT:
        switch (e.window.event) {
          case SDL_WINDOWEVENT_CLOSE:
            quit_pending_ = true;
            break;
          case SDL_WINDOWEVENT_SIZE_CHANGED:
          case SDL_WINDOWEVENT_EXPOSED:
          case SDL_WINDOWEVENT_RESTORED:
            show_picture();
            break;
          default:
            break;
        }
        break;
      case SDL_SYSWMEVENT:
        held_keys_.system_event(e.syswm.msg);
        break;
      case SDL_KEYDOWN:
        // A key held down since before the window had the keyboard is no keystroke, nor is
        // the text it types.
        skip_text_ = held_keys_.take_press_held();
        if (skip_text_) break;
        if (reader_.key_down(e.key.keysym, typed_) == sdl::KeyAction::kToggleFullScreen &&
            e.key.repeat == 0) {
          toggle_full_screen();
        }
        break;
      case SDL_KEYUP:
        reader_.key_up(e.key.keysym);
        break;
      case SDL_TEXTINPUT:
        if (skip_text_) break;
        reader_.text(e.text.text, typed_);
        break;
      case SDL_RENDER_TARGETS_RESET:
        show_picture();
        break;
      case SDL_RENDER_DEVICE_RESET:
        // Every texture is gone: make the picture anew and have the next refresh fill it.
        if (target_ != nullptr) SDL_DestroyTexture(target_);
        target_ = nullptr;
        if (picture_ != nullptr) create_picture(picture_w_, picture_h_);
        request_whole_present();
        break;
      default:
        break;
    }
  }

  void toggle_full_screen() {
    const bool full = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) != 0;
    SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
    show_picture();
  }

  // The audio device, opened at the first tone. Without one the tone is silence.
  bool open_audio() {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
      audio_failed_ = true;
      return false;
    }
    SDL_AudioSpec want{};
    want.freq = kSampleRate;
    want.format = AUDIO_S16SYS;
    want.channels = 1;
    want.samples = 512;
    want.callback = fill_tone;
    want.userdata = &tone_;
    SDL_AudioSpec have{};
    audio_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (audio_ == 0) {
      SDL_QuitSubSystem(SDL_INIT_AUDIO);
      audio_failed_ = true;
      return false;
    }
    return true;
  }

  bool video_ = false;
  std::string no_display_;
  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* picture_ = nullptr;
  SDL_Texture* target_ = nullptr;
  int picture_w_ = 0, picture_h_ = 0;
  int target_w_ = 0, target_h_ = 0;
  bool targets_ = false;
  // The software path: the window's framebuffer and the picture scaled into it.
  bool software_ = false;
  SDL_Surface* surface_ = nullptr;
  void* surface_pixels_ = nullptr;
  bool direct_ = true;
  sdl::SoftwarePicture soft_;
  std::vector<uint32_t> staging_;
  std::vector<FrameRect> sent_;
  std::vector<SDL_Rect> rects_;
  int max_texture_w_ = 0, max_texture_h_ = 0;
  sdl::KeyboardReader reader_;
  std::vector<Keystroke> typed_;  // keystrokes of the events being handled
  bool quit_pending_ = false;
  QuitSignals signals_;
  BrokenPipeIgnored broken_pipe_;
  sdl::HeldKeys held_keys_;
  bool skip_text_ = false;  // the text events of a held key's key-down
  bool oversized_ = false;  // the window was made larger than kMaxSide

  SDL_AudioDeviceID audio_ = 0;
  bool audio_failed_ = false;
  ToneState tone_;
};

}  // namespace

std::unique_ptr<Backend> make_sdl_backend() {
  return std::make_unique<SdlBackend>();
}

}  // namespace qv
