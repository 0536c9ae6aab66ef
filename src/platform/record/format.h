// format.h: what a recording's file name asks for. The extension chooses the container, the
// video and sound encoders and how the picture goes in: the picture's own pixels with their
// shape as a field of the file where it has one, else stretched to 4:3 by whole rows; every
// refresh, or every second one where players cannot keep 60 a second. Pure code: the unit
// tests check it.
#pragma once

#include <cstdint>
#include <string>

#include "platform/core/emulated_time.h"
#include "platform/core/internal.h"

namespace qv::record {

enum class Kind {
  kMp4,   // H.264 in yuv420p, AAC sound
  kWebm,  // VP9, Opus sound
  kMkv,   // FFV1 (lossless), FLAC sound
  kGif,   // 16 colours, every second refresh
  kApng,  // animated PNG, lossless
  kPng,   // one picture: the first refresh (a --duration of 0)
};

struct Format {
  Kind kind;
  const char* extension;    // as the user writes it, with its dot: ".mp4"
  const char* muxer;        // the container's name for the muxer ("" for none)
  const char* video_codec;  // the encoder's name
  const char* audio_codec;  // "" for a file without sound
  const char* what;         // what the format is, for messages: "H.264 video"
  bool lossless;            // every pixel as the program drew it
  bool pixel_shape;         // the file says how wide a pixel is (else stretched to 4:3)
  int refreshes_per_frame;  // 1: every refresh; 2: every second one
};

// The format for a file name, by its extension (case does not matter); nullptr when none has
// it. `.png` is an animated PNG, or a single picture when `seconds` is 0.
const Format* format_for(const std::string& path, double seconds);
// The extensions taken, for the message that names them: ".mp4, .webm, ...".
std::string known_extensions();

// The sound's sample rate, and the samples in one refresh of emulated time.
constexpr int kSampleRate = 48'000;
constexpr int kSamplesPerRefresh = kSampleRate / 60;
static_assert(kSamplesPerRefresh * 60 == kSampleRate, "a refresh holds whole samples");

// The longest recording, in emulated seconds: a day.
constexpr double kLongestSeconds = 86'400;
// The refreshes that a recording of `seconds` holds: each 1/60 s, rounded to the nearest, and
// at least one when seconds is above 0.
int64_t refreshes_in(double seconds);

// The picture as the file holds it.
struct Geometry {
  int width, height;     // the file's frames
  int sar_num, sar_den;  // the shape of one of its pixels, width to height
  bool four_thirds;      // rows stretched to 4:3 (no pixel shape in the file)
};
// For a picture of width x height enlarged `scale` times (1 to 4).
Geometry geometry_for(const Format& f, int width, int height, int scale);

// Where a GIF's frame g (every second refresh) starts and ends, in hundredths of a second:
// players keep only whole hundredths, so 30 frames a second take 3, 3, 4, ... hundredths,
// kept to the run's clock. `frames` is how many the file holds (the last may be cut short).
int64_t gif_start_cs(int64_t g);

}  // namespace qv::record
