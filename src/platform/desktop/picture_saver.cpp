// PrtSc's pictures saved on a thread of their own (picture_saver.h).

#include "platform/desktop/picture_saver.h"

#include <algorithm>
#include <utility>

#include "platform/core/shown.h"
#include "platform/desktop/screenshot.h"

namespace qv::desktop {

PictureSaver::PictureSaver(std::function<std::string()> find_folder)
    : find_folder_(std::move(find_folder)) {}

PictureSaver::~PictureSaver() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stop_ = true;
  }
  changed_.notify_all();
  if (thread_.joinable()) thread_.join();
}

void PictureSaver::ask(const Frame& frame, std::time_t when) {
  std::unique_lock<std::mutex> lock(mutex_);
  if (jobs_.size() >= kMostWaiting) {
    results_.push_back({false, "", "", "too many pictures are waiting to be saved"});
    return;
  }
  Job job;
  const auto size = static_cast<std::size_t>(frame.width) * frame.height;
  job.pixels.assign(frame.pixels, frame.pixels + size);
  job.width = frame.width;
  job.height = frame.height;
  std::copy(std::begin(frame.rgb), std::end(frame.rgb), std::begin(job.rgb));
  job.when = when;
  jobs_.push_back(std::move(job));
  if (!thread_.joinable()) thread_ = std::thread(&PictureSaver::work, this);
  lock.unlock();
  changed_.notify_all();
}

std::vector<PictureSaver::Result> PictureSaver::take_results() {
  std::lock_guard<std::mutex> lock(mutex_);
  return std::exchange(results_, {});
}

void PictureSaver::finish() {
  std::unique_lock<std::mutex> lock(mutex_);
  changed_.wait(lock, [this] { return jobs_.empty() && !busy_; });
}

// The folder is looked up before the first job is taken, outside the lock, as every save is.
// The jobs left when the saver is told to stop are saved first: a picture asked for is never
// dropped for the program's end.
void PictureSaver::work() {
  const std::string folder = find_folder_();
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    changed_.wait(lock, [this] { return stop_ || !jobs_.empty(); });
    if (jobs_.empty()) return;
    Job job = std::move(jobs_.front());
    jobs_.pop_front();
    busy_ = true;
    lock.unlock();
    Frame frame{};
    frame.pixels = job.pixels.data();
    frame.width = job.width;
    frame.height = job.height;
    std::copy(std::begin(job.rgb), std::end(job.rgb), std::begin(frame.rgb));
    Result result;
    result.folder = folder;
    result.saved = save_picture(frame, folder, job.when, &result.path, &result.why);
    lock.lock();
    results_.push_back(std::move(result));
    busy_ = false;
    changed_.notify_all();
  }
}

std::string saved_notice(const std::string& title, const PictureSaver::Result& result) {
  if (result.saved) return title + " - picture saved as " + shown(result.path, kTitleNameLimit);
  if (result.folder.empty()) return title + " - picture not saved: " + result.why;
  return title + " - picture not saved in " + shown(result.folder, kTitleNameLimit) + ": " +
         result.why;
}

}  // namespace qv::desktop
