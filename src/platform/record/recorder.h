// recorder.h: a recording under way. The program's thread hands it each new picture with the
// refresh it is shown from, the tone's changes with their emulated moments, and how far the
// run has got; a thread of the recorder's own makes a frame of every refresh from them (the
// picture shown then, and the tone's 800 samples), and hands each frame, in order, to every
// one of its sinks: the encoder, and whatever else looks at the whole recording. Pictures wait
// in a few buffers of their own, so that memory stays the same however long it records.
// Platform-internal.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/core/backend.h"
#include "platform/core/internal.h"
#include "platform/record/frame_sink.h"
#include "platform/record/tone_track.h"

namespace qv::record {

class Recorder {
 public:
  // What the recorder does when the program hands it a picture and all its buffers are taken
  // (the sinks are behind): waits for one, as a recording of its own run may; or leaves that
  // picture out, as a live run must, never held up by its recording.
  enum class WhenBehind { kWait, kSkip };

  // Pictures of width x height. The sinks are the recording's: each frame goes to all of them,
  // in this order. The recording starts at refresh 0: its first frame is refresh 1's. Until
  // the first picture, frames are black.
  Recorder(std::vector<std::unique_ptr<FrameSink>> sinks, int width, int height, WhenBehind when);
  ~Recorder();
  Recorder(const Recorder&) = delete;
  Recorder& operator=(const Recorder&) = delete;

  // From the program's thread. The picture shown from `refresh` on (counted from the start).
  void picture(int64_t refresh, const Frame& f);
  // The tone becomes hz at emulated time at_ns (from the start); in the order of their moments,
  // and before the refresh they fall in is reached.
  void tone(int64_t at_ns, unsigned hz);
  // Every refresh up to this one has passed: its frames can be made.
  void reach(int64_t refresh);
  // Whether a sink failed; the recording then makes no more frames.
  bool failed() const { return failed_.load(std::memory_order_relaxed); }
  // Frames handed to the sinks so far.
  int64_t frames_done() const { return done_.load(std::memory_order_relaxed); }
  // Pictures left out because every buffer was taken (WhenBehind::kSkip).
  int64_t skipped() const { return skipped_; }

  // Makes the frames up to the last refresh reached, and finishes every sink. Throws the
  // RecordError of the sink that failed, now or before.
  void finish();

 private:
  struct Buffer {
    std::vector<uint8_t> pixels;
    uint32_t rgb[16];
  };
  struct Message {
    enum Type { kPicture, kTone } type;
    int64_t at;  // the refresh (a picture) or the emulated time (a tone)
    unsigned hz;
    int buffer;
  };

  void run();
  void emit_up_to(int64_t refresh);
  void release(int buffer);

  std::vector<std::unique_ptr<FrameSink>> sinks_;
  int width_, height_;
  WhenBehind when_;
  std::vector<Buffer> buffers_;
  std::vector<int> free_;  // buffers not in use

  std::mutex mutex_;
  std::condition_variable wake_;  // the recorder's thread: something to do
  std::condition_variable room_;  // the program's thread: a buffer came free
  std::deque<Message> messages_;
  int64_t reached_ = 0;
  bool ending_ = false;

  // The recorder's thread alone.
  int current_ = -1;         // the buffer of the picture shown now; -1: black
  bool current_new_ = true;  // not yet in a frame
  int64_t emitted_ = 0;      // frames of refreshes 1 .. emitted_ made
  ToneTrack track_;
  std::vector<int16_t> sound_;
  std::vector<uint8_t> black_;
  std::string failure_;

  std::atomic<bool> failed_{false};
  std::atomic<int64_t> done_{0};
  int64_t skipped_ = 0;
  std::thread thread_;
};

}  // namespace qv::record
