// The recording's flash check: each new picture through its palette into 32-bit pixels and to
// the check, each repeated one as the same frame again. The recorder hands every picture whole;
// the check is handed only the rows that differ from the last, each from its first to its last
// changed pixel, or the whole picture when the palette changed, so that a walk costs little.

#include "platform/record/flash_sink.h"

#include <cstring>

#include "platform/picture/frame_argb.h"

namespace qv::record {
namespace {

// Pictures that may wait for the check, as the encoder may take frames in bursts.
constexpr std::size_t kWaiting = 8;

flash::Settings settings_for(int width, int height) {
  flash::Settings s;
  s.width = width;
  s.height = height;
  s.refresh_hz = 60;
  return s;
}

}  // namespace

FlashSink::FlashSink(int width, int height)
    : width_(width),
      height_(height),
      checker_(settings_for(width, height)),
      last_(static_cast<std::size_t>(width) * height),
      argb_(static_cast<std::size_t>(width) * height) {
  spare_.assign(kWaiting, std::vector<uint8_t>(last_.size()));
  thread_ = std::thread([this] { run(); });
}

FlashSink::~FlashSink() {
  finish();
}

void FlashSink::frame(int64_t, const Frame& picture, std::span<const int16_t>) {
  Picture p;
  p.repeat = picture.changed != nullptr && picture.changed_count == 0;
  {
    std::unique_lock lock(mutex_);
    if (!p.repeat) {
      room_.wait(lock, [this] { return !spare_.empty(); });
      p.pixels = std::move(spare_.back());
      spare_.pop_back();
    }
  }
  if (!p.repeat) {
    std::memcpy(p.pixels.data(), picture.pixels, p.pixels.size());
    p.frame.width = width_;
    p.frame.height = height_;
    std::memcpy(p.frame.rgb, picture.rgb, sizeof p.frame.rgb);
  }
  {
    std::lock_guard lock(mutex_);
    waiting_.push_back(std::move(p));
  }
  ready_.notify_one();
}

void FlashSink::finish() {
  {
    std::lock_guard lock(mutex_);
    ending_ = true;
  }
  ready_.notify_one();
  if (thread_.joinable()) thread_.join();
}

void FlashSink::run() {
  for (;;) {
    Picture p;
    {
      std::unique_lock lock(mutex_);
      ready_.wait(lock, [this] { return ending_ || !waiting_.empty(); });
      if (waiting_.empty()) return;
      p = std::move(waiting_.front());
      waiting_.pop_front();
    }
    check(p);
    if (!p.repeat) {
      {
        std::lock_guard lock(mutex_);
        spare_.push_back(std::move(p.pixels));
      }
      room_.notify_one();
    }
  }
}

void FlashSink::check(const Picture& p) {
  if (p.repeat) {
    checker_.repeat_frame();
    return;
  }
  Frame f = p.frame;
  f.pixels = p.pixels.data();
  const int w = width_, h = height_;
  changed_.clear();
  if (!started_ || std::memcmp(last_rgb_, f.rgb, sizeof last_rgb_) != 0) {
    changed_.push_back({0, 0, w, h});
  } else {
    for (int y = 0; y < h; ++y) {
      const uint8_t* now = f.pixels + static_cast<std::size_t>(y) * w;
      const uint8_t* was = &last_[static_cast<std::size_t>(y) * w];
      if (std::memcmp(now, was, static_cast<std::size_t>(w)) == 0) continue;
      int x0 = 0, x1 = w - 1;
      while (now[x0] == was[x0]) ++x0;
      while (now[x1] == was[x1]) --x1;
      changed_.push_back({x0, y, x1 - x0 + 1, 1});
    }
    if (changed_.empty()) {
      checker_.repeat_frame();
      return;
    }
  }
  for (const flash::Area& a : changed_) {
    const FrameRect r{a.x, a.y, a.w, a.h};
    picture::rect_to_argb(f, r, &argb_[static_cast<std::size_t>(a.y) * w + a.x], w * 4);
  }
  checker_.add_frame(argb_.data(), w, changed_.data(), static_cast<int>(changed_.size()));
  std::memcpy(last_.data(), f.pixels, last_.size());
  std::memcpy(last_rgb_, f.rgb, sizeof last_rgb_);
  started_ = true;
}

}  // namespace qv::record
