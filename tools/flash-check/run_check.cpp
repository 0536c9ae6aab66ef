// A run of the program on the headless backend, refresh by refresh through the flash check.

#include "tools/flash-check/run_check.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <stdexcept>

#include "common/flashing.h"
#include "platform/core/emulated_time.h"
#include "platform/core/entry.h"
#include "platform/core/services.h"
#include "platform/headless/headless.h"
#include "platform/picture/frame_argb.h"
#include "shell/saver.h"
#include "shell/shell.h"

namespace qv::flash {
namespace {

constexpr int64_t kSecondNs = 1'000'000'000;

int64_t to_ns(double seconds) {
  return static_cast<int64_t>(std::llround(seconds * 1e9));
}

// The run's pictures as a display shows them: refresh k shows the last frame presented at or
// before it, refresh 0 the black screen before the first.
class Display {
 public:
  explicit Display(const RunSettings& s) : settings_(s) {}

  void present(const Frame& f) {
    if (!checker_) {
      Settings c;
      c.width = f.width;
      c.height = f.height;
      c.refresh_hz = std::round(1e9 / static_cast<double>(emu::kRefresh));
      c.shown_width = settings_.shown_width;
      c.shown_height = settings_.shown_height;
      checker_ = std::make_unique<Checker>(c);
      argb_.assign(static_cast<std::size_t>(f.width) * f.height, 0);
      checker_->add_frame(argb_.data(), f.width);
      picture::frame_to_argb(f, argb_.data(), f.width * 4);
      checker_->add_frame(argb_.data(), f.width);
      shown_ = headless::now_ns() / emu::kRefresh;
      return;
    }
    const int64_t refresh = headless::now_ns() / emu::kRefresh;
    if (refresh > shown_) checker_->repeat_frame(refresh - shown_ - 1);
    // Only what changed since the last present is converted and looked at.
    const FrameRect whole{0, 0, f.width, f.height};
    areas_.clear();
    for (const FrameRect& r : changed_rects(f, whole)) {
      picture::rect_to_argb(f, r, &argb_[static_cast<std::size_t>(r.y) * f.width + r.x],
                            f.width * 4);
      areas_.push_back({r.x, r.y, r.w, r.h});
    }
    checker_->add_frame(argb_.data(), f.width, areas_.data(), static_cast<int>(areas_.size()));
    shown_ = refresh;
  }

  Report finish(int64_t end_ns) {
    if (!checker_) return {};
    const int64_t last = end_ns / emu::kRefresh;
    if (last > shown_) checker_->repeat_frame(last - shown_);
    return checker_->report();
  }

 private:
  const RunSettings& settings_;
  std::unique_ptr<Checker> checker_;
  std::vector<uint32_t> argb_;
  std::vector<Area> areas_;
  int64_t shown_ = 0;  // the refresh of the last frame handed over
};

void check_settings(const RunSettings& s) {
  if (s.mode < 1 || s.mode > 3) throw std::invalid_argument("the display mode must be 1, 2 or 3");
  if (!(s.seconds > 0) || !(s.seconds <= kLongestRun)) {
    throw std::invalid_argument("a run lasts more than 0 and at most 3600 seconds");
  }
  for (const TimedKeys& k : s.later) {
    if (!(k.at_seconds >= 0) || !(k.at_seconds <= s.seconds)) {
      throw std::invalid_argument("keys are typed within the run, from 0 to its length");
    }
  }
  if (s.saver && !s.later.empty()) {
    throw std::invalid_argument("the screensaver takes keys at its start alone");
  }
}

// The program's globals that the run sets, put back as they were when it ends.
struct ProgramSettings {
  int16_t answer = display_answer;
  bool reduced = reduce_flashing;
  SaverSettings saver = saver_settings;
  ~ProgramSettings() {
    display_answer = answer;
    reduce_flashing = reduced;
    saver_settings = saver;
    set_text_streams(nullptr, nullptr);
  }
};

}  // namespace

Report check_run(const RunSettings& settings) {
  check_settings(settings);
  headless::Headless& hl = headless::install();
  const int64_t end_ns = to_ns(settings.seconds);
  hl.clock_base = static_cast<long>(settings.seed);
  hl.keep_frames = false;
  hl.quit_at_ns = end_ns;
  // The run ends at the first refresh after its length; a program that goes on past that
  // without a refresh has stopped answering.
  hl.time_limit_ns = end_ns + 60 * kSecondNs;
  hl.type_at(0, settings.keys);
  for (const TimedKeys& k : settings.later) {
    if (k.as_typed) {
      hl.user_type_at(to_ns(k.at_seconds), k.keys);
    } else {
      hl.type_at(to_ns(k.at_seconds), k.keys);
    }
  }
  Display display(settings);
  hl.on_present = [&display](const Frame& f) { display.present(f); };

  ProgramSettings kept;
  display_answer = static_cast<int16_t>(settings.mode);
  reduce_flashing = settings.reduce_flashing;
  forget_flashes();
  // The program's texts (the parting text) go nowhere: only the check's report is shown.
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> in(std::tmpfile(), std::fclose);
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> out(std::tmpfile(), std::fclose);
  if (!in || !out) throw std::runtime_error("no temporary file for the program's text screen");
  set_text_streams(in.get(), out.get());

  if (settings.saver) {
    // The display modes as the display question numbers them, as the screensaver's options do.
    constexpr int16_t kModes[4][2] = {{VGA, VGAHI}, {EGA, EGAHI}, {VGA, VGAMED}, {VGA, VGAHI}};
    saver_settings = SaverSettings{};
    saver_settings.driver = kModes[settings.mode][0];
    saver_settings.mode = kModes[settings.mode][1];
    saver_settings.automatic = settings.saver_automatic;
  }
  int status = 0;
  try {
    status = run_program(settings.saver ? saver_main : qv::main);
  } catch (const headless::TimeLimitReached&) {
    platform_shutdown();
    throw std::runtime_error("the program stopped answering before the run's end");
  }
  if (status != 0) {
    throw std::runtime_error("the program ended with status " + std::to_string(status) +
                             " before the run's end");
  }
  hl.on_present = nullptr;
  // Esc among the keys ends the run early: what was shown until then is what counts.
  return display.finish(std::min(end_ns, headless::now_ns()));
}

}  // namespace qv::flash
