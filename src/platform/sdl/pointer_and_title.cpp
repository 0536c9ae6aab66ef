// The mouse pointer and the title's notices of the window (pointer_and_title.h).

#include "platform/sdl/pointer_and_title.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "platform/core/shown.h"
#include "platform/desktop/screenshot.h"
#include "platform/sdl/window_system.h"

namespace qv::sdl {
namespace {

// How long the pointer may rest over the window before it is hidden, and how long the title
// tells where a picture was saved, in seconds.
constexpr double kPointerRest = 2.0;
constexpr double kTitleNotice = 4.0;

// A failure is told on standard error too, where the folder's name is escaped alike.
void report_failure(const desktop::PictureSaver::Result& result) {
  if (result.saved) return;
  if (result.folder.empty()) {
    std::fprintf(stderr, "quorvane: cannot save the picture: %s\n", result.why.c_str());
  } else {
    std::fprintf(stderr, "quorvane: cannot save the picture in %s: %s\n",
                 shown(result.folder).c_str(), result.why.c_str());
  }
}

}  // namespace

PointerAndTitle::PointerAndTitle(const char* title, const std::string& folder)
    : title_(title), saver_([folder] {
        if (folder.empty()) return desktop::pictures_folder();
        const char* home = std::getenv("HOME");
        if (folder.starts_with("~/") && home != nullptr) return home + folder.substr(1);
        return folder;
      }) {}

void PointerAndTitle::start(SDL_Window* window, double now) {
  pointer_moved_ = now;
  show_pointer_as_it_should(window, now);
}

void PointerAndTitle::pointer_moved(SDL_Window* window, double now) {
  pointer_moved_ = now;
  show_pointer_as_it_should(window, now);
}

void PointerAndTitle::tend(SDL_Window* window, const Frame& last_shown, double now) {
  if (window == nullptr) return;
  // The picture last shown for each press since the last batch: the program notices nothing,
  // no keystroke, and emulated time does not stop for it.
  if (last_shown.pixels != nullptr) {
    for (const Shape shape : asked_) {
      std::vector<uint8_t> rows;
      saver_.ask(
          shape == Shape::kFourByThree ? desktop::at_four_by_three(last_shown, &rows) : last_shown,
          std::time(nullptr));
    }
  }
  asked_.clear();
  for (const desktop::PictureSaver::Result& r : saver_.take_results()) tell(window, r, now);
  show_pointer_as_it_should(window, now);
  if (notice_until_ > 0 && now >= notice_until_) {
    notice_until_ = 0;
    set_title(window, steady_title().c_str());
  }
}

std::string PointerAndTitle::steady_title() const {
  return status_.empty() ? std::string(title_) : std::string(title_) + " - " + status_;
}

void PointerAndTitle::set_status(SDL_Window* window, const std::string& status) {
  status_ = status;
  if (window != nullptr && notice_until_ == 0) set_title(window, steady_title().c_str());
}

void PointerAndTitle::notice(SDL_Window* window, const std::string& text, double now) {
  if (window == nullptr) return;
  set_title(window, (std::string(title_) + " - " + text).c_str());
  notice_until_ = now + kTitleNotice;
}

// The pointer is hidden in full screen, and over the window once it has rested there for a
// while; moving it shows it again.
void PointerAndTitle::show_pointer_as_it_should(SDL_Window* window, double now) {
  if (window == nullptr) return;
  const bool full = (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN) != 0;
  const bool show = !full && now - pointer_moved_ < kPointerRest;
  if (show == pointer_shown_) return;
  pointer_shown_ = show;
  SDL_ShowCursor(show ? SDL_ENABLE : SDL_DISABLE);
}

// What became of a picture: in the title for a few seconds, and a failure on standard error;
// the run goes on.
void PointerAndTitle::tell(SDL_Window* window, const desktop::PictureSaver::Result& result,
                           double now) {
  report_failure(result);
  set_title(window, desktop::saved_notice(title_, result).c_str());
  notice_until_ = now + kTitleNotice;
}

void PointerAndTitle::finish_saving() {
  asked_.clear();
  saver_.finish();
  for (const desktop::PictureSaver::Result& r : saver_.take_results()) report_failure(r);
}

}  // namespace qv::sdl
