// The text screen's console on Windows. A console takes the escapes only in its virtual-terminal
// mode, which Windows 10 and later have: it is turned on at the first escape and the console's
// own mode put back when the program ends. Older consoles would show them as text.

#include <io.h>
#include <windows.h>

#include <cstdlib>

#include "platform/core/terminal.h"

#ifndef ENABLE_VIRTUAL_TERMINAL_PROCESSING
#define ENABLE_VIRTUAL_TERMINAL_PROCESSING 0x0004
#endif

namespace qv::terminal {
namespace {

// The console's handle behind the stream and its mode; null where the stream is no console.
HANDLE console_of(std::FILE* stream, DWORD* mode) {
  const int fd = _fileno(stream);
  if (fd < 0) return nullptr;
  const auto h = reinterpret_cast<HANDLE>(_get_osfhandle(fd));
  if (h == INVALID_HANDLE_VALUE || h == nullptr || GetConsoleMode(h, mode) == 0) return nullptr;
  return h;
}

// The console whose mode was changed, and its mode before.
HANDLE g_changed = nullptr;
DWORD g_mode_before = 0;

void put_mode_back() {
  if (g_changed != nullptr) SetConsoleMode(g_changed, g_mode_before);
}

}  // namespace

bool is_terminal(std::FILE* stream) {
  DWORD mode = 0;
  return console_of(stream, &mode) != nullptr;
}

bool shows_escapes(std::FILE* stream) {
  DWORD mode = 0;
  const HANDLE h = console_of(stream, &mode);
  if (h == nullptr) return false;
  if ((mode & ENABLE_VIRTUAL_TERMINAL_PROCESSING) != 0) return true;
  if (SetConsoleMode(h, mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING) == 0) return false;
  if (g_changed == nullptr) {
    g_changed = h;
    g_mode_before = mode;
    std::atexit(put_mode_back);
  }
  return true;
}

// The console shows nothing of its own for Ctrl+C: the text goes on where it stands.
bool echoes_interrupt_key(std::FILE* /*stream*/) {
  return false;
}

}  // namespace qv::terminal
