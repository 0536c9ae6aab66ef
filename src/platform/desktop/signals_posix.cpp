// The window backend's signals: the handler that turns a quit signal into the program's own
// ending, and SIGPIPE ignored while the X connection is open.

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <csignal>

#include "platform/desktop/signals.h"

namespace qv::desktop {
namespace {

// A quit signal that came and has not been taken.
volatile std::sig_atomic_t g_quit_signal = 0;
// The signal that take() last took.
volatile std::sig_atomic_t g_taken = 0;
// The interrupt came from the terminal's interrupt key, which the terminal has echoed.
volatile std::sig_atomic_t g_interrupt_key = 0;
// A pipe that the handler writes a byte into, so that a sleep waiting on its other end wakes
// whichever thread the signal was delivered to.
int g_wake_pipe[2] = {-1, -1};

// The actions the signals had before install(), put back by restore(); one window is open at a
// time.
struct Saved {
  int sig;
  struct sigaction old;
};
Saved g_saved[3] = {{SIGINT, {}}, {SIGTERM, {}}, {SIGHUP, {}}};
// SIGPIPE's action before BrokenPipeIgnored::ignore().
struct sigaction g_pipe_old {};

extern "C" void on_quit_signal(int sig, siginfo_t* info, void* /*context*/) {
  if (g_quit_signal != 0) {
    std::signal(sig, SIG_DFL);
    std::raise(sig);
    return;
  }
  // The terminal's signals come from the kernel; kill() and the like say who sent them.
  g_interrupt_key = sig == SIGINT && info != nullptr && info->si_code == SI_KERNEL;
  g_quit_signal = sig;
  if (g_wake_pipe[1] >= 0) {
    const char byte = 1;
    ssize_t ignored = write(g_wake_pipe[1], &byte, 1);
    (void)ignored;
  }
}

}  // namespace

void QuitSignals::install() {
  if (installed_) return;
  g_quit_signal = 0;
  g_interrupt_key = 0;
  g_taken = 0;
  if (g_wake_pipe[0] < 0 && pipe2(g_wake_pipe, O_CLOEXEC | O_NONBLOCK) != 0) {
    g_wake_pipe[0] = g_wake_pipe[1] = -1;
  }
  struct sigaction sa {};
  sa.sa_sigaction = on_quit_signal;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = SA_RESTART | SA_SIGINFO;
  for (Saved& s : g_saved) {
    sigaction(s.sig, nullptr, &s.old);
    if (s.old.sa_handler != SIG_IGN) sigaction(s.sig, &sa, nullptr);
  }
  installed_ = true;
}

void QuitSignals::restore() {
  if (!installed_) return;
  for (const Saved& s : g_saved) sigaction(s.sig, &s.old, nullptr);
  installed_ = false;
}

bool QuitSignals::take(bool* interrupt_key) {
  if (g_quit_signal == 0) return false;
  *interrupt_key = g_interrupt_key != 0;
  g_taken = g_quit_signal;
  g_quit_signal = 0;
  char drained[16];
  while (g_wake_pipe[0] >= 0 && read(g_wake_pipe[0], drained, sizeof drained) > 0) {
  }
  return true;
}

int QuitSignals::wake_fd() {
  return g_wake_pipe[0];
}

void* QuitSignals::wake_event() {
  return nullptr;
}

bool QuitSignals::pending() {
  return g_quit_signal != 0;
}

int QuitSignals::last_signal() {
  return g_taken;
}

void end_by_signal(int sig) {
  struct sigaction sa {};
  sa.sa_handler = SIG_DFL;
  sigemptyset(&sa.sa_mask);
  sigaction(sig, &sa, nullptr);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, sig);
  sigprocmask(SIG_UNBLOCK, &only, nullptr);
  std::raise(sig);
}

void BrokenPipeIgnored::ignore() {
  if (ignoring_) return;
  struct sigaction sa {};
  sa.sa_handler = SIG_IGN;
  sigemptyset(&sa.sa_mask);
  sigaction(SIGPIPE, &sa, &g_pipe_old);
  ignoring_ = true;
}

void BrokenPipeIgnored::restore() {
  if (!ignoring_) return;
  sigaction(SIGPIPE, &g_pipe_old, nullptr);
  ignoring_ = false;
}

}  // namespace qv::desktop
