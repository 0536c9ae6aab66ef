// The quit signals on Windows: the console's Ctrl+C, Ctrl+Break and its closing, taken by a
// console control handler as SIGINT, SIGTERM and SIGHUP are on POSIX, with the same ending. A
// console program gets none of them while no handler is installed: Windows then ends it at once.

#include <windows.h>

#include <csignal>

#include "platform/desktop/signals.h"

namespace qv::desktop {
namespace {

// The console event that came and has not been taken, plus one (0: none). Written by the
// handler, which Windows runs on a thread of its own.
volatile LONG g_quit_event = 0;
volatile LONG g_interrupt_key = 0;
// The last event taken, as the number of the POSIX signal it stands for (0: none yet).
int g_taken_signal = 0;
// Set when an event comes, so that a sleep waiting on it wakes.
HANDLE g_wake = nullptr;

BOOL WINAPI on_console_event(DWORD type) {
  if (type != CTRL_C_EVENT && type != CTRL_BREAK_EVENT && type != CTRL_CLOSE_EVENT) {
    return FALSE;  // logging off and shutting down: Windows' own way
  }
  // A second event before the first was taken (the program no longer pumps): the default
  // action, which ends the process at once, so that a stuck program can still be stopped.
  if (InterlockedCompareExchange(&g_quit_event, static_cast<LONG>(type) + 1, 0) != 0) {
    return FALSE;
  }
  InterlockedExchange(&g_interrupt_key, type == CTRL_C_EVENT ? 1 : 0);
  if (g_wake != nullptr) SetEvent(g_wake);
  if (type == CTRL_CLOSE_EVENT) {
    // Windows ends the process as soon as this returns: it waits here while the program goes
    // through its own ending, which ends the process and this thread with it. Should the ending
    // not come, Windows ends the process after a few seconds all the same.
    Sleep(INFINITE);
  }
  return TRUE;
}

}  // namespace

void QuitSignals::install() {
  if (installed_) return;
  InterlockedExchange(&g_quit_event, 0);
  InterlockedExchange(&g_interrupt_key, 0);
  if (g_wake == nullptr) g_wake = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  if (g_wake != nullptr) ResetEvent(g_wake);
  SetConsoleCtrlHandler(on_console_event, TRUE);
  installed_ = true;
}

void QuitSignals::restore() {
  if (!installed_) return;
  SetConsoleCtrlHandler(on_console_event, FALSE);
  installed_ = false;
}

bool QuitSignals::take(bool* interrupt_key) {
  const LONG event = g_quit_event;
  if (event == 0) return false;
  // Ctrl+C as SIGINT, Ctrl+Break as SIGTERM, the console closed as SIGHUP.
  g_taken_signal = event - 1 == CTRL_C_EVENT ? 2 : event - 1 == CTRL_BREAK_EVENT ? 15 : 1;
  *interrupt_key = InterlockedExchange(&g_interrupt_key, 0) != 0;
  if (g_wake != nullptr) ResetEvent(g_wake);
  InterlockedExchange(&g_quit_event, 0);
  return true;
}

bool QuitSignals::pending() {
  return g_quit_event != 0;
}

int QuitSignals::wake_fd() {
  return -1;
}

void* QuitSignals::wake_event() {
  return g_wake;
}

int QuitSignals::last_signal() {
  return g_taken_signal;
}

// Windows has no SIGPIPE: a write into a closed pipe fails with an error.
void end_by_signal(int sig) {
  std::signal(sig, SIG_DFL);
  std::raise(sig);
}

void BrokenPipeIgnored::ignore() {
  ignoring_ = true;
}

void BrokenPipeIgnored::restore() {
  ignoring_ = false;
}

}  // namespace qv::desktop
