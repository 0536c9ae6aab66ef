// The standard streams on Windows: a program with no console and no stream to write to, and a
// console window made for the program alone, which Windows closes when the program ends.

#include <windows.h>

#include <cstdio>

#include "platform/desktop/standard_streams.h"

namespace qv::desktop {
namespace {

// Whether the standard handle leads somewhere: a console, a file or a pipe.
bool leads_somewhere(DWORD which) {
  const HANDLE h = GetStdHandle(which);
  return h != nullptr && h != INVALID_HANDLE_VALUE && GetFileType(h) != FILE_TYPE_UNKNOWN;
}

}  // namespace

// Windows never gives a closed handle's place to the next file opened.
void fill_closed_standard_descriptors() {}

// Started with no console at all (by another program, detached) and no stream that a script
// reads: the text would reach nobody.
bool started_from_desktop() {
  return GetConsoleWindow() == nullptr && !leads_somewhere(STD_OUTPUT_HANDLE) &&
         !leads_somewhere(STD_ERROR_HANDLE);
}

// The console is the program's own when no other process is attached to it: no command prompt
// started it, so it closes with the program, and with it the parting text or the message that
// ended the run. It waits for a key first, unless the text went elsewhere (a file, a pipe).
void hold_own_console() {
  DWORD processes[2];
  if (GetConsoleProcessList(processes, 2) != 1) return;
  const HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
  const HANDLE in = GetStdHandle(STD_INPUT_HANDLE);
  DWORD mode = 0;
  if (GetConsoleMode(out, &mode) == 0 || GetConsoleMode(in, &mode) == 0) return;
  std::fputs("\nPress a key to close this window.", stdout);
  std::fflush(stdout);
  FlushConsoleInputBuffer(in);
  INPUT_RECORD record{};
  DWORD read = 0;
  while (ReadConsoleInputW(in, &record, 1, &read) != 0 && read == 1) {
    if (record.EventType == KEY_EVENT && record.Event.KeyEvent.bKeyDown) break;
  }
}

}  // namespace qv::desktop
