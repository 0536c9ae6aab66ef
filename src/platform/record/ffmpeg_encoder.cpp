// A recording's file through the FFmpeg libraries (encoder.h): the muxer, the video encoder and
// the sound's, and the program's pictures turned into the encoder's input.

#include <cstring>
#include <string>
#include <vector>

#include "platform/picture/blocks.h"
#include "platform/picture/frame_argb.h"
#include "platform/record/codec_settings.h"
#include "platform/record/encoder.h"
#include "platform/record/palette64.h"

extern "C" {
#include <libavutil/imgutils.h>
#include <libavutil/opt.h>
}

namespace qv::record {
namespace {

// Encodes pictures and sound with the FFmpeg libraries and muxes both into one file. The
// constructor finds the encoders, opens them and writes the container's header; frame() then
// queues the sound, converts the picture into one reused AVFrame and sends it on. Both kinds pass
// through encode(), which writes whatever packets are ready, using a single shared packet.
// finish() must come last: it empties the encoders, then writes the trailer and closes the file.
// Library errors become RecordError through check().
std::string av_message(int error) {
  char text[AV_ERROR_MAX_STRING_SIZE] = {};
  av_strerror(error, text, sizeof text);
  return text;
}

// BT.601, limited range, rounded: what players assume of a picture of this size.
uint8_t luma(uint32_t rgb) {
  const double r = (rgb >> 16) & 0xFF, g = (rgb >> 8) & 0xFF, b = rgb & 0xFF;
  // 16.5 is the offset of 16 plus a half, so that the cast rounds: black gives 16, and white 16.5
  // + 219 = 235.5, cut to 235.
  return static_cast<uint8_t>(16.5 + (65.481 * r + 128.553 * g + 24.966 * b) / 255.0);
}
int chroma_blue4(uint32_t rgb) {  // Cb times 4, for averaging four
  const double r = (rgb >> 16) & 0xFF, g = (rgb >> 8) & 0xFF, b = rgb & 0xFF;
  // The three weights add up to 0, so any grey gives 4 * 128 = 512; pure blue gives 4 * 240 = 960.
  // The value is always positive, so adding 0.5 and truncating rounds it.
  return static_cast<int>(4 * (128.0 + (-37.797 * r - 74.203 * g + 112.0 * b) / 255.0) + 0.5);
}
int chroma_red4(uint32_t rgb) {
  const double r = (rgb >> 16) & 0xFF, g = (rgb >> 8) & 0xFF, b = rgb & 0xFF;
  return static_cast<int>(4 * (128.0 + (112.0 * r - 93.786 * g - 18.214 * b) / 255.0) + 0.5);
}

class FfmpegSink : public FrameSink {
 public:
  FfmpegSink(const Format& format, int width, int height, int scale, const std::string& path,
             const std::string& display_path)
      : format_(format), display_path_(display_path) {
    // The libraries' own notes would reach the terminal; what fails is told by our messages.
    av_log_set_level(AV_LOG_QUIET);
    geometry_ = geometry_for(format, width, height, scale);
    blocks_.configure(width, height, scale, geometry_.four_thirds);
    // Without enlargement convert() reads the frame's own pixels and this buffer stays empty.
    if (!blocks_.identity()) {
      numbers_.resize(static_cast<std::size_t>(geometry_.width) * geometry_.height);
    }
    // Both encoders are looked up before avio_open() below, so a missing one is reported before
    // the file is made.
    const AVCodec* video = avcodec_find_encoder_by_name(format.video_codec);
    if (video == nullptr) missing(format.video_codec);
    const AVCodec* audio = nullptr;
    // An empty name means a format without sound; audio_ then stays null, which frame() and
    // finish() test.
    if (format.audio_codec[0] != '\0') {
      audio = avcodec_find_encoder_by_name(format.audio_codec);
      if (audio == nullptr) missing(format.audio_codec);
    }
    check(avformat_alloc_output_context2(&oc_, nullptr, format.muxer, path.c_str()),
          "cannot start");
    AVDictionary* mux_options = nullptr;
    set_muxer_options(format, oc_, &mux_options);
    // The streams must exist with their parameters filled in before the header is written, since
    // the header describes them.
    open_video(video);
    if (audio != nullptr) open_audio(audio);
    check(avio_open(&oc_->pb, path.c_str(), AVIO_FLAG_WRITE), "cannot write");
    // The result is kept until the options are freed, because check() may throw.
    const int header = avformat_write_header(oc_, &mux_options);
    av_dict_free(&mux_options);
    check(header, "cannot write");
  }

  // Each of these calls accepts a pointer that is still null. After finish() the file is already
  // closed and pb is null, so it is not closed twice. No trailer is written here.
  ~FfmpegSink() override {
    avcodec_free_context(&video_);
    avcodec_free_context(&audio_);
    av_frame_free(&picture_);
    av_frame_free(&samples_);
    av_packet_free(&packet_);
    if (oc_ != nullptr && oc_->pb != nullptr) avio_closep(&oc_->pb);
    avformat_free_context(oc_);
  }

  void frame(int64_t index, const Frame& picture, std::span<const int16_t> sound) override {
    // Sound comes with every refresh, so it is taken before the test below can skip the picture.
    if (audio_ != nullptr) add_sound(sound);
    // With 2 refreshes per frame, indexes 0, 2 and 4 become frames 0, 1 and 2, and the odd ones
    // add only sound.
    if (index % format_.refreshes_per_frame != 0) return;
    const int64_t n = index / format_.refreshes_per_frame;
    if (!converted_once_ || !same_picture(picture)) {
      // The encoder may still hold a reference to the buffers of the last frame sent; this gives
      // the picture buffers of its own before convert() writes into them.
      check(av_frame_make_writable(picture_), "cannot encode");
      convert(picture);
      converted_once_ = true;
    }
    picture_->pts = format_.kind == Kind::kGif ? gif_start_cs(n) : n;
    if (format_.kind == Kind::kGif) {
      // The difference of two start times, so that each frame ends exactly where the next begins
      // even though the starts are whole hundredths.
      picture_->pkt_duration = gif_start_cs(n + 1) - gif_start_cs(n);
    }
    ++frames_;
    encode(video_, video_stream_, picture_);
  }

  void finish() override {
    if (audio_ != nullptr) {
      // The leftover samples have to go in before the null frame, after which an encoder takes no
      // more input. Both encoders are emptied before the trailer, which closes off the streams.
      flush_sound();
      encode(audio_, audio_stream_, nullptr);
    }
    encode(video_, video_stream_, nullptr);
    check(av_write_trailer(oc_), "cannot finish");
    check(avio_closep(&oc_->pb), "cannot finish");
  }

 private:
  [[noreturn]] void missing(const char* encoder) const {
    throw RecordError("cannot record " + std::string(format_.what) + ": the FFmpeg libraries " +
                      "installed have no '" + encoder + "' encoder");
  }

  void check(int result, const char* what) const {
    if (result >= 0) return;
    throw RecordError(std::string(what) + " " + display_path_ + ": " + av_message(result));
  }

  void open_video(const AVCodec* codec) {
    video_stream_ = avformat_new_stream(oc_, nullptr);
    video_ = avcodec_alloc_context3(codec);
    if (video_stream_ == nullptr || video_ == nullptr) throw RecordError("not enough memory");
    video_->width = geometry_.width;
    video_->height = geometry_.height;
    video_->pix_fmt = input_pixel_format(format_);
    video_->sample_aspect_ratio = AVRational{geometry_.sar_num, geometry_.sar_den};
    AVDictionary* options = nullptr;
    set_video_options(format_, video_, &options);
    // Some containers, MP4 among them, keep the codec's headers once in the file's own header
    // instead of in the packets. The encoder must be told before it is opened.
    if ((oc_->oformat->flags & AVFMT_GLOBALHEADER) != 0) {
      video_->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    }
    const int opened = avcodec_open2(video_, codec, &options);
    av_dict_free(&options);
    check(opened, "cannot start the video encoder for");
    // Copied only after opening, when the encoder has settled its parameters and made its header
    // data.
    check(avcodec_parameters_from_context(video_stream_->codecpar, video_), "cannot start");
    // Only a wish: avformat_write_header() may choose another time base, which is why encode()
    // rescales.
    video_stream_->time_base = video_->time_base;
    video_stream_->sample_aspect_ratio = video_->sample_aspect_ratio;
    picture_ = av_frame_alloc();
    packet_ = av_packet_alloc();
    if (picture_ == nullptr || packet_ == nullptr) throw RecordError("not enough memory");
    picture_->format = video_->pix_fmt;
    picture_->width = video_->width;
    picture_->height = video_->height;
    picture_->sample_aspect_ratio = video_->sample_aspect_ratio;
    // Needs the format and size set above. The library picks the alignment, so a row may be longer
    // than its pixels and must be stepped by linesize.
    check(av_frame_get_buffer(picture_, 0), "cannot start");
  }

  void open_audio(const AVCodec* codec) {
    audio_stream_ = avformat_new_stream(oc_, nullptr);
    audio_ = avcodec_alloc_context3(codec);
    if (audio_stream_ == nullptr || audio_ == nullptr) throw RecordError("not enough memory");
    AVDictionary* options = nullptr;
    set_audio_options(format_, codec, audio_, &options);
    if ((oc_->oformat->flags & AVFMT_GLOBALHEADER) != 0) {
      audio_->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    }
    const int opened = avcodec_open2(audio_, codec, &options);
    av_dict_free(&options);
    check(opened, "cannot start the sound encoder for");
    check(avcodec_parameters_from_context(audio_stream_->codecpar, audio_), "cannot start");
    audio_stream_->time_base = audio_->time_base;
    const bool any_size = (codec->capabilities & AV_CODEC_CAP_VARIABLE_FRAME_SIZE) != 0;
    // Samples per encoder frame: the encoder's own size where that is fixed, such as 1024 for AAC,
    // else one refresh's worth.
    chunk_ = audio_->frame_size > 0 && !any_size ? audio_->frame_size : kSamplesPerRefresh;
    small_last_ = any_size || (codec->capabilities & AV_CODEC_CAP_SMALL_LAST_FRAME) != 0;
    // Only the shell; send_sound() gives it buffers for each frame.
    samples_ = av_frame_alloc();
    if (samples_ == nullptr) throw RecordError("not enough memory");
  }

  // A frame that names no changed rectangle repeats the one before it.
  static bool same_picture(const Frame& f) { return f.changed != nullptr && f.changed_count == 0; }

  // The picture into the encoder's input: its colour numbers (enlarged where asked) through
  // the palette as the encoder's pixel format wants them.
  void convert(const Frame& f) {
    const uint8_t* numbers = f.pixels;
    int pitch = f.width;
    const int w = geometry_.width, h = geometry_.height;
    // PAL8 is left out because its case below scales straight into the encoder's picture.
    if (!blocks_.identity() && picture_->format != AV_PIX_FMT_PAL8) {
      blocks_.scale(f.pixels, f.width, numbers_.data(), w);
      numbers = numbers_.data();
      pitch = w;
    }
    switch (picture_->format) {
      case AV_PIX_FMT_YUV420P:
        to_yuv420(f, numbers, pitch, w, h);
        break;
      case AV_PIX_FMT_BGR0: {
        if (blocks_.identity()) {
          // The fourth byte, which FFV1 leaves out, is the conversion's alpha.
          picture::frame_to_argb(f, picture_->data[0], picture_->linesize[0]);
          break;
        }
        uint32_t lut[16];
        // The top byte is cleared for the unused fourth one. On a little-endian machine 0x00RRGGBB
        // lies in memory as B, G, R, 0, the order BGR0 asks for.
        for (int i = 0; i < 16; ++i) lut[i] = f.rgb[i] & 0xFFFFFF;
        for (int y = 0; y < h; ++y) {
          const uint8_t* s = numbers + static_cast<std::ptrdiff_t>(y) * pitch;
          auto* o = reinterpret_cast<uint32_t*>(picture_->data[0] + static_cast<std::ptrdiff_t>(y) *
                                                                        picture_->linesize[0]);
          for (int x = 0; x < w; ++x) o[x] = lut[s[x] & 15];
        }
        break;
      }
      default: {  // PAL8 in the display's 64 colours, which every frame shares
        uint8_t lut[16];
        for (int i = 0; i < 16; ++i) lut[i] = hardware_number(f.rgb[i]);
        blocks_.scale(f.pixels, f.width, picture_->data[0], picture_->linesize[0], lut);
        // For PAL8 the second plane is the palette: 256 entries of 32-bit ARGB, of which the first
        // 64 are opaque colours and the rest zero.
        auto* palette = reinterpret_cast<uint32_t*>(picture_->data[1]);
        for (int i = 0; i < 256; ++i) palette[i] = i < 64 ? 0xFF000000u | hardware_rgb(i) : 0;
        break;
      }
    }
  }

  // Works on blocks of 2x2 pixels, each with four luma values and one shared Cb and Cr. The width
  // must be even, since x + 1 is used without a test; the height may be odd.
  void to_yuv420(const Frame& f, const uint8_t* numbers, int pitch, int w, int h) {
    uint8_t y_lut[16];
    int u_lut[16], v_lut[16];
    // Built anew for each picture, as its palette may differ; the arithmetic is then done for 16
    // colours and not for every pixel.
    for (int i = 0; i < 16; ++i) {
      y_lut[i] = luma(f.rgb[i]);
      u_lut[i] = chroma_blue4(f.rgb[i]);
      v_lut[i] = chroma_red4(f.rgb[i]);
    }
    uint8_t* const py = picture_->data[0];
    uint8_t* const pu = picture_->data[1];
    uint8_t* const pv = picture_->data[2];
    const int ly = picture_->linesize[0], lu = picture_->linesize[1], lv = picture_->linesize[2];
    for (int y = 0; y < h; y += 2) {
      const uint8_t* s0 = numbers + static_cast<std::ptrdiff_t>(y) * pitch;
      // In the last row of an odd height the row is paired with itself: its luma is written twice
      // with the same values, and the chroma is the mean of that row alone.
      const uint8_t* s1 = y + 1 < h ? s0 + pitch : s0;
      uint8_t* y0 = py + static_cast<std::ptrdiff_t>(y) * ly;
      uint8_t* y1 = y + 1 < h ? y0 + ly : y0;
      uint8_t* u = pu + static_cast<std::ptrdiff_t>(y / 2) * lu;
      uint8_t* v = pv + static_cast<std::ptrdiff_t>(y / 2) * lv;
      for (int x = 0; x < w; x += 2) {
        const int a = s0[x] & 15, b = s0[x + 1] & 15, c = s1[x] & 15, d = s1[x + 1] & 15;
        y0[x] = y_lut[a];
        y0[x + 1] = y_lut[b];
        y1[x] = y_lut[c];
        y1[x + 1] = y_lut[d];
        // The mean of four values, each times 4: divided by 16, rounded.
        u[x / 2] = static_cast<uint8_t>((u_lut[a] + u_lut[b] + u_lut[c] + u_lut[d] + 8) >> 4);
        v[x / 2] = static_cast<uint8_t>((v_lut[a] + v_lut[b] + v_lut[c] + v_lut[d] + 8) >> 4);
      }
    }
  }

  // Sends a frame (nullptr: the end) and writes what comes out.
  void encode(AVCodecContext* c, AVStream* stream, AVFrame* frame) {
    check(avcodec_send_frame(c, frame), "cannot encode");
    for (;;) {
      const int got = avcodec_receive_packet(c, packet_);
      // One frame may yield no packet or several. EAGAIN means the encoder wants more input, EOF
      // that it is empty after the null frame; neither is an error.
      if (got == AVERROR(EAGAIN) || got == AVERROR_EOF) return;
      check(got, "cannot encode");
      // From the encoder's time base to the one the muxer chose: if that is 1/15360, time 3 in
      // sixtieths becomes 768.
      av_packet_rescale_ts(packet_, c->time_base, stream->time_base);
      packet_->stream_index = stream->index;
      // Orders the packets of both streams by time and takes over the packet's data, leaving
      // packet_ blank for the next round.
      check(av_interleaved_write_frame(oc_, packet_), "cannot write");
      // Output is buffered, so a failed write may show only in the file's error field and not in
      // the result above.
      if (oc_->pb->error < 0) check(oc_->pb->error, "cannot write");
    }
  }

  // Gathers samples until they fill frames of chunk_. With 1024 and 800 samples a call, the first
  // call sends nothing, the second sends one frame and keeps 576, the third sends one and keeps
  // 352.
  void add_sound(std::span<const int16_t> sound) {
    pending_.insert(pending_.end(), sound.begin(), sound.end());
    std::size_t used = 0;
    while (pending_.size() - used >= static_cast<std::size_t>(chunk_)) {
      send_sound(pending_.data() + used, chunk_);
      used += static_cast<std::size_t>(chunk_);
    }
    // Removed in one go after the loop, so the rest is moved down once however many frames were
    // sent.
    pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(used));
  }

  // The samples that do not fill a whole frame of the encoder, at the end: as they are where
  // the encoder takes a short last frame, else padded with silence.
  void flush_sound() {
    if (pending_.empty()) return;
    const int n = static_cast<int>(pending_.size());
    // add_sound() leaves fewer than chunk_ samples, so this can only lengthen the buffer. n was
    // taken before and still counts the real ones.
    if (!small_last_) pending_.resize(static_cast<std::size_t>(chunk_), 0);
    send_sound(pending_.data(), small_last_ ? n : chunk_);
    pending_.clear();
  }

  void send_sound(const int16_t* s, int n) {
    // The encoder may keep the last frame's buffers, so each frame gets new ones. Unreferencing
    // also resets the fields, which is why all of them are set again.
    av_frame_unref(samples_);
    samples_->format = audio_->sample_fmt;
    samples_->nb_samples = n;
    samples_->sample_rate = kSampleRate;
    check(av_channel_layout_copy(&samples_->ch_layout, &audio_->ch_layout), "cannot encode");
    check(av_frame_get_buffer(samples_, 0), "cannot encode");
    // The sound is mono, so planar and interleaved layouts look alike and the first plane holds
    // everything.
    uint8_t* out = samples_->data[0];
    switch (audio_->sample_fmt) {
      case AV_SAMPLE_FMT_FLT:
      case AV_SAMPLE_FMT_FLTP:
        // Scales to the range from -1 up to just under 1: -32768 becomes -1.0 and 16384 becomes
        // 0.5.
        for (int i = 0; i < n; ++i) reinterpret_cast<float*>(out)[i] = s[i] / 32768.0f;
        break;
      case AV_SAMPLE_FMT_S32:
      case AV_SAMPLE_FMT_S32P:
        // The 16 bits go into the upper half, so full scale stays full scale: 1 becomes 65536.
        for (int i = 0; i < n; ++i) reinterpret_cast<int32_t*>(out)[i] = int32_t{s[i]} << 16;
        break;
      default:
        std::memcpy(out, s, static_cast<std::size_t>(n) * sizeof(int16_t));
        break;
    }
    // Time is counted in samples, matching the encoder's time base of one over the sample rate.
    samples_->pts = sound_samples_;
    sound_samples_ += n;
    encode(audio_, audio_stream_, samples_);
  }

  // A reference, not a copy: the Format passed to open_encoder() must outlive the sink.
  const Format& format_;
  std::string display_path_;
  Geometry geometry_{};
  picture::BlockScaler blocks_;
  std::vector<uint8_t> numbers_;  // the enlarged picture's colour numbers
  AVFormatContext* oc_ = nullptr;
  AVStream* video_stream_ = nullptr;
  AVStream* audio_stream_ = nullptr;
  AVCodecContext* video_ = nullptr;
  AVCodecContext* audio_ = nullptr;
  AVFrame* picture_ = nullptr;
  AVFrame* samples_ = nullptr;
  AVPacket* packet_ = nullptr;
  // False until the first conversion, so that a first frame marked as a repeat is still converted
  // and not sent with unfilled buffers.
  bool converted_once_ = false;
  int64_t frames_ = 0;
  std::vector<int16_t> pending_;  // sound not yet in a frame of the encoder's
  int chunk_ = kSamplesPerRefresh;
  bool small_last_ = true;
  int64_t sound_samples_ = 0;
};

}  // namespace

std::unique_ptr<FrameSink> open_encoder(const Format& format, int width, int height, int scale,
                                        const std::string& path, const std::string& display_path) {
  return std::make_unique<FfmpegSink>(format, width, height, scale, path, display_path);
}

}  // namespace qv::record
