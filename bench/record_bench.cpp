// The recorder's speed, in one run, as ratios:
//  - against the FFmpeg libraries alone: the same frames of a lines walk at 640 x 480, already
//    rendered and converted into each encoder's input, held in memory, encoded with the
//    recorder's own settings (record/codec_settings.h) into a file; against it the recorder,
//    the real binary recording the same run. Goal: at most 1.25 times the libraries' time.
//  - against real time: a 60 s recording of the same walk as .gif, .apng and .mp4 within 1/20
//    of it, as .webm within 1/5.
// The animated PNG is written by our own zlib writer, as FFmpeg's encoder is far slower (the
// table shows it); its reference is that encoder.
// Usage: record_bench [SECONDS_HELD (default 10)]. Files go to a folder of their own in TMPDIR.

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/core/emulated_time.h"
#include "platform/core/entry.h"
#include "platform/core/services.h"
#include "platform/headless/headless.h"
#include "platform/record/codec_settings.h"
#include "platform/record/format.h"
#include "platform/record/palette64.h"
#include "shell/shell.h"

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/imgutils.h>
}

namespace {

namespace fs = std::filesystem;
using qv::record::Format;
using qv::record::Kind;

// The steady clock never jumps when the system time is set. This is elapsed time, not processor
// time, so work done in encoder threads or in a child process counts as it passes.
double seconds_since(std::chrono::steady_clock::time_point t) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t).count();
}

// The walk's picture at each refresh 1 .. n, from the headless backend: colour numbers and
// palette.
struct Picture {
  // One byte per pixel, row after row without padding: pixel (x, y) is at y * 640 + x.
  std::vector<uint8_t> numbers;
  // 0xRRGGBB, the layout that converted() takes apart.
  uint32_t rgb[16];
};

// Runs the program inside this process and samples what it presents. Index i holds the picture of
// refresh i + 1, and the last picture is repeated to the end, so the result has one entry per
// refresh however rarely the program presents.
std::vector<Picture> walk(int64_t refreshes) {
  qv::headless::Headless& h = qv::headless::install();
  std::vector<Picture> out;
  Picture shown{std::vector<uint8_t>(640 * 480, 0), {}};
  h.keep_frames = false;
  h.on_present = [&](const qv::Frame& f) {
    // Refreshes that passed without a present get the picture shown until now. With 3 entries held
    // and a present in refresh 6, indexes 3 and 4 are filled with the old picture, and the new one
    // first lands at index 5.
    while (static_cast<int64_t>(out.size()) < qv::emu::now_ns / qv::emu::kRefresh - 1 &&
           static_cast<int64_t>(out.size()) < refreshes) {
      out.push_back(shown);
    }
    // Only after the gap is filled may the new picture replace the old one. A second present in
    // the same refresh adds no entry and simply overwrites the first.
    shown.numbers.assign(f.pixels, f.pixels + 640 * 480);
    std::copy(f.rgb, f.rgb + 16, shown.rgb);
  };
  // The 7, the key 1 and the display answer 3 set here are the seed, key and mode that recorder()
  // passes on its command line. Change them together, or the two sides encode different walks.
  h.clock_base = 7;
  h.type("1");
  h.quit_at_ns = refreshes * qv::emu::kRefresh;
  qv::display_answer = 3;
  std::FILE* null_out = std::fopen("/dev/null", "w");
  qv::set_text_streams(stdin, null_out);
  qv::run_program(qv::main);
  // The streams are reset before null_out is closed, so the program is not left with a closed
  // file.
  qv::set_text_streams(nullptr, nullptr);
  std::fclose(null_out);
  while (static_cast<int64_t>(out.size()) < refreshes) out.push_back(shown);
  return out;
}

// A picture in the encoder's input format, made before the clock starts.
AVFrame* converted(const Picture& p, AVPixelFormat format) {
  // The caller owns the frame and releases it with av_frame_free.
  AVFrame* f = av_frame_alloc();
  f->format = format;
  f->width = 640;
  f->height = 480;
  // Format and size must be set before this call, which derives the planes from them. It may pad
  // the rows, hence linesize instead of 640 in the addressing below.
  av_frame_get_buffer(f, 0);
  for (int y = 0; y < 480; ++y) {
    for (int x = 0; x < 640; ++x) {
      const uint32_t c = p.rgb[p.numbers[static_cast<std::size_t>(y) * 640 + x] & 15];
      const double r = (c >> 16) & 0xFF, g = (c >> 8) & 0xFF, b = c & 0xFF;
      switch (format) {
        case AV_PIX_FMT_YUV420P:
          // Limited-range luma, where the added half rounds to nearest: black gives 16.5, stored
          // as 16, and white gives 16.5 + 219, stored as 235.
          f->data[0][y * f->linesize[0] + x] =
              static_cast<uint8_t>(16.5 + (65.481 * r + 128.553 * g + 24.966 * b) / 255);
          // Chroma has half the resolution both ways and is taken from the top left pixel of each
          // 2 x 2 block, without averaging.
          if (y % 2 == 0 && x % 2 == 0) {
            f->data[1][y / 2 * f->linesize[1] + x / 2] =
                static_cast<uint8_t>(128.5 + (-37.797 * r - 74.203 * g + 112.0 * b) / 255);
            f->data[2][y / 2 * f->linesize[2] + x / 2] =
                static_cast<uint8_t>(128.5 + (112.0 * r - 93.786 * g - 18.214 * b) / 255);
          }
          break;
        case AV_PIX_FMT_BGR0:
          reinterpret_cast<uint32_t*>(f->data[0] + y * f->linesize[0])[x] = c;
          break;
        default:
          f->data[0][y * f->linesize[0] + x] = qv::record::hardware_number(c);
          break;
      }
    }
  }
  // A PAL8 frame keeps its palette in the second plane as 0xAARRGGBB words. Entries 0 to 63 are
  // opaque hardware colours; the rest are zero.
  if (format == AV_PIX_FMT_PAL8) {
    auto* pal = reinterpret_cast<uint32_t*>(f->data[1]);
    for (int i = 0; i < 256; ++i) pal[i] = i < 64 ? 0xFF000000u | qv::record::hardware_rgb(i) : 0;
  }
  return f;
}

// Feeds one frame and writes whatever packets are ready, which may be none while the encoder looks
// ahead. A null frame tells the encoder that the input has ended and drains what it still holds.
void write_all(AVFormatContext* oc, AVCodecContext* c, AVStream* s, AVFrame* frame, AVPacket* pkt) {
  avcodec_send_frame(c, frame);
  while (avcodec_receive_packet(c, pkt) == 0) {
    // Packets leave the encoder in its own time base, but the muxer may have chosen another for
    // the stream when the header was written.
    av_packet_rescale_ts(pkt, c->time_base, s->time_base);
    pkt->stream_index = s->index;
    av_interleaved_write_frame(oc, pkt);
  }
}

// The libraries alone: the held frames (and a silent track where the format has sound)
// encoded into `path` with the recorder's settings; the seconds it took.
double reference(const Format& f, const char* video_codec, const std::vector<AVFrame*>& frames,
                 const std::string& path) {
  const auto start = std::chrono::steady_clock::now();
  AVFormatContext* oc = nullptr;
  avformat_alloc_output_context2(&oc, nullptr, f.muxer, path.c_str());
  AVDictionary* mux = nullptr;
  qv::record::set_muxer_options(f, oc, &mux);
  const AVCodec* vc = avcodec_find_encoder_by_name(video_codec);
  AVStream* vs = avformat_new_stream(oc, nullptr);
  AVCodecContext* v = avcodec_alloc_context3(vc);
  v->width = 640;
  v->height = 480;
  v->pix_fmt = qv::record::input_pixel_format(f);
  v->sample_aspect_ratio = {1, 1};
  AVDictionary* vo = nullptr;
  qv::record::set_video_options(f, v, &vo);
  // Must be set before the encoder opens, since it decides whether the codec headers go into
  // extradata, which avcodec_parameters_from_context then copies to the stream.
  if (oc->oformat->flags & AVFMT_GLOBALHEADER) v->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  avcodec_open2(v, vc, &vo);
  av_dict_free(&vo);
  avcodec_parameters_from_context(vs->codecpar, v);
  vs->time_base = v->time_base;
  AVCodecContext* a = nullptr;
  AVStream* as = nullptr;
  AVFrame* silence = nullptr;
  // Without sound, a and silence stay null, and the loop and the flush below skip the audio.
  if (f.audio_codec[0] != '\0') {
    const AVCodec* ac = avcodec_find_encoder_by_name(f.audio_codec);
    as = avformat_new_stream(oc, nullptr);
    a = avcodec_alloc_context3(ac);
    AVDictionary* ao = nullptr;
    qv::record::set_audio_options(f, ac, a, &ao);
    if (oc->oformat->flags & AVFMT_GLOBALHEADER) a->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    avcodec_open2(a, ac, &ao);
    av_dict_free(&ao);
    avcodec_parameters_from_context(as->codecpar, a);
    as->time_base = a->time_base;
    silence = av_frame_alloc();
    silence->format = a->sample_fmt;
    // A frame size of 0 means the encoder takes any length; 800 samples at 48000 Hz are then 1/60
    // s.
    silence->nb_samples = a->frame_size > 0 ? a->frame_size : 800;
    av_channel_layout_copy(&silence->ch_layout, &a->ch_layout);
    silence->sample_rate = 48000;
    av_frame_get_buffer(silence, 0);
    av_samples_set_silence(silence->data, 0, silence->nb_samples, 1, a->sample_fmt);
  }
  avio_open(&oc->pb, path.c_str(), AVIO_FLAG_WRITE);
  if (avformat_write_header(oc, &mux) < 0) std::fprintf(stderr, "record_bench: no header\n");
  av_dict_free(&mux);
  AVPacket* pkt = av_packet_alloc();
  int64_t samples = 0;
  const int64_t per = f.refreshes_per_frame;
  // Encodes only the first picture of each group of `per` refreshes: with per = 2, pictures 0, 2,
  // 4 become frames 0, 1, 2.
  for (std::size_t i = 0; i < frames.size(); i += static_cast<std::size_t>(per)) {
    const int64_t n = static_cast<int64_t>(i) / per;
    frames[i]->pts = f.kind == Kind::kGif ? qv::record::gif_start_cs(n) : n;
    write_all(oc, v, vs, frames[i], pkt);
    if (a != nullptr) {
      // Keeps the sound level with the picture, 800 samples a refresh. With 1024-sample frames and
      // per = 1, pictures 0 to 3 each send one, reaching 4096, and picture 4 needs only 4000, so
      // it sends none.
      while (samples < static_cast<int64_t>(i + 1) * 800) {
        silence->pts = samples;
        samples += silence->nb_samples;
        write_all(oc, a, as, silence, pkt);
      }
    }
  }
  // Both encoders are drained before the trailer, after which no packet can be written.
  if (a != nullptr) write_all(oc, a, as, nullptr, pkt);
  write_all(oc, v, vs, nullptr, pkt);
  av_write_trailer(oc);
  avio_closep(&oc->pb);
  av_packet_free(&pkt);
  av_frame_free(&silence);
  avcodec_free_context(&v);
  avcodec_free_context(&a);
  avformat_free_context(oc);
  // The time covers opening the encoders, draining them and closing the file, as the recorder's
  // time covers its whole process.
  return seconds_since(start);
}

// The real binary recording the walk; the seconds it took.
double recorder(const std::string& path, double seconds) {
  char command[1024];
  std::snprintf(command, sizeof command,
                "'%s' --record '%s' --duration %g --mode 3 --seed 7 --keys 1 </dev/null", QV_BINARY,
                path.c_str(), seconds);
  const auto start = std::chrono::steady_clock::now();
  const int status = std::system(command);
  const double took = seconds_since(start);
  if (status != 0) std::fprintf(stderr, "record_bench: %s failed\n", command);
  return took;
}

}  // namespace

// The exit status is 0 only when every ratio in both tables meets its goal.
int main(int argc, char** argv) {
  const double held = argc > 1 ? std::atof(argv[1]) : 10;
  const int64_t refreshes = qv::record::refreshes_in(held);
  // The process id keeps runs at the same time out of each other's files.
  const fs::path folder =
      fs::temp_directory_path() / ("qv-record-bench-" + std::to_string(getpid()));
  fs::create_directories(folder);
  av_log_set_level(AV_LOG_QUIET);
  std::printf(
      "The recorder against the FFmpeg libraries alone: %g s of a lines walk at 640x480\n"
      "(%lld frames), held in memory in each encoder's input format.\n\n",
      held, static_cast<long long>(refreshes));
  const std::vector<Picture> pictures = walk(refreshes);
  struct Row {
    const char* ext;
    const char* reference_codec;
  };
  const Row rows[] = {{".mp4", "libx264"},
                      {".webm", "libvpx-vp9"},
                      {".mkv", "ffv1"},
                      {".gif", "gif"},
                      {".apng", "apng"}};
  bool met = true;
  std::printf("%-6s %12s %12s %8s  %s\n", "format", "libraries s", "recorder s", "ratio",
              "goal: at most 1.25");
  for (const Row& r : rows) {
    // The name's extension picks the format, so a dummy "x" will do; no such file is made.
    const Format& f = *qv::record::format_for(std::string("x") + r.ext, held);
    std::vector<AVFrame*> frames;
    for (const Picture& p : pictures)
      frames.push_back(converted(p, qv::record::input_pixel_format(f)));
    const double lib =
        reference(f, r.reference_codec, frames, (folder / (std::string("ref") + r.ext)).string());
    // Raw frames are large, 1,228,800 bytes each in BGR0, so one format's set is released before
    // the recorder runs and the next set is made.
    for (AVFrame*& fr : frames) av_frame_free(&fr);
    const double ours = recorder((folder / (std::string("ours") + r.ext)).string(), held);
    const double ratio = ours / lib;
    met = met && ratio <= 1.25;
    std::printf("%-6s %12.3f %12.3f %8.2f  %s\n", r.ext, lib, ours, ratio,
                ratio <= 1.25 ? "met" : "MISSED");
  }
  std::printf("\nA 60 s recording of the walk against real time:\n");
  std::printf("%-6s %12s %8s  %s\n", "format", "recorder s", "ratio", "goal");
  const struct {
    const char* ext;
    double goal;
  } realtime[] = {{".gif", 1.0 / 20}, {".apng", 1.0 / 20}, {".mp4", 1.0 / 20}, {".webm", 1.0 / 5}};
  for (const auto& r : realtime) {
    const double ours = recorder((folder / (std::string("minute") + r.ext)).string(), 60);
    const double ratio = ours / 60;
    met = met && ratio <= r.goal;
    std::printf("%-6s %12.3f %8.4f  at most %.4f: %s\n", r.ext, ours, ratio, r.goal,
                ratio <= r.goal ? "met" : "MISSED");
  }
  std::error_code ignored;
  // With an error code the removal does not throw, so a failed clean-up leaves the exit status
  // alone.
  fs::remove_all(folder, ignored);
  return met ? 0 : 1;
}
