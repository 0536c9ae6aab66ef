// The X display connection: its loss, and why it could not be had.

#include "platform/x11/connection.h"

#include <X11/Xlib.h>
#include <fcntl.h>
#include <unistd.h>

#include <string_view>

#include "platform/core/shown.h"

namespace qv::x11 {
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

}  // namespace qv::x11
