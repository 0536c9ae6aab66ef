// The shared tone: the program's own, and the warning for a dropped keystroke sounded over it.

#include "platform/core/speaker.h"

#include "platform/core/backend.h"

namespace qv::speaker {
namespace {

unsigned g_program_hz = 0;
bool g_warning = false;
int64_t g_warning_start = 0;
bool g_warned = false;  // a warning has sounded since the start, at g_warning_start

}  // namespace

void program_tone(unsigned hz) {
  g_program_hz = hz;
  g_warning = false;
  backend().tone(hz);
}

void key_dropped() {
  if (g_warned && emu::now_ns - g_warning_start < kWarningGapNs) return;
  g_warned = true;
  g_warning = true;
  g_warning_start = emu::now_ns;
  backend().tone(kWarningHz);
}

bool warning_sounding() {
  return g_warning;
}

void at_refresh() {
  if (!g_warning || emu::now_ns - g_warning_start < kWarningNs) return;
  g_warning = false;
  backend().tone(g_program_hz);
}

void reset() {
  g_program_hz = 0;
  g_warning = false;
  g_warned = false;
  g_warning_start = 0;
}

}  // namespace qv::speaker
