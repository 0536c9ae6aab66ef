// The window's recording of its live run (live_recording.h).

#include "platform/record/live_recording.h"

#include <sys/stat.h>

#include <ctime>
#include <vector>

#include "platform/core/emulated_time.h"
#include "platform/record/encoder.h"
#include "platform/record/output_file.h"
#include "platform/record/recorder.h"

namespace qv::record {
namespace {

// quorvane-YYYYMMDD-HHMMSS.mp4 in the folder, of the local time; with -2, -3, ... before the
// extension when the n-th is asked for.
std::string name_in(const std::string& folder, std::time_t when, int n) {
  std::tm local{};
  localtime_r(&when, &local);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
  std::string name = folder + "/quorvane-" + stamp;
  if (n > 1) name += "-" + std::to_string(n);
  return name + ".mp4";
}

bool exists(const std::string& path) {
  struct stat st {};
  return lstat(path.c_str(), &st) == 0;
}

const Format& mp4() {
  return *format_for("live.mp4", 1);
}

}  // namespace

LiveRecording::LiveRecording(const std::string& folder, const Frame& shown, unsigned hz, int width,
                             int height)
    : origin_(emu::now_ns / emu::kRefresh) {
  const std::time_t now = std::time(nullptr);
  int n = 1;
  do {
    path_ = name_in(folder, now, n++);
  } while (exists(path_));
  file_ = std::make_unique<OutputFile>(path_);
  std::vector<std::unique_ptr<FrameSink>> sinks;
  sinks.push_back(open_encoder(mp4(), width, height, 1, file_->temporary(), path_));
  recorder_ =
      std::make_unique<Recorder>(std::move(sinks), width, height, Recorder::WhenBehind::kSkip);
  if (shown.pixels != nullptr) recorder_->picture(0, shown);
  if (hz != 0) recorder_->tone(0, hz);
}

LiveRecording::~LiveRecording() = default;

int64_t LiveRecording::refresh_now() const {
  return emu::now_ns / emu::kRefresh - origin_;
}

void LiveRecording::picture(const Frame& f) {
  recorder_->picture(refresh_now(), f);
}

void LiveRecording::tone(unsigned hz) {
  recorder_->tone(emu::now_ns - origin_ * emu::kRefresh, hz);
}

void LiveRecording::at_refresh() {
  recorder_->reach(refresh_now());
}

std::string LiveRecording::finish() {
  recorder_->finish();
  // Under its name only where no file has it: another may have taken it meanwhile.
  const std::string stem = path_.substr(0, path_.size() - 4);
  for (int n = 2; !file_->commit(false); ++n) {
    path_ = stem + "-" + std::to_string(n) + ".mp4";
    file_->retarget(path_);
  }
  return path_;
}

std::future<std::string> LiveRecording::stop(std::unique_ptr<LiveRecording> recording) {
  // The recording's refreshes end here, on the window's thread.
  recording->at_refresh();
  return std::async(std::launch::async,
                    [r = std::move(recording)]() mutable { return r->finish(); });
}

}  // namespace qv::record
