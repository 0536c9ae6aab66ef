// The window backend's clock and sleeps on Windows. The pacer sleeps to within a millisecond of
// each display refresh: a waitable timer of high resolution where Windows has one, else the
// system timer set to one millisecond (timeBeginPeriod) for as long as the program runs.

#include <windows.h>
// timeapi.h needs windows.h first.
#include <timeapi.h>

#include <cstdint>

#include "platform/desktop/signals.h"
#include "platform/desktop/sleep.h"

#ifndef CREATE_WAITABLE_TIMER_HIGH_RESOLUTION
#define CREATE_WAITABLE_TIMER_HIGH_RESOLUTION 0x00000002
#endif

namespace qv::desktop {
namespace {

double counter_period() {
  LARGE_INTEGER f{};
  QueryPerformanceFrequency(&f);
  return 1.0 / static_cast<double>(f.QuadPart);
}

// The timer the sleeps wait on, made at the first sleep; with the system timer at one
// millisecond where it is not of high resolution, until the program ends.
class Timer {
 public:
  Timer() {
    timer_ = CreateWaitableTimerExW(nullptr, nullptr, CREATE_WAITABLE_TIMER_HIGH_RESOLUTION,
                                    TIMER_ALL_ACCESS);
    if (timer_ == nullptr) {
      period_set_ = timeBeginPeriod(1) == TIMERR_NOERROR;
      timer_ = CreateWaitableTimerW(nullptr, TRUE, nullptr);
    }
  }
  ~Timer() {
    if (timer_ != nullptr) CloseHandle(timer_);
    if (period_set_) timeEndPeriod(1);
  }
  Timer(const Timer&) = delete;
  Timer& operator=(const Timer&) = delete;

  // The timer, set to go off in `seconds`; null where there is none.
  HANDLE set(double seconds) {
    if (timer_ == nullptr) return nullptr;
    LARGE_INTEGER due{};
    due.QuadPart = -static_cast<LONGLONG>(seconds * 1e7);  // relative, in 100 ns
    if (due.QuadPart == 0) due.QuadPart = -1;
    if (SetWaitableTimer(timer_, &due, 0, nullptr, nullptr, FALSE) == 0) return nullptr;
    return timer_;
  }

 private:
  HANDLE timer_ = nullptr;
  bool period_set_ = false;
};

Timer& timer() {
  static Timer t;
  return t;
}

// Waits for the timer set to the moment, or for a quit signal; with `messages`, also for a
// message for the thread's windows.
void wait(double moment, bool messages) {
  const double seconds = moment - monotonic_seconds();
  if (seconds <= 0 || QuitSignals::pending()) return;
  HANDLE handles[2];
  DWORD n = 0;
  DWORD timeout = INFINITE;
  if (HANDLE t = timer().set(seconds)) {
    handles[n++] = t;
  } else {
    timeout = static_cast<DWORD>(seconds * 1000) + 1;
  }
  if (HANDLE quit = QuitSignals::wake_event()) handles[n++] = quit;
  if (messages) {
    MsgWaitForMultipleObjectsEx(n, handles, timeout, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
  } else if (n > 0) {
    WaitForMultipleObjects(n, handles, FALSE, timeout);
  } else {
    Sleep(timeout);
  }
}

}  // namespace

double monotonic_seconds() {
  static const double period = counter_period();
  LARGE_INTEGER now{};
  QueryPerformanceCounter(&now);
  return static_cast<double>(now.QuadPart) * period;
}

// The pacer's pump that follows a cut-short sleep finds the signal and ends the program.
void sleep_until(double moment) {
  wait(moment, false);
}

// SDL reads the window's events from the thread's message queue; a message waiting there ends
// the sleep.
void sleep_until_message(double moment) {
  wait(moment, true);
}

}  // namespace qv::desktop
