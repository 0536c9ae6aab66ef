// codec_settings.h: how each format's encoders are set up (speed, quality, threads, the fields
// that make a lossless file the same bytes every time), in one place, so that the benchmark's
// reference, the FFmpeg libraries alone, encodes with exactly the recorder's settings.
// Platform-internal.
#pragma once

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include "platform/core/internal.h"
#include "platform/record/format.h"

namespace qv::record {

// The encoder's input pixel format for the format's video.
AVPixelFormat input_pixel_format(const Format& f);
// Fills in the video encoder's context (beyond size, pixel format and shape) and its options.
void set_video_options(const Format& f, AVCodecContext* c, AVDictionary** options);
// The same for the sound's encoder: mono at 48 kHz.
void set_audio_options(const Format& f, const AVCodec* codec, AVCodecContext* c,
                       AVDictionary** options);
// The muxer's options and flags.
void set_muxer_options(const Format& f, AVFormatContext* oc, AVDictionary** options);
// The video's time base: 1/60 s, or 1/100 s for a GIF, whose delays are in hundredths.
AVRational video_time_base(const Format& f);

}  // namespace qv::record
