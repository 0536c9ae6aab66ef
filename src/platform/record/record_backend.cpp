// The recording's backend (record_backend.h).

#include "platform/record/record_backend.h"

#include <cstdio>
#include <ctime>

#include "platform/core/emulated_time.h"
#include "platform/desktop/signals.h"
#include "platform/desktop/sleep.h"
#include "platform/record/format.h"

namespace qv::record {
namespace {

// How often the progress line is redrawn, in real seconds.
constexpr double kProgressEvery = 0.2;

class RecordBackend : public Backend {
 public:
  RecordBackend(const RecordRun& run, RecordEnd* end) : run_(run), end_(end) {}
  ~RecordBackend() override {
    erase_progress();
    signals_.restore();
  }

  bool has_display() override { return true; }

  bool open(int, int, std::string*) override {
    signals_.install();
    started_ = desktop::monotonic_seconds();
    return true;
  }

  void close() override { erase_progress(); }

  void present(const Frame& frame) override {
    const int64_t refresh = emu::now_ns / emu::kRefresh;
    if (refresh <= run_.refreshes) run_.recorder->picture(refresh, frame);
  }

  void pump(KeyQueue& /*keys*/) override {
    const int64_t refresh = std::min(emu::now_ns / emu::kRefresh, run_.refreshes);
    run_.recorder->reach(refresh);
    end_->refreshes_reached = refresh;
    if (refresh >= run_.refreshes || run_.recorder->failed()) quit_ = true;
    bool interrupt_key = false;
    if (signals_.take(&interrupt_key)) {
      quit_ = true;
      end_->signal = desktop::QuitSignals::last_signal();
    }
    if (run_.progress) show_progress(refresh);
  }

  bool take_quit_request() override { return quit_; }

  // The clock is emulated time: the pacer never waits.
  double now() override { return static_cast<double>(emu::now_ns) * 1e-9; }
  void wait_until(double) override {}
  // While the program only waits for a key, emulated time moves on to the moment the pacer
  // names: the next refresh at which a given key falls due, or its own step.
  double wait_for_event(double moment) override { return moment; }

  void tone(unsigned hz) override { run_.recorder->tone(emu::now_ns, hz); }

  long clock_seconds() override {
    if (run_.seeded) return static_cast<long>(run_.seed + emu::now_ns / 1'000'000'000);
    return static_cast<long>(std::time(nullptr));
  }

 private:
  // "recording x.mp4: 12.3 s of 30.0 s, 850 frames/s, 21 s left", redrawn in place.
  void show_progress(int64_t refresh) {
    const double now = desktop::monotonic_seconds();
    if (now < next_progress_) return;
    next_progress_ = now + kProgressEvery;
    const int64_t done = run_.recorder->frames_done();
    const double elapsed = now - started_;
    const double rate = elapsed > 0 ? static_cast<double>(done) / elapsed : 0;
    (void)refresh;
    char line[256];
    if (rate > 0) {
      const double left = static_cast<double>(run_.refreshes - done) / rate;
      std::snprintf(line, sizeof line, "recording %s: %.1f s of %.1f s, %.0f frames/s, %.0f s left",
                    run_.shown_name.c_str(), static_cast<double>(done) / 60.0,
                    static_cast<double>(run_.refreshes) / 60.0, rate, left + 0.5);
    } else {
      std::snprintf(line, sizeof line, "recording %s: %.1f s of %.1f s", run_.shown_name.c_str(),
                    static_cast<double>(done) / 60.0, static_cast<double>(run_.refreshes) / 60.0);
    }
    std::fprintf(stderr, "\r\x1b[K%s", line);
    std::fflush(stderr);
    progress_shown_ = true;
  }

  void erase_progress() {
    if (!progress_shown_) return;
    std::fputs("\r\x1b[K", stderr);
    std::fflush(stderr);
    progress_shown_ = false;
  }

  RecordRun run_;
  RecordEnd* end_;
  bool quit_ = false;
  desktop::QuitSignals signals_;
  double started_ = 0;
  double next_progress_ = 0;
  bool progress_shown_ = false;
};

}  // namespace

std::unique_ptr<Backend> make_record_backend(const RecordRun& run, RecordEnd* end) {
  return std::make_unique<RecordBackend>(run, end);
}

}  // namespace qv::record
