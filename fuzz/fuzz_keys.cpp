// The fuzz target: every input is a display choice and a stream of keystrokes (see
// key_driver.h) run through the effect loop on the headless backend under AddressSanitizer and
// UndefinedBehaviorSanitizer. A frame that never ends, or a program exit, is a finding too.

#include <cstdio>
#include <cstdlib>

#include "fuzz/key_driver.h"
#include "platform/console.h"
#include "platform/headless/headless.h"

namespace {

uint64_t g_runs = 0;
uint64_t g_keys = 0;
uint64_t g_frames = 0;

void report_totals() {
  std::fprintf(stderr, "quorvane_fuzz: %llu runs, %llu keys sent, %llu frames\n",
               static_cast<unsigned long long>(g_runs), static_cast<unsigned long long>(g_keys),
               static_cast<unsigned long long>(g_frames));
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  std::atexit(report_totals);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const qv::fuzz::Script script = qv::fuzz::decode(data, size);
  try {
    const qv::fuzz::RunStats stats = qv::fuzz::run_keys(script);
    ++g_runs;
    g_keys += stats.keys;
    g_frames += stats.frames;
  } catch (const qv::headless::TimeLimitReached& e) {
    std::fprintf(stderr, "quorvane_fuzz: a frame never ended: %s\n", e.what());
    std::abort();
  } catch (const qv::ProgramExit& e) {
    std::fprintf(stderr, "quorvane_fuzz: the program exited with status %d\n", e.status);
    std::abort();
  }
  return 0;
}
