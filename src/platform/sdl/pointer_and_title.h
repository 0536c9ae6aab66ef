// pointer_and_title.h: what the window does for the user beside the picture: the mouse pointer
// hidden in full screen and once it rests over the window, and PrtSc, which keeps the picture
// last shown as a PNG (screenshot.h), saved away from the window's thread (picture_saver.h),
// and says in the title where, for a few seconds. Platform-internal.
#pragma once

#include <SDL.h>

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
  // PrtSc was pressed: a picture is saved from the next tend(), one for each press.
  void save_asked() { ++saves_asked_; }
  // After each batch of events: has the pictures asked for saved, tells what became of those
  // saved meanwhile, hides a resting pointer, and puts the title back once a notice has been
  // shown long enough.
  void tend(SDL_Window* window, const Frame& last_shown, double now);
  // The window is gone: waits for the pictures still being saved; a failure is told on
  // standard error.
  void finish_saving();

 private:
  void show_pointer_as_it_should(SDL_Window* window, double now);
  void tell(SDL_Window* window, const desktop::PictureSaver::Result& result, double now);

  const char* title_;
  int saves_asked_ = 0;
  desktop::PictureSaver saver_;
  double notice_until_ = 0;  // when the title's notice of a saved picture ends; 0: none shown
  double pointer_moved_ = 0;
  bool pointer_shown_ = true;
};

}  // namespace qv::sdl
