// The window backend's clock and sleeps.

#include <poll.h>
#include <time.h>

#include <cerrno>

#include "platform/desktop/signals.h"
#include "platform/desktop/sleep.h"

namespace qv::desktop {
namespace {

timespec to_timespec(double seconds) {
  timespec ts{};
  ts.tv_sec = static_cast<time_t>(seconds);
  ts.tv_nsec = static_cast<long>((seconds - static_cast<double>(ts.tv_sec)) * 1e9);
  if (ts.tv_nsec >= 1'000'000'000) ts.tv_nsec = 999'999'999;
  if (ts.tv_nsec < 0) ts.tv_nsec = 0;
  return ts;
}

}  // namespace

double monotonic_seconds() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

// The pacer's pump that follows a cut-short sleep finds the signal and ends the program.
void sleep_until(double moment) {
  const timespec ts = to_timespec(moment);
  while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &ts, nullptr) == EINTR) {
    if (QuitSignals::pending()) return;
  }
}

// The signal handler writes into a pipe, so that the sleep ends whichever thread the signal
// reached.
void sleep_until_event(int x_fd, double moment) {
  const double wait = moment - monotonic_seconds();
  if (wait <= 0 || QuitSignals::pending()) return;
  pollfd fds[2] = {{x_fd, POLLIN, 0}, {QuitSignals::wake_fd(), POLLIN, 0}};
  const timespec ts = to_timespec(wait);
  ppoll(fds, fds[1].fd >= 0 ? 2 : 1, &ts, nullptr);
}

}  // namespace qv::desktop
