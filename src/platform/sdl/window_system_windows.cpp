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
