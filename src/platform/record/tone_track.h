// tone_track.h: the program's tone as a sound track. The tone is a square wave that starts and
// stops at moments of emulated time; the track holds it exact to the sample at 48 kHz, a
// refresh (800 samples) at a time, so that a tone set at refresh N starts at N/60 s. Pure code:
// the unit tests check it.
#pragma once

#include <cstdint>
#include <deque>
#include <span>

#include "platform/core/internal.h"

namespace qv::record {

class ToneTrack {
 public:
  // The tone becomes hz (0: silence) at emulated time at_ns, measured from the track's start.
  // Changes come in the order of their moments.
  void set(int64_t at_ns, unsigned hz);
  // The next `out.size()` samples of the track, from where the last call ended.
  void render(std::span<int16_t> out);
  // The sample a moment falls on.
  static int64_t sample_at(int64_t at_ns);

 private:
  struct Change {
    int64_t sample;
    unsigned hz;
  };
  std::deque<Change> changes_;
  int64_t next_sample_ = 0;  // the first sample render has not written yet
  unsigned hz_ = 0;
  double phase_ = 0;  // within the wave's period, 0 to 1
};

}  // namespace qv::record
