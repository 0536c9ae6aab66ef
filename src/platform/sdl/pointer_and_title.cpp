// The mouse pointer and the title's notices of the window (pointer_and_title.h).

#include "platform/sdl/pointer_and_title.h"

#include <cstdio>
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

}  // namespace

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
  if (save_asked_) save_picture(window, last_shown, now);
  // Each press its own file, however close together they came.
  if (last_shown.pixels == nullptr) shaped_asked_ = 0;
  for (; shaped_asked_ > 0; --shaped_asked_) {
    std::vector<uint8_t> rows;
    save_picture(window, desktop::at_four_by_three(last_shown, &rows), now);
  }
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

// PrtSc: the picture last shown, into the pictures folder. The program notices nothing: no
// keystroke, and emulated time does not stop for it. A failure is told on standard error and
// in the title; the run goes on.
void PointerAndTitle::save_picture(SDL_Window* window, const Frame& last_shown, double now) {
  save_asked_ = false;
  if (last_shown.pixels == nullptr) return;
  const std::string folder = desktop::pictures_folder();
  std::string path;
  std::string why;
  std::string title;
  if (desktop::save_picture(last_shown, folder, std::time(nullptr), &path, &why)) {
    title = std::string(title_) + " - picture saved as " + path;
  } else {
    const std::string shown_folder = shown(folder);
    std::fprintf(stderr, "quorvane: cannot save the picture in %s: %s\n", shown_folder.c_str(),
                 why.c_str());
    title = std::string(title_) + " - picture not saved in " + folder + ": " + why;
  }
  set_title(window, title.c_str());
  notice_until_ = now + kTitleNotice;
}

}  // namespace qv::sdl
