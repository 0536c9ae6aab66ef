// The standard streams on POSIX: /dev/null in a closed one's place, and a desktop's start told
// from a terminal's or a script's.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "platform/desktop/standard_streams.h"

namespace qv::desktop {

// A standard descriptor that was closed when the program started would be taken by the next
// file the program or a library opens (the X connection, the audio output), and the text
// meant for the terminal, or a library's complaint, would be written into that. /dev/null
// holds the place instead, opened for reading only: a write to a closed standard output still
// fails (EBADF), so the text that could not be shown is reported as the man page promises,
// rather than vanishing as if it had been written.
void fill_closed_standard_descriptors() {
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
    if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    const int null_fd = open("/dev/null", O_RDONLY);
    if (null_fd >= 0 && null_fd != fd) {
      dup2(null_fd, fd);
      close(null_fd);
    }
  }
}

// A program started from a desktop menu has no terminal: the message that ended it on an
// error would go nowhere a user looks, so it is shown in a box as well. Only as a desktop
// starts it: a display to show the box on, no terminal on standard error, and standard input
// neither a terminal nor a file or pipe that a script feeds it (a desktop gives /dev/null or a
// socket), so that a script's run is never held by a box that nobody closes.
bool started_from_desktop() {
  if (isatty(STDIN_FILENO) != 0 || isatty(STDERR_FILENO) != 0) return false;
  struct stat in {};
  if (fstat(STDIN_FILENO, &in) != 0 || !(S_ISCHR(in.st_mode) || S_ISSOCK(in.st_mode))) {
    return false;
  }
  const char* x = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  return (x != nullptr && x[0] != '\0') || (wayland != nullptr && wayland[0] != '\0');
}

// A terminal stays when the program ends.
void hold_own_console() {}

}  // namespace qv::desktop
