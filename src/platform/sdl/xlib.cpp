// The window backend's dealings with the machine around it through Xlib and the libraries' own
// hooks: the X connection, the libraries' messages, the causes of a failure, the title and the
// keys held at focus.

#include "platform/sdl/xlib.h"

#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/ipc.h>
#include <sys/shm.h>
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

// Errors while our memory is attached: a server that cannot reach it (another machine's)
// answers with an error, which is a refusal here and nothing to report.
int g_attach_errors = 0;
extern "C" int count_attach_error(Display* /*display*/, XErrorEvent* /*e*/) {
  ++g_attach_errors;
  return 0;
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

bool attach_shared_memory(Display* display, std::size_t bytes, XShmSegmentInfo* shm) {
  *shm = XShmSegmentInfo{};
  shm->shmid = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
  if (shm->shmid < 0) return false;
  void* at = shmat(shm->shmid, nullptr, 0);
  bool attached = false;
  if (at != reinterpret_cast<void*>(-1)) {
    shm->shmaddr = static_cast<char*>(at);
    shm->readOnly = False;
    // Errors of earlier requests go to the handler they belong to, before ours takes over.
    XSync(display, False);
    g_attach_errors = 0;
    auto* before = XSetErrorHandler(count_attach_error);
    attached = XShmAttach(display, shm) != 0;
    XSync(display, False);
    XSetErrorHandler(before);
    attached = attached && g_attach_errors == 0;
  }
  // Gone as soon as both sides let go of it, however the program ends.
  shmctl(shm->shmid, IPC_RMID, nullptr);
  if (attached) return true;
  if (at != reinterpret_cast<void*>(-1)) shmdt(at);
  shm->shmaddr = nullptr;
  return false;
}

bool SharedImage::make(SDL_Window* window, int w, int h) {
  Display* display = nullptr;
  Window xwindow = 0;
  if (!x11_window(window, &display, &xwindow)) {
    drop();
    return false;
  }
  return make(display, xwindow, w, h);
}

bool SharedImage::make(Display* display, Window xwindow, int w, int h) {
  drop();
  if (refused_ || w <= 0 || h <= 0 || XShmQueryExtension(display) == 0) return false;
  XWindowAttributes a;
  if (XGetWindowAttributes(display, xwindow, &a) == 0 || a.visual == nullptr ||
      (a.visual->c_class != TrueColor && a.visual->c_class != DirectColor) ||
      a.visual->red_mask != 0xFF0000 || a.visual->green_mask != 0xFF00 ||
      a.visual->blue_mask != 0xFF) {
    return false;
  }
  XImage* image =
      XShmCreateImage(display, a.visual, static_cast<unsigned>(a.depth), ZPixmap, nullptr, &shm_,
                      static_cast<unsigned>(w), static_cast<unsigned>(h));
  if (image == nullptr) return false;
  // Our 0xAARRGGBB words are the server's pixels only in our own byte order.
  const uint32_t one = 1;
  const int ours = *reinterpret_cast<const uint8_t*>(&one) == 1 ? LSBFirst : MSBFirst;
  if (image->bits_per_pixel != 32 || image->bytes_per_line != w * 4 || image->byte_order != ours) {
    XDestroyImage(image);
    return false;
  }
  if (!attach_shared_memory(display, static_cast<std::size_t>(w) * h * 4, &shm_)) {
    XDestroyImage(image);
    // Memory that was made but could not be attached (a server that cannot reach ours) will
    // not be later either; memory that could not be made is asked for again at the next size.
    refused_ = shm_.shmid >= 0;
    shm_ = XShmSegmentInfo{};
    return false;
  }
  image->data = shm_.shmaddr;
  display_ = display;
  window_ = xwindow;
  gc_ = XCreateGC(display, xwindow, 0, nullptr);
  image_ = image;
  pixels_ = reinterpret_cast<uint32_t*>(shm_.shmaddr);
  room_ = static_cast<std::size_t>(w) * h;
  width_ = w;
  height_ = h;
  return true;
}

void SharedImage::drop() {
  if (image_ == nullptr) return;
  XShmDetach(display_, &shm_);
  XSync(display_, False);
  shmdt(shm_.shmaddr);
  XFreeGC(display_, gc_);
  image_->data = nullptr;  // ours, not Xlib's to free
  XDestroyImage(image_);
  image_ = nullptr;
  gc_ = nullptr;
  shm_ = XShmSegmentInfo{};
  pixels_ = nullptr;
  room_ = 0;
  width_ = height_ = 0;
}

void SharedImage::put(std::size_t at, int x, int y, int w, int h) {
  if (image_ == nullptr || w <= 0 || h <= 0 || at + static_cast<std::size_t>(w) * h > room_) {
    return;
  }
  // The server takes an image's rows to be its width apart: a header of our own for this
  // rectangle, over the same memory.
  XImage part = *image_;
  part.width = w;
  part.height = h;
  part.bytes_per_line = w * 4;
  part.data = reinterpret_cast<char*>(pixels_ + at);
  XShmPutImage(display_, window_, gc_, &part, 0, 0, x, y, static_cast<unsigned>(w),
               static_cast<unsigned>(h), False);
}

void SharedImage::finish() {
  if (image_ != nullptr) XSync(display_, False);
}

void SharedImage::present(picture::SoftwarePicture& picture, const Frame& frame, bool shown,
                          bool whole) {
  shown = shown && ready();
  // Where nothing is to be sent piece by piece, the frame only goes into the picture.
  const bool pieces = shown && !whole;
  const bool packed =
      picture.present_packed(frame, pieces ? pixels_ : nullptr, pieces ? room_ : 0, &sent_, &at_);
  if (!shown) return;
  if (whole || !packed) {
    send_whole(picture);
    return;
  }
  if (sent_.empty()) return;
  for (std::size_t i = 0; i < sent_.size(); ++i) {
    put(at_[i], sent_[i].x, sent_[i].y, sent_[i].w, sent_[i].h);
  }
  finish();
}

void SharedImage::send_whole(picture::SoftwarePicture& picture) {
  if (!ready()) return;
  picture.paint_whole(pixels_, width_);
  put(0, 0, 0, width_, height_);
  finish();
}

}  // namespace qv::sdl
