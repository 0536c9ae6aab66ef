// The window build's entry point: reads the command line, installs the SDL2 backend and runs the
// program. With no arguments the program runs; --help and --version answer and exit 0; anything
// else is a usage error (status 2), reported before any window or terminal change.

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/core/entry.h"
#include "platform/sdl/sdl_backend.h"
#include "quorvane_version.h"

namespace {

// A standard descriptor that was closed when the program started would be taken by the next
// file the program or a library opens (the X connection, the audio output), and the text
// meant for the terminal, or a library's complaint, would be written into that. /dev/null
// holds the place instead.
void fill_closed_standard_descriptors() {
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
    if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    const int null_fd = open("/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY);
    if (null_fd >= 0 && null_fd != fd) {
      dup2(null_fd, fd);
      close(null_fd);
    }
  }
}

constexpr const char* kUsage =
    "Usage: quorvane [--help | --version]\n"
    "\n"
    "Quorvane is a keyboard-driven 16-colour graphics toy: a point wanders about\n"
    "the centre of the screen, and at every step a line, circle, arc or filled\n"
    "figure is drawn at it and at its three mirror images.\n"
    "\n"
    "It first asks on this terminal which display to use (1, 2 or 3; any other\n"
    "answer detects it), then opens a window. The help window lists the keys\n"
    "(press ? to show it again); the manual page quorvane(6) lists them all.\n"
    "Esc ends the program.\n"
    "\n"
    "Warning: the palette effects (Q, W, V) and automatic mode (A) flash rapidly\n"
    "and may trigger seizures in people with photosensitive epilepsy.\n";

// An argument as the terminal may safely show it: bytes outside printable ASCII as \xNN.
void put_shown(const char* arg) {
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(arg); *p != 0; ++p) {
    if (*p >= 0x20 && *p < 0x7f && *p != '\\') {
      std::fputc(*p, stderr);
    } else {
      std::fprintf(stderr, "\\x%02x", *p);
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  fill_closed_standard_descriptors();
  if (argc > 1) {
    const bool one = argc == 2;
    if (one && std::strcmp(argv[1], "--help") == 0) {
      std::fputs(kUsage, stdout);
      return std::fflush(stdout) == 0 ? 0 : 1;
    }
    if (one && std::strcmp(argv[1], "--version") == 0) {
      std::printf("%s %s\n", qv::kProgramName, qv::kVersion);
      return std::fflush(stdout) == 0 ? 0 : 1;
    }
    const bool known =
        std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "--version") == 0;
    std::fprintf(stderr, "%s: %s argument '", qv::kProgramName, known ? "unexpected" : "unknown");
    put_shown(known ? argv[2] : argv[1]);
    std::fprintf(stderr, "' (try '%s --help')\n", qv::kProgramName);
    return 2;
  }
  qv::install_backend(qv::make_sdl_backend());
  return qv::run_program(qv::main);
}
