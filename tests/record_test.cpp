// The recorder end to end: the real binary records a run, FFmpeg's own tool decodes the file,
// and what it holds is compared with the same run on the headless backend, refresh by refresh:
// the number of frames and their pictures (exact for the lossless formats, at least 40 dB for
// the others), and the sound track's length and its tone. Skipped without ffmpeg.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/core/emulated_time.h"
#include "platform/core/entry.h"
#include "platform/headless/headless.h"
#include "platform/picture/blocks.h"
#include "platform/record/format.h"
#include "shell/shell.h"
#include "support/fixture.h"

namespace qv::test {
namespace {

namespace fs = std::filesystem;

// A run as the command line gives it.
struct Recorded {
  int mode;  // 2: 640 x 350, 3: 640 x 480
  uint32_t seed;
  std::string keys;
  double seconds;
};

// The same run on the headless backend: the picture (as RGB) shown at each refresh 1 .. n, and
// the tone's changes.
struct Reference {
  int width = 0, height = 0;
  std::vector<std::vector<uint8_t>> numbers;  // per refresh
  std::vector<std::vector<uint32_t>> palette;
  std::vector<headless::ToneEvent> tones;
  std::vector<uint8_t> rgb(std::size_t k) const {  // refresh k + 1, as 24-bit RGB
    std::vector<uint8_t> out(numbers[k].size() * 3);
    for (std::size_t i = 0; i < numbers[k].size(); ++i) {
      const uint32_t c = palette[k][numbers[k][i] & 15];
      out[3 * i] = static_cast<uint8_t>(c >> 16);
      out[3 * i + 1] = static_cast<uint8_t>(c >> 8);
      out[3 * i + 2] = static_cast<uint8_t>(c);
    }
    return out;
  }
};

Reference reference_of(const Recorded& run) {
  headless::Headless& h = headless::install();
  // A recording of no length is one picture: the first refresh's.
  const int64_t refreshes = std::max<int64_t>(record::refreshes_in(run.seconds), 1);
  Reference ref;
  std::vector<uint8_t> shown;
  std::vector<uint32_t> rgb(16, 0);
  int64_t done = 0;
  // The picture presented at a refresh is shown from it on; the refreshes before it kept the
  // one before.
  auto fill_to = [&](int64_t refresh) {
    for (; done < std::min(refresh, refreshes); ++done) {
      ref.numbers.push_back(shown.empty() ? std::vector<uint8_t>(ref.width * ref.height) : shown);
      ref.palette.push_back(rgb);
    }
  };
  h.keep_frames = false;
  h.on_present = [&](const Frame& f) {
    ref.width = f.width;
    ref.height = f.height;
    fill_to(emu::now_ns / emu::kRefresh - 1);
    shown.assign(f.pixels, f.pixels + static_cast<std::size_t>(f.width) * f.height);
    rgb.assign(f.rgb, f.rgb + 16);
  };
  h.clock_base = static_cast<long>(run.seed);
  // Typed as the recorder types them: what the queue takes at once, the rest as room comes.
  h.type(run.keys.substr(0, KeyQueue::kCapacity));
  if (run.keys.size() > KeyQueue::kCapacity) h.type_at(0, run.keys.substr(KeyQueue::kCapacity));
  h.quit_at_ns = refreshes * emu::kRefresh;
  display_answer = static_cast<int16_t>(run.mode);
  std::FILE* null_out = std::fopen("/dev/null", "w");
  set_text_streams(stdin, null_out);
  run_program(qv::main);
  set_text_streams(nullptr, nullptr);
  std::fclose(null_out);
  display_answer = 0;
  fill_to(refreshes);
  ref.tones = h.tones;
  return ref;
}

std::string quoted(const std::string& s) {
  return "'" + s + "'";
}

int record(const Recorded& run, const std::string& file, int scale = 1) {
  char seconds[32];
  std::snprintf(seconds, sizeof seconds, "%g", run.seconds);
  // The options alone: no settings file of the machine's user counts (--config none).
  const std::string command =
      quoted(QV_BINARY) + " --record " + quoted(file) + " --mode " + std::to_string(run.mode) +
      " --seed " + std::to_string(run.seed) + " --keys " + quoted(run.keys) + " --duration " +
      seconds + " --record-scale " + std::to_string(scale) + " --config none </dev/null";
  return WEXITSTATUS(std::system(command.c_str()));
}

// Everything a command prints on standard output.
std::vector<uint8_t> output_of(const std::string& command) {
  std::vector<uint8_t> out;
  std::FILE* p = popen(command.c_str(), "r");
  if (p == nullptr) return out;
  uint8_t buf[1 << 16];
  std::size_t n = 0;
  while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.insert(out.end(), buf, buf + n);
  pclose(p);
  return out;
}

// The file's frames as FFmpeg decodes them, one after another, each as it is stored (no frames
// made up or dropped to keep a rate).
std::vector<uint8_t> decoded_video(const std::string& file, const char* pixel_format) {
  return output_of("ffmpeg -v error -i " + quoted(file) +
                   " -map 0:v -fps_mode passthrough -f rawvideo -pix_fmt " + pixel_format +
                   " - 2>/dev/null");
}

std::vector<int16_t> decoded_sound(const std::string& file) {
  const std::vector<uint8_t> bytes = output_of("ffmpeg -v error -i " + quoted(file) +
                                               " -map 0:a -f s16le -ac 1 -ar 48000 - 2>/dev/null");
  std::vector<int16_t> samples(bytes.size() / 2);
  for (std::size_t i = 0; i < samples.size(); ++i) {
    samples[i] = static_cast<int16_t>(bytes[2 * i] | bytes[2 * i + 1] << 8);
  }
  return samples;
}

double duration_of(const std::string& file) {
  const std::vector<uint8_t> out =
      output_of("ffprobe -v error -show_entries format=duration -of csv=p=0 " + quoted(file));
  return std::atof(std::string(out.begin(), out.end()).c_str());
}

// The picture of a refresh as the file's frame must show it: each pixel a block, and a 640 x
// 350 picture stretched to 4:3 by whole rows where the file holds no pixel shape.
std::vector<uint8_t> as_filed(const Reference& ref, std::size_t k, int scale, bool four_thirds) {
  picture::BlockScaler blocks;
  blocks.configure(ref.width, ref.height, scale, four_thirds);
  const std::vector<uint8_t> rgb = ref.rgb(k);
  std::vector<uint8_t> out(static_cast<std::size_t>(blocks.output_width()) *
                           blocks.output_height() * 3);
  std::size_t o = 0;
  for (int y = 0; y < blocks.output_height(); ++y) {
    for (int x = 0; x < blocks.output_width(); ++x) {
      const std::size_t s =
          (static_cast<std::size_t>(blocks.source_row(y)) * ref.width + blocks.source_column(x)) *
          3;
      for (int c = 0; c < 3; ++c) out[o++] = rgb[s + c];
    }
  }
  return out;
}

// BT.601 in limited range, chroma the mean of each 2 x 2 block: the picture as yuv420p holds it.
std::vector<uint8_t> as_yuv420(const std::vector<uint8_t>& rgb, int w, int h) {
  std::vector<uint8_t> out(static_cast<std::size_t>(w) * h * 3 / 2);
  auto at = [&](int x, int y, int c) { return rgb[(static_cast<std::size_t>(y) * w + x) * 3 + c]; };
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      out[static_cast<std::size_t>(y) * w + x] = static_cast<uint8_t>(
          16.5 + (65.481 * at(x, y, 0) + 128.553 * at(x, y, 1) + 24.966 * at(x, y, 2)) / 255);
    }
  }
  uint8_t* u = out.data() + static_cast<std::size_t>(w) * h;
  uint8_t* v = u + static_cast<std::size_t>(w) * h / 4;
  for (int y = 0; y < h; y += 2) {
    for (int x = 0; x < w; x += 2) {
      double cb = 0, cr = 0;
      for (int dy = 0; dy < 2; ++dy) {
        for (int dx = 0; dx < 2; ++dx) {
          const double r = at(x + dx, y + dy, 0), g = at(x + dx, y + dy, 1),
                       b = at(x + dx, y + dy, 2);
          cb += 128 + (-37.797 * r - 74.203 * g + 112.0 * b) / 255;
          cr += 128 + (112.0 * r - 93.786 * g - 18.214 * b) / 255;
        }
      }
      u[(y / 2) * (w / 2) + x / 2] = static_cast<uint8_t>(cb / 4 + 0.5);
      v[(y / 2) * (w / 2) + x / 2] = static_cast<uint8_t>(cr / 4 + 0.5);
    }
  }
  return out;
}

double psnr(const uint8_t* a, const uint8_t* b, std::size_t n) {
  double sum = 0;
  for (std::size_t i = 0; i < n; ++i) sum += (a[i] - b[i]) * (a[i] - b[i]);
  if (sum == 0) return 99;
  return 10 * std::log10(255.0 * 255.0 * static_cast<double>(n) / sum);
}

class RecordTest : public HeadlessTest {
 protected:
  void SetUp() override {
    HeadlessTest::SetUp();
    if (std::system("ffmpeg -version >/dev/null 2>&1") != 0) {
      if (std::getenv("QV_REQUIRE_ALL_TESTS") != nullptr) FAIL() << "ffmpeg is not installed";
      GTEST_SKIP() << "ffmpeg is not installed";
    }
    folder_ = fs::temp_directory_path() / ("qv-record-" + std::to_string(getpid()));
    fs::create_directories(folder_);
  }
  void TearDown() override {
    std::error_code ignored;
    fs::remove_all(folder_, ignored);
    HeadlessTest::TearDown();
  }
  std::string file(const std::string& name) const { return (folder_ / name).string(); }

  fs::path folder_;
};

// Every frame of a lossless recording is the headless picture of its refresh, pixel for pixel:
// every refresh (every second one for a GIF), stretched to 4:3 where the file holds no pixel
// shape, enlarged by --record-scale. The runs draw lines, then shake the palette (W) so that
// colours change under the picture already drawn.
TEST_F(RecordTest, LosslessFramesAreTheRunsPicturesAtEachRefresh) {
  struct Case {
    const char* name;
    Recorded run;
    int scale;
  };
  const Case cases[] = {
      {"a.mkv", {3, 7, "1", 1.5}, 1},  {"b.gif", {3, 7, "1", 1.5}, 1},
      {"c.apng", {3, 7, "1", 1.5}, 1}, {"d.gif", {2, 11, "2W", 1}, 1},
      {"e.apng", {2, 11, "2W", 1}, 2}, {"f.mkv", {2, 11, "2W", 1}, 2},
      {"g.png", {3, 5, "4", 0.5}, 1},  {"h.png", {3, 5, "4", 0}, 1},
      {"i.png", {2, 5, "4", 0}, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Reference ref = reference_of(c.run);
    const std::string path = file(c.name);
    ASSERT_EQ(record(c.run, path, c.scale), 0);
    const record::Format& f = *record::format_for(path, c.run.seconds);
    const record::Geometry g = record::geometry_for(f, ref.width, ref.height, c.scale);
    const std::vector<uint8_t> video = decoded_video(path, "rgb24");
    const std::size_t frame_bytes = static_cast<std::size_t>(g.width) * g.height * 3;
    const std::size_t refreshes = ref.numbers.size();
    const std::size_t frames = (refreshes + f.refreshes_per_frame - 1) / f.refreshes_per_frame;
    ASSERT_EQ(video.size(), frames * frame_bytes) << "frames of " << g.width << "x" << g.height;
    for (std::size_t n = 0; n < frames; ++n) {
      const std::vector<uint8_t> want =
          as_filed(ref, n * f.refreshes_per_frame, c.scale, g.four_thirds);
      ASSERT_TRUE(std::equal(want.begin(), want.end(), video.begin() + n * frame_bytes))
          << "frame " << n << " differs from the picture of refresh "
          << n * f.refreshes_per_frame + 1;
    }
  }
}

// The lossy formats keep every frame within 40 dB of the picture, in each of the three planes
// that yuv420p holds, and say how wide a 640 x 350 pixel is.
TEST_F(RecordTest, LossyFramesStayWithin40Decibels) {
  struct Case {
    const char* name;
    Recorded run;
  };
  const Case cases[] = {
      {"a.mp4", {3, 7, "1", 1.5}},
      {"b.mp4", {2, 9, "3", 1}},
      {"c.webm", {2, 9, "3", 1.5}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Reference ref = reference_of(c.run);
    const std::string path = file(c.name);
    ASSERT_EQ(record(c.run, path), 0);
    const std::vector<uint8_t> video = decoded_video(path, "yuv420p");
    const std::size_t w = ref.width, h = ref.height, frame_bytes = w * h * 3 / 2;
    ASSERT_EQ(video.size(), ref.numbers.size() * frame_bytes);
    for (std::size_t n = 0; n < ref.numbers.size(); ++n) {
      const std::vector<uint8_t> want = as_yuv420(ref.rgb(n), ref.width, ref.height);
      const uint8_t* got = video.data() + n * frame_bytes;
      const std::size_t plane[3][2] = {{0, w * h}, {w * h, w * h / 4}, {w * h * 5 / 4, w * h / 4}};
      for (const auto& p : plane) {
        const double db = psnr(want.data() + p[0], got + p[0], p[1]);
        ASSERT_GE(db, 40.0) << "frame " << n << ", plane at " << p[0];
      }
    }
    // Shown at 4:3 (the container may round the shape to whole display pixels).
    const std::vector<uint8_t> shape = output_of(
        "ffprobe -v error -select_streams v -show_entries stream=sample_aspect_ratio -of "
        "csv=p=0 " +
        quoted(path));
    int num = 0, den = 0;
    ASSERT_EQ(std::sscanf(std::string(shape.begin(), shape.end()).c_str(), "%d:%d", &num, &den), 2);
    EXPECT_NEAR(static_cast<double>(ref.width) * num / den / ref.height, 4.0 / 3.0, 0.003);
    EXPECT_NEAR(duration_of(path), c.run.seconds, 0.03);
  }
}

// The tone of the run is the file's sound, to the sample against emulated time: "[" at its
// floor sounds the warning tone, 880 Hz for 100 ms, which the track holds from the moment the
// headless run sounded it, for as long, at that frequency; the track lasts the recording. A run
// that never sounds has a silent track.
TEST_F(RecordTest, TheSoundTrackHoldsTheTone) {
  struct Case {
    const char* name;
    const char* keys;
    int tolerance;  // samples: the lossy encoders blur an edge by a few, and end the track
                    // on a whole frame of their own (1024 samples for AAC, 960 for Opus)
  };
  const Case cases[] = {
      {"a.mkv", "1[", 0}, {"b.mp4", "1[", 64}, {"c.webm", "1[", 64},
      {"d.mkv", "1", 0},  {"e.mp4", "1", 64},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Recorded run{3, 7, c.keys, 1};
    const Reference ref = reference_of(run);
    const std::string path = file(c.name);
    ASSERT_EQ(record(run, path), 0);
    const std::vector<int16_t> sound = decoded_sound(path);
    EXPECT_NEAR(static_cast<double>(sound.size()), 48'000, c.tolerance == 0 ? 0 : 1024)
        << "samples in the track";
    int loudest = 0;
    for (int16_t s : sound) loudest = std::max(loudest, std::abs(int{s}));
    const bool sounds =
        std::any_of(ref.tones.begin(), ref.tones.end(), [](const auto& t) { return t.hz != 0; });
    if (!sounds) {
      EXPECT_LT(loudest, 64) << "a run without a tone has a silent track";
      continue;
    }
    ASSERT_GE(ref.tones.size(), 2u);
    ASSERT_EQ(ref.tones[0].hz, 880u);
    ASSERT_EQ(ref.tones[1].hz, 0u);
    // 48,000 samples a second of emulated time.
    const int64_t start = std::llround(static_cast<double>(ref.tones[0].at_ns) * 48e-6);
    const int64_t stop = std::llround(static_cast<double>(ref.tones[1].at_ns) * 48e-6);
    std::size_t first = 0;
    while (first < sound.size() && std::abs(int{sound[first]}) < 3000) ++first;
    EXPECT_NEAR(static_cast<double>(first), static_cast<double>(start), c.tolerance)
        << "the tone's first sample";
    // Its frequency: the sign changes in the middle of the tone, 2 a period.
    int changes = 0;
    const int64_t from = start + 480, to = stop - 480;
    for (int64_t i = from + 1; i < to && i < static_cast<int64_t>(sound.size()); ++i) {
      changes += (sound[i] >= 0) != (sound[i - 1] >= 0);
    }
    const double hz = changes / 2.0 / (static_cast<double>(to - from) / 48'000);
    EXPECT_NEAR(hz, 880, 15);
    std::size_t last = sound.size();
    while (last > 0 && std::abs(int{sound[last - 1]}) < 3000) --last;
    EXPECT_NEAR(static_cast<double>(last), static_cast<double>(stop), c.tolerance + 60)
        << "the tone's end";
  }
}

}  // namespace
}  // namespace qv::test
