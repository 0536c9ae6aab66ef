// window_system.h: what the window backend asks of the window system beneath SDL, where SDL
// leaves it to us, in terms of SDL's window alone: on X (x_window.cpp) the display connection
// and the window's own requests; on Windows (window_system_windows.cpp) the thread's messages,
// with nothing where Windows needs nothing. Platform-internal.
#pragma once

#include <SDL.h>

#include <memory>
#include <string>

#include "platform/core/backend.h"
#include "platform/core/internal.h"
#include "platform/picture/scaler.h"

struct _XDisplay;

namespace qv::sdl {

// The video system has started: from here on a lost connection to the window system ends the
// program at once with a message (x11/connection.h).
void watch_window_system();
// Why no window system could be used, as far as can be found out; else `fallback`.
std::string window_system_failure(const std::string& fallback);

// Whether the window system can wake a sleep when it has something for the window: false where
// the window is not of a system known here.
bool window_events_wake(SDL_Window* window);
// Sleeps until the moment, until the window system has something for the window (the X
// connection readable; a message in the thread's queue), or until a quit signal comes.
void sleep_until_window_event(SDL_Window* window, double moment);

// The window's size as the X server has it at this moment, asked for by a round trip, so that a
// size made from outside shows before SDL has read its event; false where the window is no X
// window or the server gave no answer.
bool server_window_size(SDL_Window* window, int* w, int* h);
// While it lives, the X server of the window's display takes requests from our connection
// alone: nothing from outside changes the window meanwhile. Kept for as short a time as can
// be, since every other client waits; nothing where the window is no X window.
class ServerGrab {
 public:
  explicit ServerGrab(SDL_Window* window);
  ~ServerGrab();
  ServerGrab(const ServerGrab&) = delete;
  ServerGrab& operator=(const ServerGrab&) = delete;

 private:
  _XDisplay* display_ = nullptr;
};

// The widths of the frame around the window, title bar included.
struct FrameExtents {
  int left = 0, right = 0, top = 0, bottom = 0;
};
enum class FrameAnswer {
  kTold,  // the window manager told the frame
  kNone,  // no window manager that tells its frames runs, or the window is no X window
  kLate,  // one runs, but did not answer in time
};
// Asks the window manager for the frame it will put around the window, not yet shown, and waits
// up to half a second for the answer; `extents` stays as it is unless told.
FrameAnswer ask_frame_extents(SDL_Window* window, FrameExtents* extents);
// The frame the window manager has put around the window by now, without asking; false while
// it has told none.
bool frame_extents_now(SDL_Window* window, FrameExtents* extents);
// The window's place on the screen as the X server has it at this moment (its top left corner
// on the root window, and its size); false where it is no X window.
bool server_window_place(SDL_Window* window, SDL_Rect* place);
// Asks for the window's frame at (x, y), its outer corner, and for the window to be w x h.
void move_frame(SDL_Window* window, int x, int y, int w, int h);
// The position SDL_SetWindowPosition takes for the window's frame `f` to have its outer corner
// at (x, y): on X the window manager places the frame there itself; on Windows SDL places the
// window's inside.
SDL_Point position_of_frame_at(const FrameExtents& f, int x, int y);

// Why no renderer could draw in the window: a screen depth none can use, or one that only GL
// can; else `fallback`.
std::string renderer_failure(SDL_Window* window, const std::string& fallback);

// Sets the window's title; on X with plain Latin-1 properties, which need no locale files (and
// so no free descriptor, where SDL's own title setting quietly fails without one).
void set_title(SDL_Window* window, const char* title);

// The software path's output in memory that the window system reads itself, without a copy of
// its own: on X an image shared with the server (x11::SharedImage). Where there is none, make()
// fails and the window's framebuffer of SDL is used instead.
class SharedOutput {
 public:
  SharedOutput();
  ~SharedOutput();
  SharedOutput(const SharedOutput&) = delete;
  SharedOutput& operator=(const SharedOutput&) = delete;
  // Memory for w x h pixels of the window; false (and none) where it cannot be had.
  bool make(SDL_Window* window, int w, int h);
  void drop();
  bool ready() const;
  int width() const;
  int height() const;
  // Takes a frame into `picture` (made with set_packed_output for this size) and sends what
  // changed; all of it where `whole` asks for it. Where the window is not `shown`, the frame
  // only goes into the picture.
  void present(picture::SoftwarePicture& picture, const Frame& frame, bool shown, bool whole);
  // The whole output of `picture`: the bars and the picture.
  void send_whole(picture::SoftwarePicture& picture);

 private:
  struct Image;
  std::unique_ptr<Image> image_;
};

}  // namespace qv::sdl
