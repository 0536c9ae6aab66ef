// The encoders' settings (codec_settings.h).

#include "platform/record/codec_settings.h"

#include <algorithm>
#include <string>
#include <thread>

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
}

namespace qv::record {
namespace {

// Threads for the encoders that take a count: as many as cores, up to 8 (more gain nothing
// on a 640-pixel picture).
int encoder_threads() {
  const unsigned n = std::thread::hardware_concurrency();
  return static_cast<int>(std::clamp(n, 1u, 8u));
}

}  // namespace

AVPixelFormat input_pixel_format(const Format& f) {
  switch (f.kind) {
    case Kind::kMp4:
    case Kind::kWebm:
      return AV_PIX_FMT_YUV420P;
    case Kind::kMkv:
      return AV_PIX_FMT_BGR0;
    case Kind::kGif:
    case Kind::kApng:
    case Kind::kPng:
      return AV_PIX_FMT_PAL8;
  }
  return AV_PIX_FMT_NONE;
}

AVRational video_time_base(const Format& f) {
  return f.kind == Kind::kGif ? AVRational{1, 100} : AVRational{1, 60};
}

void set_video_options(const Format& f, AVCodecContext* c, AVDictionary** options) {
  c->time_base = video_time_base(f);
  c->framerate = AVRational{60 / f.refreshes_per_frame, 1};
  switch (f.kind) {
    case Kind::kMp4:
      // A key frame every two seconds, for seeking; the picture's colours tagged as the
      // conversion made them (BT.601, limited range), so that players turn them back alike.
      c->gop_size = 120;
      c->color_range = AVCOL_RANGE_MPEG;
      c->colorspace = AVCOL_SPC_SMPTE170M;
      c->color_primaries = AVCOL_PRI_SMPTE170M;
      c->color_trc = AVCOL_TRC_SMPTE170M;
      av_dict_set(options, "preset", "ultrafast", 0);
      av_dict_set(options, "tune", "animation", 0);
      av_dict_set(options, "crf", "10", 0);
      av_dict_set(options, "profile", "high", 0);
      break;
    case Kind::kWebm:
      c->gop_size = 120;
      c->color_range = AVCOL_RANGE_MPEG;
      c->colorspace = AVCOL_SPC_SMPTE170M;
      c->color_primaries = AVCOL_PRI_SMPTE170M;
      c->color_trc = AVCOL_TRC_SMPTE170M;
      c->bit_rate = 0;
      c->thread_count = encoder_threads();
      av_dict_set(options, "deadline", "realtime", 0);
      av_dict_set(options, "cpu-used", "8", 0);
      av_dict_set(options, "row-mt", "1", 0);
      av_dict_set(options, "tile-columns", "1", 0);
      av_dict_set(options, "crf", "12", 0);
      break;
    case Kind::kMkv:
      // Slices fixed, so that the bytes do not depend on the machine's cores; the slices are
      // coded in parallel.
      c->gop_size = 60;
      c->thread_count = 4;
      c->flags |= AV_CODEC_FLAG_BITEXACT;
      av_dict_set(options, "level", "3", 0);
      av_dict_set(options, "slices", "4", 0);
      av_dict_set(options, "slicecrc", "1", 0);
      av_dict_set(options, "context", "1", 0);
      av_dict_set(options, "coder", "range_def", 0);
      break;
    case Kind::kGif:
      c->thread_count = 1;
      c->flags |= AV_CODEC_FLAG_BITEXACT;
      break;
    case Kind::kApng:
    case Kind::kPng:
      c->thread_count = 1;
      c->flags |= AV_CODEC_FLAG_BITEXACT;
      c->compression_level = 3;
      av_dict_set(options, "pred", "none", 0);
      break;
  }
}

void set_audio_options(const Format& f, const AVCodec* codec, AVCodecContext* c,
                       AVDictionary** options) {
  (void)options;
  c->sample_rate = kSampleRate;
  av_channel_layout_default(&c->ch_layout, 1);
  c->time_base = AVRational{1, kSampleRate};
  // The first sample format the encoder takes: planar float for AAC, 16-bit for the others.
  c->sample_fmt = codec->sample_fmts != nullptr ? codec->sample_fmts[0] : AV_SAMPLE_FMT_S16;
  switch (f.kind) {
    case Kind::kMp4:
      c->bit_rate = 96'000;
      break;
    case Kind::kWebm:
      c->bit_rate = 64'000;
      break;
    case Kind::kMkv:
      c->flags |= AV_CODEC_FLAG_BITEXACT;
      break;
    default:
      break;
  }
}

void set_muxer_options(const Format& f, AVFormatContext* oc, AVDictionary** options) {
  // No version strings or random identifiers, so that a lossless file is the same bytes for
  // the same run.
  oc->flags |= AVFMT_FLAG_BITEXACT;
  switch (f.kind) {
    case Kind::kMp4:
      // The index first, so that a browser plays the file while it loads.
      av_dict_set(options, "movflags", "+faststart", 0);
      break;
    case Kind::kGif:
      av_dict_set(options, "loop", "0", 0);  // round and round, as shared animations play
      break;
    case Kind::kApng:
      av_dict_set(options, "plays", "0", 0);
      break;
    default:
      break;
  }
}

}  // namespace qv::record
