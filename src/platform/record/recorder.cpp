// A recording under way (recorder.h).

#include "platform/record/recorder.h"

#include <cstring>

#include "platform/record/format.h"

namespace qv::record {
namespace {

// Pictures that may wait for the sinks: enough for an encoder that takes frames in bursts.
constexpr int kBuffers = 8;

}  // namespace

// The calls from the program's thread only fill a buffer, queue a message or raise reached_, then
// wake the thread started here, which alone calls the sinks. Buffers go round by index: from free_
// into a picture message, then to current_, and back to free_ once the next picture takes over.
// finish() lets that thread work off what is queued and joins it; a recorder destroyed without
// finish() drops the frames still to be made.
Recorder::Recorder(std::vector<std::unique_ptr<FrameSink>> sinks, int width, int height,
                   WhenBehind when)
    : sinks_(std::move(sinks)), width_(width), height_(height), when_(when) {
  const std::size_t size = static_cast<std::size_t>(width) * height;
  buffers_.resize(kBuffers);
  for (int i = 0; i < kBuffers; ++i) {
    buffers_[static_cast<std::size_t>(i)].pixels.resize(size);
    free_.push_back(i);
  }
  black_.assign(size, 0);
  sound_.resize(kSamplesPerRefresh);
  // Started last, because run() uses the buffers, the black picture and the sound block sized
  // above.
  thread_ = std::thread([this] { run(); });
}

Recorder::~Recorder() {
  if (thread_.joinable()) {
    {
      std::lock_guard lock(mutex_);
      ending_ = true;
      failed_ = true;  // nothing more is written: the recording is given up
    }
    wake_.notify_one();
    thread_.join();
  }
}

void Recorder::picture(int64_t refresh, const Frame& f) {
  int buffer = -1;
  {
    std::unique_lock lock(mutex_);
    if (free_.empty() && when_ == WhenBehind::kSkip) {
      ++skipped_;
      return;
    }
    room_.wait(lock, [this] { return !free_.empty(); });
    buffer = free_.back();
    free_.pop_back();
  }
  // The copy needs no lock: an index taken off free_ and not yet queued is known to this call
  // alone.
  Buffer& b = buffers_[static_cast<std::size_t>(buffer)];
  std::memcpy(b.pixels.data(), f.pixels, b.pixels.size());
  std::memcpy(b.rgb, f.rgb, sizeof b.rgb);
  {
    std::lock_guard lock(mutex_);
    messages_.push_back(Message{Message::kPicture, refresh, 0, buffer});
  }
  wake_.notify_one();
}

void Recorder::tone(int64_t at_ns, unsigned hz) {
  {
    std::lock_guard lock(mutex_);
    messages_.push_back(Message{Message::kTone, at_ns, hz, -1});
  }
  wake_.notify_one();
}

void Recorder::reach(int64_t refresh) {
  {
    std::lock_guard lock(mutex_);
    // reached_ only rises, so a late or repeated refresh changes nothing.
    if (refresh <= reached_) return;
    reached_ = refresh;
  }
  wake_.notify_one();
}

void Recorder::finish() {
  {
    std::lock_guard lock(mutex_);
    ending_ = true;
  }
  wake_.notify_one();
  thread_.join();
  // The join has ended the thread that writes failure_, so it can be read without the lock.
  if (failed_) throw RecordError(failure_);
}

void Recorder::release(int buffer) {
  // -1 stands for the black before the first picture, which takes no buffer.
  if (buffer < 0) return;
  {
    std::lock_guard lock(mutex_);
    free_.push_back(buffer);
  }
  room_.notify_one();
}

// The recorder's thread: messages in the order they came, the frames of the refreshes between
// them, and at the end the sinks finished.
void Recorder::run() {
  for (;;) {
    Message m{};
    bool have_message = false;
    int64_t reached = 0;
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [this] { return !messages_.empty() || reached_ > emitted_ || ending_; });
      // Messages go before reached_: a picture for refresh 5, queued before reach(5), is current
      // by the time that refresh's frame is made.
      if (!messages_.empty()) {
        m = messages_.front();
        messages_.pop_front();
        have_message = true;
      } else if (reached_ > emitted_) {
        reached = reached_;
      } else {
        break;
      }
    }
    if (!have_message) {
      emit_up_to(reached);
    } else if (m.type == Message::kTone) {
      track_.set(m.at, m.hz);
    } else {
      // Everything before this refresh showed the picture before it.
      emit_up_to(m.at - 1);
      release(current_);
      current_ = m.buffer;
      current_new_ = true;
    }
  }
  release(current_);
  current_ = -1;
  if (failed_) return;
  try {
    for (auto& sink : sinks_) sink->finish();
  } catch (const RecordError& e) {
    failure_ = e.what();
    failed_ = true;
  }
}

void Recorder::emit_up_to(int64_t refresh) {
  static constexpr FrameRect kNothing{0, 0, 0, 0};
  while (emitted_ < refresh) {
    if (failed_) {
      // Counting these refreshes as made keeps run() from finding reached_ > emitted_ again and
      // again without ever sleeping.
      emitted_ = refresh;
      return;
    }
    Frame f;
    f.width = width_;
    f.height = height_;
    if (current_ < 0) {
      f.pixels = black_.data();
      for (uint32_t& c : f.rgb) c = 0;
    } else {
      const Buffer& b = buffers_[static_cast<std::size_t>(current_)];
      f.pixels = b.pixels.data();
      std::memcpy(f.rgb, b.rgb, sizeof f.rgb);
    }
    if (!current_new_) {
      f.changed = &kNothing;
      f.changed_count = 0;
    }
    track_.render(sound_);
    try {
      // emitted_ is raised only after this, so the sinks count from 0: refresh 1 is frame 0.
      for (auto& sink : sinks_) sink->frame(emitted_, f, sound_);
    } catch (const RecordError& e) {
      failure_ = e.what();
      failed_ = true;
    }
    current_new_ = false;
    ++emitted_;
    done_.store(emitted_, std::memory_order_relaxed);
  }
}

}  // namespace qv::record
