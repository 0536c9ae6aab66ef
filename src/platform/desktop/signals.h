// signals.h: the window backend's signals: the quit signals while the window is open, and
// SIGPIPE ignored while the video system runs. On Windows the console's Ctrl+C, Ctrl+Break and
// close take the quit signals' place (signals_windows.cpp), and there is no SIGPIPE.
// Platform-internal.
#pragma once

#include "platform/core/internal.h"

namespace qv::desktop {

// SIGINT, SIGTERM and SIGHUP while the window is open (on Windows: Ctrl+C, Ctrl+Break and the
// console closed) ask the program to leave through its own ending: the next pump finds the request
// and the pacer ends the program. A second signal before that has happened (the program no longer
// pumps) takes the default action, so a stuck program can still be stopped. While no window is
// open, at the display question and at the parting text, the default action stands: the program
// ends at once, and as it holds nothing that needs undoing there, that loses nothing.
class QuitSignals {
 public:
  // A signal that was ignored when the program started (as a shell does for background jobs)
  // stays ignored.
  void install();
  void restore();
  // Whether a signal came since the last call; *interrupt_key tells whether it was the
  // terminal's interrupt key.
  bool take(bool* interrupt_key);
  // Whether a signal came that has not been taken yet.
  static bool pending();
  // The signal that take() last took since install(); 0 for none: for an end that tells which
  // (an exit status of 128 plus its number, or the process ended by it).
  static int last_signal();
  // A descriptor that becomes readable when a signal comes (-1 when there is none), for a
  // sleep that must end then. POSIX only.
  static int wake_fd();
  // On Windows, an event object (a HANDLE) that is set when a signal comes; null elsewhere.
  static void* wake_event();

 private:
  bool installed_ = false;
};

// Ends the process by `sig` itself, its default action raised again after the program's own
// clean-up, so that whoever sent it sees the process ended by it rather than by its choice.
// Returns only where the default action does not end a process.
void end_by_signal(int sig);

// While the video system runs, a write into the X connection after its other end has gone
// (the server killed, the window's client killed) must fail with an error, so that the X
// library finds the connection broken and ends the program with its message
// (platform/x11/connection.h); SIGPIPE's default action would end it at once, silently, with status
// 141.
class BrokenPipeIgnored {
 public:
  void ignore();
  void restore();

 private:
  bool ignoring_ = false;
};

}  // namespace qv::desktop
