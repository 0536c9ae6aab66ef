// The SDL2 backend: the picture in a resizable window at 4:3 (drawn by the path chosen when the
// window is made, present_path.h), keystrokes from the window's key and text events, the tone
// as a square wave on the audio device (tone.h), and the monotonic clock the pacer sleeps on
// (sleep.h). PrtSc and the mouse pointer are pointer_and_title.h's.

#include "platform/sdl/sdl_backend.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <future>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/backend.h"
#include "platform/core/emulated_time.h"
#include "platform/core/services.h"
#include "platform/core/shown.h"
#include "platform/desktop/picture_saver.h"
#include "platform/desktop/screenshot.h"
#include "platform/desktop/signals.h"
#include "platform/desktop/sleep.h"
#include "platform/record/frame_sink.h"
#include "platform/record/live_recording.h"
#include "platform/sdl/held_keys.h"
#include "platform/sdl/library_messages.h"
#include "platform/sdl/pointer_and_title.h"
#include "platform/sdl/present_path.h"
#include "platform/sdl/sdl_keys.h"
#include "platform/sdl/tone.h"
#include "platform/sdl/window_icon.h"
#include "platform/sdl/window_system.h"

namespace qv {
namespace {

using picture::kMaxSide;

constexpr const char* kTitle = "Quorvane";
// How far the mouse must move, in pixels along either axis from where it was first seen, to end
// a screensaver: a nudge of the desk is no move.
constexpr int kSaverMouseMove = 4;

// Ctrl+Shift+R starts and stops recording the live run: R for record, with both modifiers so
// that no keystroke of the program's is taken (Ctrl+R alone types one), and a combination
// that no desktop binds.
bool is_record_key(const SDL_Keysym& k) {
  return k.sym == SDLK_r && (k.mod & KMOD_CTRL) != 0 && (k.mod & KMOD_SHIFT) != 0 &&
         (k.mod & (KMOD_ALT | KMOD_GUI)) == 0;
}
static_assert(desktop::kMaxWindowSide == kMaxSide, "--window takes the sizes the window can have");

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

class SdlBackend : public Backend {
 public:
  SdlBackend(const desktop::Options& options, WindowUse use)
      : screensaver_(use == WindowUse::kScreensaver),
        fullscreen_at_start_(options.fullscreen || screensaver_),
        first_width_(options.window_width),
        first_height_(options.window_height),
        seeded_(options.seeded),
        seed_(options.seed),
        aids_(kTitle, options.pictures_folder) {
    // Signals are ours to handle (see QuitSignals); SDL's own handlers would turn them into
    // quit events even while no window is open to read them.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    sdl::quiet_libraries();
  }

  ~SdlBackend() override {
    close();
    tone_.close();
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
      no_display_ =
          sdl::window_system_failure(why.empty() ? "the video system would not start" : why);
      broken_pipe_.restore();
      return false;
    }
    // Without a window system SDL quietly falls back to drivers that show nothing.
    const char* driver = SDL_GetCurrentVideoDriver();
    const std::string_view name = driver != nullptr ? driver : "";
    if ((name == "offscreen" || name == "dummy") && !asked_for(name)) {
      SDL_QuitSubSystem(SDL_INIT_VIDEO);
      no_display_ = sdl::window_system_failure("no window system answered; is DISPLAY set?");
      broken_pipe_.restore();
      return false;
    }
    sdl::watch_window_system();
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
    last_width_ = width;
    last_height_ = height;
    if (!path_->new_picture(width, height)) {
      *why = SDL_GetError();
      close();
      return false;
    }
    SDL_StartTextInput();
    show_picture();
    return true;
  }

  void close() override {
    end_recording();
    signals_.restore();
    if (window_ != nullptr) SDL_SetEventFilter(nullptr, nullptr);
    oversized_ = false;
    settle_until_ = 0;
    quit_pending_ = false;
    last_frame_ = {};
    path_.reset();  // its textures and renderer go before the window
    for (SDL_Window* black : black_windows_) SDL_DestroyWindow(black);
    black_windows_.clear();
    if (window_ != nullptr) SDL_DestroyWindow(window_);
    window_ = nullptr;
    // The pictures asked for before the end are saved before the program goes on to its end.
    aids_.finish_saving();
    if (video_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    video_ = false;
    broken_pipe_.restore();
  }

  // The frame's pixels are the visible page itself, which nothing draws on between this
  // present and the pump that follows it in the same refresh: PrtSc, read in that pump, saves
  // exactly what is shown.
  // Nothing is drawn in a window made larger than the screen until the pump has taken it back
  // and asked for the whole picture: a GL on the CPU would fill all of it at the swap, and fail
  // on 32767 x 32767. The window's events are read first, so that the filter sees a size made
  // from outside since the last pump; the GPU path asks the X server for the size once more
  // just before it draws, for one made since (GpuPath::show).
  void present(const Frame& frame) override {
    if (path_ == nullptr) return;
    SDL_PumpEvents();
    if (!oversized_) path_->present(frame);
    if (recording_ != nullptr) recording_->picture(frame);
    last_frame_ = frame;
    last_frame_.changed = nullptr;
    last_frame_.changed_count = 0;
  }

  void pump(KeyQueue& keys) override {
    if (video_) {
      SDL_Event e;
      while (SDL_PollEvent(&e) != 0) handle(e);
      if (oversized_) {
        oversized_ = false;
        const SDL_Point largest = sdl::largest_window_size();
        int w = 0;
        int h = 0;
        SDL_GetWindowSize(window_, &w, &h);
        SDL_SetWindowMaximumSize(window_, largest.x, largest.y);
        SDL_SetWindowSize(window_, std::min(w, largest.x), std::min(h, largest.y));
        request_whole_present();
      }
      if (record_asked_) toggle_recording();
      if (recording_ != nullptr) recording_->at_refresh();
      tend_saving();
      // Full screen places the window itself, and leaves it where it was placed.
      if (settle_until_ > 0 &&
          ((SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) != 0 ||
           sdl::settle_on_screen(window_, keeps_4_3()) || now() > settle_until_)) {
        settle_until_ = 0;
      }
      reader_.flush(typed_);
      for (Keystroke k : typed_) keys.type(k);
      typed_.clear();
      aids_.tend(window_, last_frame_, now());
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

  double now() override { return desktop::monotonic_seconds(); }

  void wait_until(double moment) override { desktop::sleep_until(moment); }

  // Whatever SDL has read is handled by the pump; what is still on the way wakes the sleep
  // through the window system (the X connection, the thread's messages), and a quit signal
  // through its own descriptor or event.
  double wait_for_event(double moment) override {
    if (!video_ || !sdl::window_events_wake(window_)) {
      wait_until(moment);
      return now();
    }
    SDL_PumpEvents();
    if (SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT) != SDL_TRUE) {
      sdl::sleep_until_window_event(window_, moment);
    }
    return now();
  }

  void tone(unsigned hz) override {
    tone_.set(hz);
    hz_ = hz;
    if (recording_ != nullptr) recording_->tone(hz);
  }

  // With a seed the calendar starts at it and runs on emulated time, so that the program's
  // time() seeds its generator alike in every run with the same keys.
  long clock_seconds() override {
    if (seeded_) return static_cast<long>(seed_ + emu::now_ns / 1'000'000'000);
    return static_cast<long>(std::time(nullptr));
  }

 private:
  bool create_window(std::string* why) {
    const SDL_Point first = sdl::first_window_size(first_width_, first_height_);
    const int w = first.x;
    const int h = first.y;
    // Hidden until its drawing path is settled, which can take a second window.
    Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_HIDDEN;
    if (fullscreen_at_start_) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    window_ = sdl::create_window(kTitle, w, h, flags, &path_);
    if (window_ == nullptr) {
      *why = SDL_GetError();
      return false;
    }
    sdl::set_title(window_, kTitle);
    const SDL_Point largest = sdl::largest_window_size();
    SDL_SetWindowMaximumSize(window_, largest.x, largest.y);
    // A window in full screen is placed by full screen; it leaves it at its first size.
    if (!fullscreen_at_start_ && !sdl::place_on_screen(window_, keeps_4_3())) {
      settle_until_ = now() + kSettleSeconds;
    }
    SDL_SetEventFilter(filter_oversize, this);
    if (!path_->bind(window_, why)) return false;
    set_window_icon(window_);
    SDL_ShowWindow(window_);
    if (screensaver_) black_out_other_displays();
    aids_.start(window_, now());
    return true;
  }

  // The first size is the default one, kept at 4:3 when cut, rather than one asked for.
  bool keeps_4_3() const { return first_width_ <= 0; }

  // SDL's event filter runs before its own watchers, the renderer's among them, which would
  // make a window surface of the new size at once: a size beyond the largest is kept from them
  // and taken back at the end of the pump.
  static int SDLCALL filter_oversize(void* user, SDL_Event* e) {
    if (e->type != SDL_WINDOWEVENT || (e->window.event != SDL_WINDOWEVENT_RESIZED &&
                                       e->window.event != SDL_WINDOWEVENT_SIZE_CHANGED)) {
      return 1;
    }
    const SDL_Point largest = sdl::largest_window_size();
    if (e->window.data1 <= largest.x && e->window.data2 <= largest.y) return 1;
    static_cast<SdlBackend*>(user)->oversized_ = true;
    return 0;
  }

  // The whole picture again, once there is a window to show it in.
  void show_picture() {
    if (path_ != nullptr) path_->show();
  }

  void handle(const SDL_Event& e) {
    if (screensaver_ && ends_screensaver(e)) {
      quit_pending_ = true;
      return;
    }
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
            if (!oversized_) show_picture();
            break;
          default:
            break;
        }
        break;
      case SDL_SYSWMEVENT:
        held_keys_.system_event(e.syswm.msg);
        break;
      case SDL_KEYDOWN:
        if (screensaver_) break;
        // A key held down since before the window had the keyboard is no keystroke, nor is
        // the text it types.
        skip_text_ = held_keys_.take_press_held();
        if (skip_text_) break;
        // The record key is the window's too: the program notices nothing.
        if (is_record_key(e.key.keysym)) {
          if (e.key.repeat == 0) record_asked_ = true;
          break;
        }
        // PrtSc is the window's key, as F11 is: it never reaches the program.
        if (e.key.keysym.sym == SDLK_PRINTSCREEN) {
          if (e.key.repeat == 0) aids_.save_asked();
          break;
        }
        // F12 saves the picture too, where the desktop takes PrtSc for itself; Shift+F12 at
        // 4:3. Neither is a command (F12's code is above any), and no desktop binds them.
        if (e.key.keysym.sym == SDLK_F12 && (e.key.keysym.mod & (KMOD_CTRL | KMOD_ALT)) == 0) {
          if (e.key.repeat == 0 && (e.key.keysym.mod & KMOD_SHIFT) != 0) {
            aids_.save_shaped_asked();
          } else if (e.key.repeat == 0) {
            aids_.save_asked();
          }
          break;
        }
        if (reader_.key_down(e.key.keysym, typed_) == sdl::KeyAction::kToggleFullScreen &&
            e.key.repeat == 0) {
          toggle_full_screen();
        }
        break;
      case SDL_KEYUP:
        if (screensaver_) break;
        reader_.key_up(e.key.keysym);
        break;
      case SDL_MOUSEMOTION:
        aids_.pointer_moved(window_, now());
        break;
      case SDL_TEXTINPUT:
        if (skip_text_ || screensaver_) break;
        reader_.text(e.text.text, typed_);
        break;
      case SDL_RENDER_TARGETS_RESET:
        show_picture();
        break;
      case SDL_RENDER_DEVICE_RESET:
        // Every texture is gone: make the picture anew and have the next refresh fill it.
        if (path_ != nullptr) path_->device_reset();
        request_whole_present();
        break;
      default:
        break;
    }
  }

  // A screensaver draws on the first display (its window is centred there) and covers every
  // other display with a black window of its own.
  void black_out_other_displays() {
    const int here = SDL_GetWindowDisplayIndex(window_);
    for (int i = 0; i < SDL_GetNumVideoDisplays(); ++i) {
      SDL_Rect r{};
      if (i == here || SDL_GetDisplayBounds(i, &r) != 0) continue;
      SDL_Window* black = SDL_CreateWindow("", r.x, r.y, r.w, r.h,
                                           SDL_WINDOW_BORDERLESS | SDL_WINDOW_ALWAYS_ON_TOP);
      if (black == nullptr) continue;
      if (SDL_Surface* s = SDL_GetWindowSurface(black)) {
        SDL_FillRect(s, nullptr, SDL_MapRGB(s->format, 0, 0, 0));
        SDL_UpdateWindowSurface(black);
      }
      black_windows_.push_back(black);
    }
  }

  // A screensaver ends on a key, a click, or a move of the mouse by more than a few pixels from
  // where it was first seen (the window's first motion event only says where it is).
  bool ends_screensaver(const SDL_Event& e) {
    switch (e.type) {
      case SDL_KEYDOWN:
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEWHEEL:
        return true;
      case SDL_MOUSEMOTION: {
        // On the desktop's own coordinates, over whichever of the screensaver's windows.
        SDL_Point at{0, 0};
        SDL_GetGlobalMouseState(&at.x, &at.y);
        if (!mouse_seen_) {
          mouse_seen_ = true;
          mouse_first_ = at;
          return false;
        }
        return std::abs(at.x - mouse_first_.x) > kSaverMouseMove ||
               std::abs(at.y - mouse_first_.y) > kSaverMouseMove;
      }
      default:
        return false;
    }
  }

  void toggle_full_screen() {
    const bool full = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) != 0;
    SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
    show_picture();
    aids_.start(window_, now());
  }

  // The record key: starts recording the run from this refresh on into the videos folder, or
  // stops and has the file finished off the window's thread. The title says which, the file's
  // name escaped and cut as a picture's is, so that only printable ASCII reaches the window
  // manager.
  void toggle_recording() {
    record_asked_ = false;
    if (recording_ != nullptr) {
      saving_.push_back(record::LiveRecording::stop(std::move(recording_)));
      aids_.set_status(window_, "");
      aids_.notice(window_, "saving the recording", now());
      return;
    }
    const std::string folder = desktop::videos_folder();
    try {
      recording_ = std::make_unique<record::LiveRecording>(folder, last_frame_, hz_, last_width_,
                                                           last_height_);
      aids_.set_status(window_, "recording to " +
                                    shown(recording_->path(), desktop::kTitleNameLimit) +
                                    " (Ctrl+Shift+R stops)");
    } catch (const record::RecordError& e) {
      std::fprintf(stderr, "quorvane: cannot record: %s\n", e.what());
      aids_.notice(window_, std::string("cannot record: ") + e.what(), now());
    }
  }

  // Once a stopped recording is finished: where it was saved, or why it was not.
  void tend_saving() {
    for (auto it = saving_.begin(); it != saving_.end();) {
      if (it->wait_for(std::chrono::seconds(0)) != std::future_status::ready) {
        ++it;
        continue;
      }
      try {
        aids_.notice(window_, "recording saved as " + shown(it->get(), desktop::kTitleNameLimit),
                     now());
      } catch (const record::RecordError& e) {
        std::fprintf(stderr, "quorvane: the recording was not saved: %s\n", e.what());
        aids_.notice(window_, std::string("recording not saved: ") + e.what(), now());
      }
      it = saving_.erase(it);
    }
  }

  // The window closes: a recording under way is finished and kept, and said where, since no
  // title can say it any more.
  void end_recording() {
    if (recording_ != nullptr) {
      saving_.push_back(record::LiveRecording::stop(std::move(recording_)));
    }
    for (auto& s : saving_) {
      try {
        const std::string path = s.get();
        std::fprintf(stderr, "quorvane: recording saved as %s\n", shown(path).c_str());
      } catch (const record::RecordError& e) {
        std::fprintf(stderr, "quorvane: the recording was not saved: %s\n", e.what());
      }
    }
    saving_.clear();
  }

  const bool screensaver_;  // a screensaver's full screen: no keystrokes, input ends it
  bool mouse_seen_ = false;
  SDL_Point mouse_first_{0, 0};
  std::vector<SDL_Window*> black_windows_;  // a screensaver's other displays
  bool video_ = false;
  std::string no_display_;
  SDL_Window* window_ = nullptr;
  std::unique_ptr<sdl::PresentPath> path_;  // how the picture reaches window_
  sdl::KeyboardReader reader_;
  std::vector<Keystroke> typed_;  // keystrokes of the events being handled
  bool quit_pending_ = false;
  desktop::QuitSignals signals_;
  desktop::BrokenPipeIgnored broken_pipe_;
  sdl::HeldKeys held_keys_;
  bool skip_text_ = false;  // the text events of a held key's key-down
  bool oversized_ = false;  // the window was made larger than the screen
  // Until when the window, shown before its window manager told its frame, is placed again
  // once it has (0: placed); a window manager that never tells is not waited for longer.
  double settle_until_ = 0;
  static constexpr double kSettleSeconds = 5;
  sdl::Tone tone_;
  // From the command line.
  bool fullscreen_at_start_;
  int first_width_;
  int first_height_;
  bool seeded_;
  uint32_t seed_;
  Frame last_frame_{};  // the picture last presented; pixels null before the first
  int last_width_ = 640, last_height_ = 480;          // the picture's size, as opened
  bool record_asked_ = false;                         // the record key was pressed
  std::unique_ptr<record::LiveRecording> recording_;  // the recording under way, if any
  std::vector<std::future<std::string>> saving_;      // stopped recordings being finished
  unsigned hz_ = 0;                                   // the tone sounding now
  sdl::PointerAndTitle aids_;
};

}  // namespace

std::unique_ptr<Backend> make_sdl_backend(const desktop::Options& options, WindowUse use) {
  return std::make_unique<SdlBackend>(options, use);
}

}  // namespace qv
