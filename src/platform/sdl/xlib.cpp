// The window backend's dealings with the machine around it through Xlib and the libraries' own
// hooks: the X connection, the libraries' messages, the causes of a failure, the title and the
// keys held at focus.

#include "platform/sdl/xlib.h"

#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdarg>
#include <cstring>
#include <string_view>

#include "platform/core/shown.h"

namespace qv::sdl {
namespace {

// Xlib calls this when the connection breaks, from inside whatever call found it broken; if it
// returns, Xlib ends the process through exit(), whose clean-up would wait on the dead
// connection for ever. Only async-signal-safe calls: the process may be anywhere.
extern "C" int on_display_lost(Display* /*display*/) {
  static constexpr std::string_view kMessage =
      "quorvane: the connection to the X display was lost\n";
  ssize_t ignored = write(STDERR_FILENO, kMessage.data(), kMessage.size());
  (void)ignored;
  _exit(1);
}

extern "C" void quiet_alsa(const char* /*file*/, int /*line*/, const char* /*function*/,
                           int /*err*/, const char* /*fmt*/, ...) {}

extern "C" void quiet_wayland(const char* /*fmt*/, va_list /*args*/) {}

void SDLCALL quiet_sdl(void* /*user*/, int /*category*/, SDL_LogPriority /*priority*/,
                       const char* /*message*/) {}

// A function of a shared library, when the library is there; it stays loaded, so that SDL finds
// the same copy with the handler in place.
void* library_function(const char* library, const char* name) {
  void* handle = dlopen(library, RTLD_NOW | RTLD_LOCAL);
  return handle != nullptr ? dlsym(handle, name) : nullptr;
}

// The X window behind an SDL window, when it has one.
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

// How many descriptors could still be opened, counted up to `enough`.
int free_descriptors(int enough) {
  int taken[16];
  int n = 0;
  while (n < enough && n < 16) {
    const int fd = fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 0);
    if (fd < 0) break;
    taken[n++] = fd;
  }
  for (int i = 0; i < n; ++i) close(taken[i]);
  return n;
}

// The video system takes several descriptors (two connections to the display, and its own).
constexpr int kDescriptorsNeeded = 8;

}  // namespace

void watch_display_connection() {
  XSetIOErrorHandler(on_display_lost);
}

void quiet_libraries() {
  SDL_LogSetOutputFunction(quiet_sdl, nullptr);
  using AlsaHandler = void (*)(const char*, int, const char*, int, const char*, ...);
  using SetAlsaHandler = int (*)(AlsaHandler);
  if (auto set = reinterpret_cast<SetAlsaHandler>(
          library_function("libasound.so.2", "snd_lib_error_set_handler"))) {
    set(quiet_alsa);
  }
  using WaylandHandler = void (*)(const char*, va_list);
  using SetWaylandHandler = void (*)(WaylandHandler);
  if (auto set = reinterpret_cast<SetWaylandHandler>(
          library_function("libwayland-client.so.0", "wl_log_set_handler_client"))) {
    set(quiet_wayland);
  }
}

std::string display_failure(const std::string& fallback) {
  const int free = free_descriptors(kDescriptorsNeeded);
  if (free == 0) return "no file descriptor is free to connect to the display";
  if (free < kDescriptorsNeeded) {
    return "only " + std::to_string(free) +
           (free == 1 ? " file descriptor is" : " file descriptors are") +
           " free, too few to connect to the display";
  }
  const char* name = XDisplayName(nullptr);
  if (name == nullptr || name[0] == '\0') return fallback;
  Display* probe = XOpenDisplay(nullptr);
  if (probe != nullptr) {
    XCloseDisplay(probe);
    return fallback;
  }
  return "the X display \"" + shown(name) + "\" named by DISPLAY does not answer";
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

void HeldKeys::enable() {
  SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
}

// The server follows each FocusIn with a KeymapNotify that holds the keys down at that moment.
// (XQueryKeymap, asked later, would also count keys pressed since then whose events are still
// on their way.)
void HeldKeys::system_event(const SDL_SysWMmsg* msg) {
  if (msg == nullptr || msg->subsystem != SDL_SYSWM_X11) return;
  const XEvent& e = msg->msg.x11.event;
  const bool after_focus = focus_arrived_;
  focus_arrived_ = false;
  switch (e.type) {
    case FocusIn:
      focus_arrived_ = true;
      break;
    case KeymapNotify:
      if (!after_focus) break;
      held_.reset();
      for (int code = 8; code < 256; ++code) {
        if ((e.xkeymap.key_vector[code / 8] & (1 << (code % 8))) != 0) {
          held_.set(static_cast<std::size_t>(code));
        }
      }
      // Modifiers held are a state, not a keystroke: they keep counting.
      if (XModifierKeymap* modifiers = XGetModifierMapping(e.xany.display)) {
        for (int i = 0; i < 8 * modifiers->max_keypermod; ++i) {
          held_.reset(modifiers->modifiermap[i]);
        }
        XFreeModifiermap(modifiers);
      }
      break;
    case FocusOut:
      held_.reset();
      break;
    case KeyPress:
      last_press_held_ = held_.test(e.xkey.keycode & 0xFF);
      break;
    case KeyRelease:
      held_.reset(e.xkey.keycode & 0xFF);
      break;
    default:
      break;
  }
}

int display_fd(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (window == nullptr || SDL_GetWindowWMInfo(window, &info) != SDL_TRUE ||
      info.subsystem != SDL_SYSWM_X11 || info.info.x11.display == nullptr) {
    return -1;
  }
  return ConnectionNumber(info.info.x11.display);
}

}  // namespace qv::sdl
