// The window backend's X window: the connection watched and waited on, size, grab, title,
// renderer failures, shared image.

#include "platform/sdl/x_window.h"

#include <SDL_syswm.h>
#include <X11/Xatom.h>

#include <cstring>

#include "platform/desktop/sleep.h"
#include "platform/x11/connection.h"
#include "platform/x11/shared_image.h"

namespace qv::sdl {
namespace {

// The descriptor of the window's X connection, or -1 when it has none (another video driver).
int display_fd(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (window == nullptr || SDL_GetWindowWMInfo(window, &info) != SDL_TRUE ||
      info.subsystem != SDL_SYSWM_X11 || info.info.x11.display == nullptr) {
    return -1;
  }
  return ConnectionNumber(info.info.x11.display);
}

}  // namespace

void watch_window_system() {
  x11::watch_display_connection();
}

std::string window_system_failure(const std::string& fallback) {
  return x11::display_failure(fallback);
}

bool window_events_wake(SDL_Window* window) {
  return display_fd(window) >= 0;
}

void sleep_until_window_event(SDL_Window* window, double moment) {
  desktop::sleep_until_event(display_fd(window), moment);
}

bool x11_window(SDL_Window* window, Display** display, Window* xwindow) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (window == nullptr || SDL_GetWindowWMInfo(window, &info) != SDL_TRUE ||
      info.subsystem != SDL_SYSWM_X11) {
    return false;
  }
  *display = info.info.x11.display;
  *xwindow = info.info.x11.window;
  return true;
}

bool server_window_size(SDL_Window* window, int* w, int* h) {
  Display* display = nullptr;
  Window xwindow = 0;
  if (!x11_window(window, &display, &xwindow)) return false;
  Window root = 0;
  int x = 0;
  int y = 0;
  unsigned width = 0;
  unsigned height = 0;
  unsigned border = 0;
  unsigned depth = 0;
  if (XGetGeometry(display, xwindow, &root, &x, &y, &width, &height, &border, &depth) == 0) {
    return false;
  }
  *w = static_cast<int>(width);
  *h = static_cast<int>(height);
  return true;
}

ServerGrab::ServerGrab(SDL_Window* window) {
  Window xwindow = 0;
  if (x11_window(window, &display_, &xwindow)) {
    XGrabServer(display_);
  } else {
    display_ = nullptr;
  }
}

ServerGrab::~ServerGrab() {
  if (display_ == nullptr) return;
  XUngrabServer(display_);
  XFlush(display_);
}

std::string renderer_failure(SDL_Window* window, const std::string& fallback) {
  Display* display = nullptr;
  Window xwindow = 0;
  XWindowAttributes attributes{};
  if (x11_window(window, &display, &xwindow) &&
      XGetWindowAttributes(display, xwindow, &attributes) != 0) {
    const std::string depth =
        "the screen has " + std::to_string(attributes.depth) + " bits per pixel";
    if (attributes.depth < 15) return depth + ", and no renderer can draw on fewer than 15";
    if (SDL_GetWindowPixelFormat(window) == SDL_PIXELFORMAT_UNKNOWN) {
      return depth + ", on which only a GL renderer can draw, and none could be made";
    }
  }
  return fallback;
}

void set_title(SDL_Window* window, const char* title) {
  SDL_SetWindowTitle(window, title);
  Display* display = nullptr;
  Window xwindow = 0;
  if (!x11_window(window, &display, &xwindow)) return;
  XStoreName(display, xwindow, title);
  const Atom net_wm_name = XInternAtom(display, "_NET_WM_NAME", False);
  const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
  XChangeProperty(display, xwindow, net_wm_name, utf8, 8, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(title),
                  static_cast<int>(std::strlen(title)));
  XFlush(display);
}

struct SharedOutput::Image {
  x11::SharedImage image;
};

SharedOutput::SharedOutput() : image_(std::make_unique<Image>()) {}
SharedOutput::~SharedOutput() = default;

bool SharedOutput::make(SDL_Window* window, int w, int h) {
  Display* display = nullptr;
  Window xwindow = 0;
  if (!x11_window(window, &display, &xwindow)) {
    image_->image.drop();
    return false;
  }
  return image_->image.make(display, xwindow, w, h);
}

void SharedOutput::drop() {
  image_->image.drop();
}

bool SharedOutput::ready() const {
  return image_->image.ready();
}

int SharedOutput::width() const {
  return image_->image.width();
}

int SharedOutput::height() const {
  return image_->image.height();
}

void SharedOutput::present(picture::SoftwarePicture& picture, const Frame& frame, bool shown,
                           bool whole) {
  image_->image.present(picture, frame, shown, whole);
}

void SharedOutput::send_whole(picture::SoftwarePicture& picture) {
  image_->image.send_whole(picture);
}

}  // namespace qv::sdl
