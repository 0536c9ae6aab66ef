// The window backend's X window: the connection watched and waited on, size, grab, title,
// renderer failures, shared image, the window manager's frame.

#include "platform/sdl/x_window.h"

#include <SDL_syswm.h>
#include <X11/Xatom.h>

#include <chrono>
#include <cstring>
#include <thread>

#include "platform/desktop/sleep.h"
#include "platform/x11/connection.h"
#include "platform/x11/shared_image.h"

namespace qv::sdl {
namespace {

// The descriptor of the window's X connection, or -1 when it has none (another video driver).
int display_fd(SDL_Window* window) {
  SDL_SysWMinfo info;
  // SDL_GetWindowWMInfo reads this version first and fails if it is not filled in.
  SDL_VERSION(&info.version);
  // The order matters: info.info is a union, so its x11 part may be read only once the subsystem
  // is known to be X11.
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
  // The descriptor is looked up afresh for each sleep; it is -1 in just the cases where
  // window_events_wake says false.
  desktop::sleep_until_event(display_fd(window), moment);
}

// Both outputs are written only on success, so on false the caller's variables keep what they
// held.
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
  // A zero status means the server gave no geometry; w and h then stay untouched. The position is
  // relative to the parent window and is dropped here; server_window_place finds the place on the
  // screen.
  if (XGetGeometry(display, xwindow, &root, &x, &y, &width, &height, &border, &depth) == 0) {
    return false;
  }
  *w = static_cast<int>(width);
  *h = static_cast<int>(height);
  return true;
}

ServerGrab::ServerGrab(SDL_Window* window) {
  Window xwindow = 0;
  // display_ doubles as the mark that a grab is held: the destructor ungrabs only where it is not
  // null.
  if (x11_window(window, &display_, &xwindow)) {
    XGrabServer(display_);
  } else {
    display_ = nullptr;
  }
}

ServerGrab::~ServerGrab() {
  if (display_ == nullptr) return;
  XUngrabServer(display_);
  // XUngrabServer only queues the request. Without the flush the other clients could stay frozen
  // until something else sends our buffer.
  XFlush(display_);
}

namespace {

// Whether the root window's list of what the window manager supports holds `wanted`. Only the
// root window is read, which always exists: a window manager gone may leave its list behind,
// but never a window id whose reading would end the program with an X error.
bool wm_supports(Display* display, Atom wanted) {
  const Window root = DefaultRootWindow(display);
  const Atom supported = XInternAtom(display, "_NET_SUPPORTED", False);
  Atom type = None;
  int format = 0;
  unsigned long count = 0;
  unsigned long after = 0;
  unsigned char* data = nullptr;
  // The length counts 32-bit units, so at most 4096 atoms are read; one further down the list
  // counts as not supported. Where the root window has no such property the call still succeeds,
  // with data left null.
  if (XGetWindowProperty(display, root, supported, 0, 4096, False, XA_ATOM, &type, &format, &count,
                         &after, &data) != Success ||
      data == nullptr) {
    return false;
  }
  bool found = false;
  // A property of another type comes back with its real type and no items. Format 32 arrives as an
  // array of longs, which is what lets it be read as Atoms.
  if (type == XA_ATOM && format == 32) {
    const Atom* atoms = reinterpret_cast<const Atom*>(data);
    for (unsigned long i = 0; i < count && !found; ++i) found = atoms[i] == wanted;
  }
  XFree(data);
  return found;
}

// The window's _NET_FRAME_EXTENTS, once its window manager has set them.
bool read_frame_extents(Display* display, Window xwindow, Atom property, FrameExtents* extents) {
  Atom type = None;
  int format = 0;
  unsigned long count = 0;
  unsigned long after = 0;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(display, xwindow, property, 0, 4, False, XA_CARDINAL, &type, &format,
                         &count, &after, &data) != Success ||
      data == nullptr) {
    return false;
  }
  // Four values were asked for, so a shorter property gives a smaller count and is turned down,
  // while a longer one is cut to its first four.
  const bool whole = type == XA_CARDINAL && format == 32 && count == 4;
  if (whole) {
    // Format 32 comes as longs, whatever their width.
    const long* v = reinterpret_cast<const long*>(data);
    // A width outside 0 to 4096 counts as no frame on that side: 24 stays 24, -1 and 5000 become
    // 0. The property's order is left, right, top, bottom, the same as the fields of FrameExtents.
    auto side = [](long n) { return n < 0 || n > 4096 ? 0 : static_cast<int>(n); };
    *extents = FrameExtents{side(v[0]), side(v[1]), side(v[2]), side(v[3])};
  }
  // Xlib allocated the data even where its type or count was wrong, so it is freed on both paths.
  XFree(data);
  return whole;
}

}  // namespace

FrameAnswer ask_frame_extents(SDL_Window* window, FrameExtents* extents) {
  Display* display = nullptr;
  Window xwindow = 0;
  if (!x11_window(window, &display, &xwindow)) return FrameAnswer::kNone;
  const Atom request = XInternAtom(display, "_NET_REQUEST_FRAME_EXTENTS", False);
  const Atom property = XInternAtom(display, "_NET_FRAME_EXTENTS", False);
  // Without this test a window manager that doesn't know the request would cost the full half
  // second of waiting.
  if (!wm_supports(display, request)) return FrameAnswer::kNone;
  XEvent e{};
  e.xclient.type = ClientMessage;
  e.xclient.window = xwindow;
  e.xclient.message_type = request;
  e.xclient.format = 32;
  // The event names our window but goes to the root window with the substructure masks, which is
  // where a window manager listens.
  XSendEvent(display, DefaultRootWindow(display), False,
             SubstructureRedirectMask | SubstructureNotifyMask, &e);
  XFlush(display);
  // The answer is a property on the window; its change event stays queued for SDL.
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::milliseconds(500);
  // The property is read before the clock is looked at, so extents already there are taken at
  // once, without a sleep.
  while (!read_frame_extents(display, xwindow, property, extents)) {
    if (std::chrono::steady_clock::now() >= give_up) return FrameAnswer::kLate;
    // With 5 ms between reads and 500 ms in all, there are at most about 100 sleeps, and each read
    // is a round trip to the server.
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return FrameAnswer::kTold;
}

bool frame_extents_now(SDL_Window* window, FrameExtents* extents) {
  Display* display = nullptr;
  Window xwindow = 0;
  if (!x11_window(window, &display, &xwindow)) return false;
  return read_frame_extents(display, xwindow, XInternAtom(display, "_NET_FRAME_EXTENTS", False),
                            extents);
}

bool server_window_place(SDL_Window* window, SDL_Rect* place) {
  Display* display = nullptr;
  Window xwindow = 0;
  if (!x11_window(window, &display, &xwindow)) return false;
  XWindowAttributes a{};
  if (XGetWindowAttributes(display, xwindow, &a) == 0) return false;
  Window child = 0;
  int x = 0;
  int y = 0;
  // a.x and a.y are relative to the parent, which is often the window manager's frame. With a
  // frame at (100, 50) and the window 4 right and 24 down inside it, they say (4, 24), while
  // translating the window's own (0, 0) to the root gives (104, 74).
  if (XTranslateCoordinates(display, xwindow, a.root, 0, 0, &x, &y, &child) == 0) return false;
  *place = SDL_Rect{x, y, a.width, a.height};
  return true;
}

void move_frame(SDL_Window* window, int x, int y, int w, int h) {
  Display* display = nullptr;
  Window xwindow = 0;
  if (!x11_window(window, &display, &xwindow)) return;
  // w and h must be above 0: X answers a zero size with an error, and a negative one would turn
  // into a huge unsigned number.
  XMoveResizeWindow(display, xwindow, x, y, static_cast<unsigned>(w), static_cast<unsigned>(h));
  XFlush(display);
}

SDL_Point position_of_frame_at(const FrameExtents& /*f*/, int x, int y) {
  // The frame's widths play no part: (100, 50) stays (100, 50), whatever the frame.
  return SDL_Point{x, y};
}

std::string renderer_failure(SDL_Window* window, const std::string& fallback) {
  Display* display = nullptr;
  Window xwindow = 0;
  XWindowAttributes attributes{};
  if (x11_window(window, &display, &xwindow) &&
      XGetWindowAttributes(display, xwindow, &attributes) != 0) {
    const std::string depth =
        "the screen has " + std::to_string(attributes.depth) + " bits per pixel";
    // Tested first, so that a shallow screen gets this reason whatever its pixel format: depth 8
    // ends here, depth 15 goes on to the next test.
    if (attributes.depth < 15) return depth + ", and no renderer can draw on fewer than 15";
    if (SDL_GetWindowPixelFormat(window) == SDL_PIXELFORMAT_UNKNOWN) {
      return depth + ", on which only a GL renderer can draw, and none could be made";
    }
  }
  return fallback;
}

void set_title(SDL_Window* window, const char* title) {
  // SDL goes first, so that the properties written below replace whatever it has set on the
  // window.
  SDL_SetWindowTitle(window, title);
  Display* display = nullptr;
  Window xwindow = 0;
  if (!x11_window(window, &display, &xwindow)) return;
  XStoreName(display, xwindow, title);
  const Atom net_wm_name = XInternAtom(display, "_NET_WM_NAME", False);
  const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
  // Format 8 makes the length a count of bytes, without the closing zero. XStoreName has sent the
  // same bytes as WM_NAME; plain ASCII reads alike in both.
  XChangeProperty(display, xwindow, net_wm_name, utf8, 8, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(title),
                  static_cast<int>(std::strlen(title)));
  XFlush(display);
}

struct SharedOutput::Image {
  x11::SharedImage image;
};

// image_ is set from construction on and never reset, so the other methods use it without a null
// check; whether there is shared memory is for ready() to say.
SharedOutput::SharedOutput() : image_(std::make_unique<Image>()) {}
// Defined after Image, since unique_ptr needs the complete type to delete it.
SharedOutput::~SharedOutput() = default;

bool SharedOutput::make(SDL_Window* window, int w, int h) {
  Display* display = nullptr;
  Window xwindow = 0;
  if (!x11_window(window, &display, &xwindow)) {
    // An image made earlier must not outlive a failed make(), or the caller could go on drawing
    // into it.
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
