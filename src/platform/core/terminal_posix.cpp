// The text screen's terminal on POSIX.

#include <termios.h>
#include <unistd.h>

#include "platform/core/terminal.h"

namespace qv::terminal {

bool is_terminal(std::FILE* stream) {
  const int fd = fileno(stream);
  return fd >= 0 && isatty(fd) != 0;
}

bool shows_escapes(std::FILE* stream) {
  return is_terminal(stream);
}

// ECHOCTL shows a control character as ^X only while ECHO is on, so both flags are needed. A
// stream without a descriptor, or with one that is no terminal, counts as not echoing.
bool echoes_interrupt_key(std::FILE* stream) {
  termios t{};
  const int fd = fileno(stream);
  if (fd < 0 || tcgetattr(fd, &t) != 0) return false;
  return (t.c_lflag & ECHO) != 0 && (t.c_lflag & ECHOCTL) != 0;
}

}  // namespace qv::terminal
