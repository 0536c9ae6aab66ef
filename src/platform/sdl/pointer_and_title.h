// pointer_and_title.h: what the window does for the user beside the picture: the mouse pointer
// hidden in full screen and once it rests over the window, and PrtSc (or F12), which keeps the
// picture last shown as a PNG (screenshot.h) and says in the title where, for a few seconds;
// Shift+F12 keeps it at its 4:3 shape in square pixels.
// Platform-internal.
#pragma once

#include <SDL.h>

#include <string>

#include "platform/core/backend.h"

namespace qv::sdl {

class PointerAndTitle {
 public:
  explicit PointerAndTitle(const char* title) : title_(title) {}
  // A window was made, or full screen toggled: the pointer shows until it rests.
  void start(SDL_Window* window, double now);
  void pointer_moved(SDL_Window* window, double now);
  // PrtSc was pressed: the picture is saved at the next tend().
  void save_asked() { save_asked_ = true; }
  // Shift+F12 was pressed: the picture at its 4:3 shape in square pixels, likewise.
  void save_shaped_asked() { ++shaped_asked_; }
  // After each batch of events: saves a picture asked for, hides a resting pointer, and puts
  // the title back once a notice has been shown long enough.
  void tend(SDL_Window* window, const Frame& last_shown, double now);
  // What the title says while nothing is noticed ("" for the plain title): that it records.
  void set_status(SDL_Window* window, const std::string& status);
  // Says something in the title for a few seconds.
  void notice(SDL_Window* window, const std::string& text, double now);

 private:
  void show_pointer_as_it_should(SDL_Window* window, double now);
  void save_picture(SDL_Window* window, const Frame& last_shown, double now);

  std::string steady_title() const;

  const char* title_;
  std::string status_;
  bool save_asked_ = false;
  int shaped_asked_ = 0;     // presses of Shift+F12 since the last tend()
  double notice_until_ = 0;  // when the title's notice of a saved picture ends; 0: none shown
  double pointer_moved_ = 0;
  bool pointer_shown_ = true;
};

}  // namespace qv::sdl
