// The opt-in run figures of stats.h.

#include "platform/core/stats.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/core/emulated_time.h"

namespace qv::stats {
namespace {

using Clock = std::chrono::steady_clock;

// The value must be exactly "1": unset, empty, "0" or "yes" all leave the figures off.
bool asked() {
  const char* v = std::getenv("QUORVANE_STATS");
  return v != nullptr && std::strcmp(v, "1") == 0;
}

// Read once at start-up, so changing the environment later has no effect on the run.
const bool g_on = asked();
bool g_reported = false;
bool g_answered = false;
Clock::time_point g_answer;
Clock::time_point g_first_present;
Clock::time_point g_last_present;
// While this is 0, the first and last present times are unset and must not be read.
int64_t g_presents = 0;
const char* g_path = "none";
double g_longest_gap_ms = 0;  // between two presents, or from the last one to the end
// Keyboard polls in each whole emulated second; the help screen's wait polls far more often
// than a frame does, so the rate quoted is the median over the run's seconds.
std::vector<int64_t> g_polls_per_second;
// -1 until the first poll; from then on g_polls belongs to this second.
int64_t g_second = -1;
int64_t g_polls = 0;

double ms_between(Clock::time_point a, Clock::time_point b) {
  return std::chrono::duration<double, std::milli>(b - a).count();
}

}  // namespace

// Only the first call counts, since its moment is the base for both first_present_ms and real_s.
void answered() {
  if (!g_on || g_answered) return;
  g_answered = true;
  g_answer = Clock::now();
}

void presented() {
  if (!g_on) return;
  const Clock::time_point now = Clock::now();
  if (g_presents == 0) {
    g_first_present = now;
  } else {
    g_longest_gap_ms = std::max(g_longest_gap_ms, ms_between(g_last_present, now));
  }
  g_last_present = now;
  ++g_presents;
}

// A second's count is stored only when a poll falls in another second, so the last, unfinished
// second stays out of the median. Polls in seconds 0, 0 and 2 store one entry, 2; second 1 leaves
// none.
void polled() {
  if (!g_on) return;
  const int64_t second = emu::now_ns / 1'000'000'000;
  if (second != g_second) {
    if (g_second >= 0) g_polls_per_second.push_back(g_polls);
    g_second = second;
    g_polls = 0;
  }
  ++g_polls;
}

// Keeps the pointer rather than a copy, so the string must live until report().
void drawing_path(const char* name) {
  g_path = name;
}

void report() {
  if (!g_on || g_reported) return;
  g_reported = true;
  const Clock::time_point now = Clock::now();
  std::vector<int64_t> rates = g_polls_per_second;
  int64_t median = 0;
  if (!rates.empty()) {
    // An even number of seconds gives the upper middle value: 10, 20, 30, 40 yields 30.
    std::nth_element(rates.begin(), rates.begin() + rates.size() / 2, rates.end());
    median = rates[rates.size() / 2];
  }
  // -1 stands for a figure whose starting moment was never recorded.
  const double first_ms = g_answered && g_presents > 0 ? ms_between(g_answer, g_first_present) : -1;
  const double real_s = g_answered ? ms_between(g_answer, now) / 1000.0 : -1;
  const double gap_ms =
      g_presents > 0 ? std::max(g_longest_gap_ms, ms_between(g_last_present, now)) : -1;
  std::fprintf(stderr,
               "quorvane stats: first_present_ms=%.1f real_s=%.2f emulated_s=%.2f "
               "frames_per_emulated_s=%lld presents=%lld longest_gap_ms=%.0f path=%s\n",
               first_ms, real_s, static_cast<double>(emu::now_ns) * 1e-9,
               static_cast<long long>(median), static_cast<long long>(g_presents), gap_ms, g_path);
}

}  // namespace qv::stats
