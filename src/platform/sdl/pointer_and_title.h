// pointer_and_title.h: what the window does for the user beside the picture: the mouse pointer
// hidden in full screen and once it rests over the window, and PrtSc (or F12), which keeps the
// picture last shown as a PNG (screenshot.h), saved away from the window's thread
// (picture_saver.h), and says in the title where, for a few seconds; Shift+F12 keeps it at its
// 4:3 shape in square pixels. The title also says what goes on meanwhile (a recording).
// Platform-internal.
#pragma once

#include <SDL.h>

#include <string>
#include <vector>

#include "platform/core/backend.h"
#include "platform/desktop/picture_saver.h"

namespace qv::sdl {

class PointerAndTitle {
 public:
  // Pictures go into `folder` (a leading ~/ is the home folder), or where the XDG rules say
  // when it is empty.
  PointerAndTitle(const char* title, const std::string& folder);
  // A window was made, or full screen toggled: the pointer shows until it rests.
  void start(SDL_Window* window, double now);
  void pointer_moved(SDL_Window* window, double now);
  // PrtSc or F12 was pressed: a picture is saved from the next tend(), one for each press.
  void save_asked() { asked_.push_back(Shape::kAsShown); }
  // Shift+F12 was pressed: the picture at its 4:3 shape in square pixels, likewise.
  void save_shaped_asked() { asked_.push_back(Shape::kFourByThree); }
  // After each batch of events: has the pictures asked for saved, in the order of the presses,
  // tells what became of those saved meanwhile, hides a resting pointer, and puts the title
  // back once a notice has been shown long enough.
  void tend(SDL_Window* window, const Frame& last_shown, double now);
  // The window is gone: waits for the pictures still being saved; a failure is told on
  // standard error.
  void finish_saving();
  // What the title says while nothing is noticed ("" for the plain title): that it records.
  void set_status(SDL_Window* window, const std::string& status);
  // Says something in the title for a few seconds.
  void notice(SDL_Window* window, const std::string& text, double now);

 private:
  enum class Shape { kAsShown, kFourByThree };

  void show_pointer_as_it_should(SDL_Window* window, double now);
  void tell(SDL_Window* window, const desktop::PictureSaver::Result& result, double now);

  std::string steady_title() const;

  const char* title_;
  std::string status_;
  std::vector<Shape> asked_;  // the presses since the last tend(), in order
  desktop::PictureSaver saver_;
  double notice_until_ = 0;  // when the title's notice of a saved picture ends; 0: none shown
  double pointer_moved_ = 0;
  bool pointer_shown_ = true;
};

}  // namespace qv::sdl
