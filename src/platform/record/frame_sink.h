// frame_sink.h: what takes a recording's frames, in order, as the file gets them: the encoder,
// and beside it anything else that looks at a whole recording (the recorder hands every frame
// to each of its sinks, recorder.h). Platform-internal.
#pragma once

#include <cstdint>
#include <span>
#include <stdexcept>

#include "platform/core/backend.h"
#include "platform/core/internal.h"

namespace qv::record {

// A failure to write the recording, with the line that says why.
struct RecordError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

class FrameSink {
 public:
  virtual ~FrameSink() = default;
  // Frame `index` of the recording (0 first: the picture at the run's refresh index + 1, shown
  // from index/60 s on) and the sound of its 1/60 s: 800 samples at 48 kHz. A picture that
  // names no changed rectangle (changed set, changed_count 0) is the one before it again. May
  // throw RecordError.
  virtual void frame(int64_t index, const Frame& picture, std::span<const int16_t> sound) = 0;
  // After the last frame. May throw RecordError.
  virtual void finish() = 0;
};

}  // namespace qv::record
