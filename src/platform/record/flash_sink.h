// flash_sink.h: the recording's own flash check, a sink beside the encoder: every frame of the
// recording through the flash check (platform/flash/flash_check.h), so that a recording that
// flashes more than three times in a second can say so once it is written. The check runs in a
// thread of its own, beside the encoder rather than after it. Platform-internal.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/core/internal.h"
#include "platform/flash/flash_check.h"
#include "platform/record/frame_sink.h"

namespace qv::record {

class FlashSink : public FrameSink {
 public:
  // Frames of width x height at the recording's 60 a second.
  FlashSink(int width, int height);
  ~FlashSink() override;
  FlashSink(const FlashSink&) = delete;
  FlashSink& operator=(const FlashSink&) = delete;

  void frame(int64_t index, const Frame& picture, std::span<const int16_t> sound) override;
  // Waits until every frame has been checked.
  void finish() override;
  // The worst seconds of the recording, once finished.
  flash::Report report() const { return checker_.report(); }

 private:
  struct Picture {
    bool repeat = false;  // the one before it again
    std::vector<uint8_t> pixels;
    Frame frame{};  // pixels, size and palette; whole
  };
  void run();
  void check(const Picture& p);

  int width_, height_;
  flash::Checker checker_;
  // Pictures waiting for the check, and the spare buffers for more.
  std::mutex mutex_;
  std::condition_variable ready_, room_;
  std::deque<Picture> waiting_;
  std::vector<std::vector<uint8_t>> spare_;
  bool ending_ = false;
  std::thread thread_;
  // The check's own: the last picture's colour numbers and palette, its pixels as 32-bit RGB,
  // and the rows that changed.
  bool started_ = false;
  std::vector<uint8_t> last_;
  uint32_t last_rgb_[16] = {};
  std::vector<uint32_t> argb_;
  std::vector<flash::Area> changed_;
};

}  // namespace qv::record
