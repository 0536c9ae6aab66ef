// The tone as samples (tone_track.h).

#include "platform/record/tone_track.h"

#include <algorithm>

#include "platform/record/format.h"

namespace qv::record {
namespace {

// About a fifth of full scale, as the window's tone plays it.
constexpr int16_t kAmplitude = 6000;

}  // namespace

int64_t ToneTrack::sample_at(int64_t at_ns) {
  // 48 samples a millisecond: at_ns * 48000 / 1e9, rounded to the nearest.
  return (at_ns * (kSampleRate / 1000) + 500'000) / 1'000'000;
}

void ToneTrack::set(int64_t at_ns, unsigned hz) {
  changes_.push_back(Change{std::max(sample_at(at_ns), next_sample_), hz});
}

void ToneTrack::render(std::span<int16_t> out) {
  std::size_t i = 0;
  while (i < out.size()) {
    // The samples up to the next change keep the tone that sounds now.
    const int64_t here = next_sample_ + static_cast<int64_t>(i);
    while (!changes_.empty() && changes_.front().sample <= here) {
      if (changes_.front().hz != hz_) {
        hz_ = changes_.front().hz;
        phase_ = 0;  // a new tone starts at the top of its wave
      }
      changes_.pop_front();
    }
    std::size_t end = out.size();
    if (!changes_.empty()) {
      end = std::min(end, static_cast<std::size_t>(changes_.front().sample - next_sample_));
    }
    // Above half the sample rate the wave cannot be held: silence, as the window plays it.
    if (hz_ == 0 || hz_ >= kSampleRate / 2) {
      std::fill(out.begin() + static_cast<std::ptrdiff_t>(i),
                out.begin() + static_cast<std::ptrdiff_t>(end), int16_t{0});
    } else {
      const double step = static_cast<double>(hz_) / kSampleRate;
      for (; i < end; ++i) {
        out[i] = phase_ < 0.5 ? kAmplitude : static_cast<int16_t>(-kAmplitude);
        phase_ += step;
        if (phase_ >= 1.0) phase_ -= 1.0;
      }
    }
    i = end;
  }
  next_sample_ += static_cast<int64_t>(out.size());
}

}  // namespace qv::record
