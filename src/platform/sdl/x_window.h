// x_window.h: the window backend's X window, where SDL leaves it to us: the connection's
// descriptor, the window's size as the server has it, a grab of the server, the title set in a
// way that needs no free descriptor, why no renderer could draw on its screen, and the shared
// image made for it, the frame a window manager will put around it. Nothing where the window is
// no X window. Platform-internal.
#pragma once

#include <SDL.h>
#include <X11/Xlib.h>

#include <string>

#include "platform/core/internal.h"
#include "platform/x11/shared_image.h"

namespace qv::sdl {

// The X display and window behind an SDL window; false where it has none.
bool x11_window(SDL_Window* window, Display** display, Window* xwindow);

// The descriptor of the window's X connection, or -1 when it has none (another video driver).
int display_fd(SDL_Window* window);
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
  Display* display_ = nullptr;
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

// Why no renderer could draw in the window: a screen depth none can use, or one that only GL
// can; else `fallback`.
std::string renderer_failure(SDL_Window* window, const std::string& fallback);

// Sets the window's title with plain Latin-1 properties, which need no locale files (and so
// no free descriptor, where SDL's own title setting quietly fails without one).
void set_title(SDL_Window* window, const char* title);

// Makes `image` for w x h pixels of the window (x11::SharedImage::make); false (and no memory)
// where the window is no X window or the memory cannot be had.
bool make_shared_image(x11::SharedImage* image, SDL_Window* window, int w, int h);

}  // namespace qv::sdl
