// The window backend's window system on Windows: SDL's window receives its events as messages
// in the thread's queue, which a sleep waits on. Windows needs nothing else of what X does: no
// connection to lose, no size to ask a server for, no title of its own kind, and the software
// path draws into SDL's framebuffer of the window, which Windows itself keeps.

#include "platform/desktop/sleep.h"
#include "platform/sdl/window_system.h"

namespace qv::sdl {

void watch_window_system() {}

std::string window_system_failure(const std::string& fallback) {
  return fallback;
}

bool window_events_wake(SDL_Window* window) {
  return window != nullptr;
}

void sleep_until_window_event(SDL_Window* /*window*/, double moment) {
  desktop::sleep_until_message(moment);
}

bool server_window_size(SDL_Window* /*window*/, int* /*w*/, int* /*h*/) {
  return false;
}

ServerGrab::ServerGrab(SDL_Window* /*window*/) {}
ServerGrab::~ServerGrab() = default;

// Windows tells the frame of a window by its style, shown or not.
FrameAnswer ask_frame_extents(SDL_Window* window, FrameExtents* extents) {
  return frame_extents_now(window, extents) ? FrameAnswer::kTold : FrameAnswer::kNone;
}

bool frame_extents_now(SDL_Window* window, FrameExtents* extents) {
  int top = 0, left = 0, bottom = 0, right = 0;
  if (SDL_GetWindowBordersSize(window, &top, &left, &bottom, &right) != 0) return false;
  *extents = FrameExtents{left, right, top, bottom};
  return true;
}

bool server_window_place(SDL_Window* window, SDL_Rect* place) {
  SDL_GetWindowPosition(window, &place->x, &place->y);
  SDL_GetWindowSize(window, &place->w, &place->h);
  return true;
}

// SDL places a window on Windows by the corner of its inside.
void move_frame(SDL_Window* window, int x, int y, int w, int h) {
  FrameExtents frame{};
  frame_extents_now(window, &frame);
  SDL_SetWindowSize(window, w, h);
  SDL_SetWindowPosition(window, x + frame.left, y + frame.top);
}

SDL_Point position_of_frame_at(const FrameExtents& f, int x, int y) {
  return SDL_Point{x + f.left, y + f.top};
}

std::string renderer_failure(SDL_Window* /*window*/, const std::string& fallback) {
  return fallback;
}

void set_title(SDL_Window* window, const char* title) {
  SDL_SetWindowTitle(window, title);
}

struct SharedOutput::Image {};

SharedOutput::SharedOutput() = default;
SharedOutput::~SharedOutput() = default;

bool SharedOutput::make(SDL_Window* /*window*/, int /*w*/, int /*h*/) {
  return false;
}

void SharedOutput::drop() {}

bool SharedOutput::ready() const {
  return false;
}

int SharedOutput::width() const {
  return 0;
}

int SharedOutput::height() const {
  return 0;
}

void SharedOutput::present(picture::SoftwarePicture& /*picture*/, const Frame& /*frame*/,
                           bool /*shown*/, bool /*whole*/) {}

void SharedOutput::send_whole(picture::SoftwarePicture& /*picture*/) {}

}  // namespace qv::sdl
