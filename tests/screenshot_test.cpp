// The picture kept as a file: its colours as the window shows them, the names of further
// pictures taken in the same second, and nothing left behind when the write fails part-way.

#include "platform/desktop/screenshot.h"

#include <png.h>
#ifndef _WIN32
#include <sys/resource.h>
#endif

#include <algorithm>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "platform/picture/frame_argb.h"
#include "support/fixture.h"

namespace qv::test {
namespace {

namespace fs = std::filesystem;

// A folder of its own for each test, removed with everything in it at the end.
class PictureFolder {
 public:
  PictureFolder() {
    std::random_device random;
    for (int i = 0; i < 100 && path_.empty(); ++i) {
      const fs::path p =
          fs::temp_directory_path() / ("quorvane-pictures." + std::to_string(random()));
      std::error_code ec;
      if (fs::create_directory(p, ec)) path_ = p.string();
    }
  }
  ~PictureFolder() {
    std::error_code ignored;
    if (!path_.empty()) fs::remove_all(path_, ignored);
  }
  const std::string& path() const { return path_; }
  // The names of the files in it, in order.
  std::vector<std::string> names() const {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(path_)) {
      out.push_back(e.path().filename().string());
    }
    std::sort(out.begin(), out.end());
    return out;
  }

 private:
  std::string path_;
};

// TZ set, or taken away with an empty value, and the C library told.
void set_zone(const char* value) {
#ifdef _WIN32
  _putenv_s("TZ", value);
  _tzset();
#else
  if (value[0] != '\0') {
    setenv("TZ", value, 1);
  } else {
    unsetenv("TZ");
  }
  tzset();
#endif
}

// The local time zone as UTC while a test names files by the clock.
class UtcZone {
 public:
  UtcZone() {
    if (const char* tz = std::getenv("TZ")) {
      saved_ = tz;
      had_ = true;
    }
    set_zone("UTC0");
  }
  ~UtcZone() { set_zone(had_ ? saved_.c_str() : ""); }

 private:
  std::string saved_;
  bool had_ = false;
};

// What a folder and a name are joined with.
#ifdef _WIN32
const std::string kSeparator = "\\";
#else
const std::string kSeparator = "/";
#endif

// 2001-09-09 01:46:40 UTC.
constexpr std::time_t kWhen = 1'000'000'000;
const std::string kStamp = "quorvane-20010909-014640";

// A frame of colour numbers with the default palette's colours.
struct OwnFrame {
  std::vector<uint8_t> pixels;
  Frame frame{};
  OwnFrame(int w, int h, uint8_t fill) : pixels(static_cast<std::size_t>(w) * h, fill) {
    frame.pixels = pixels.data();
    frame.width = w;
    frame.height = h;
    for (int i = 0; i < 16; ++i) frame.rgb[i] = 0x111111U * static_cast<uint32_t>(i);
  }
};

// The PNG file's pixels as 0x00RRGGBB, and its size; empty when it cannot be read.
std::vector<uint32_t> read_png_rgb(const std::string& path, int* w, int* h) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (png_image_begin_read_from_file(&image, path.c_str()) == 0) return {};
  image.format = PNG_FORMAT_RGB;
  std::vector<uint8_t> bytes(PNG_IMAGE_SIZE(image));
  if (png_image_finish_read(&image, nullptr, bytes.data(), 0, nullptr) == 0) return {};
  *w = static_cast<int>(image.width);
  *h = static_cast<int>(image.height);
  std::vector<uint32_t> out(bytes.size() / 3);
  for (std::size_t i = 0; i < out.size(); ++i) {
    out[i] = static_cast<uint32_t>(bytes[3 * i]) << 16 |
             static_cast<uint32_t>(bytes[3 * i + 1]) << 8 | bytes[3 * i + 2];
  }
  return out;
}

class ScreenshotTest : public HeadlessTest {};

// A picture in all sixteen colours, one of them changed from the default palette, as the
// rasteriser presents it: every pixel of the file is the colour the window shows for it, so
// that neither a swap of channels nor entries out of place nor the default palette in place of
// the one shown goes unseen.
TEST_F(ScreenshotTest, EachOfTheSixteenColoursIsSavedAsShown) {
  open_graphics();
  setpalette(1, 36);  // bright red where blue was: red and blue swapped would show
  setpalette(14, 9);  // a blue of two parts, so that no two entries are alike
  for (int c = 0; c < 16; ++c) {
    setfillstyle(SOLID_FILL, c);
    bar(c * 40, 0, c * 40 + 39, 479);
  }
  delay(100);  // a refresh presents it
  ASSERT_EQ(hl->last_frame.size(), 640U * 480U);
  Frame shown{hl->last_frame.data(), 640, 480, {}};
  std::copy(std::begin(hl->last_rgb), std::end(hl->last_rgb), shown.rgb);
  const std::vector<uint32_t> distinct(std::begin(shown.rgb), std::end(shown.rgb));
  for (int i = 0; i < 16; ++i) {
    EXPECT_EQ(std::count(distinct.begin(), distinct.end(), shown.rgb[i]), 1)
        << "palette entry " << i << " is not one of a kind: the test would not see it moved";
  }
  std::vector<uint32_t> window(640U * 480U);
  picture::frame_to_argb(shown, window.data(), 640 * 4);

  PictureFolder folder;
  ASSERT_FALSE(folder.path().empty());
  std::string path;
  std::string why;
  ASSERT_TRUE(desktop::save_picture(shown, folder.path(), kWhen, &path, &why)) << why;
  int w = 0;
  int h = 0;
  const std::vector<uint32_t> saved = read_png_rgb(path, &w, &h);
  ASSERT_EQ(w, 640);
  ASSERT_EQ(h, 480);
  ASSERT_EQ(saved.size(), window.size());
  for (int c = 0; c < 16; ++c) {
    const std::size_t at = static_cast<std::size_t>(c) * 40 + 20 + 240 * 640;
    EXPECT_EQ(saved[at], window[at] & 0xFFFFFFU)
        << "colour " << c << " saved as 0x" << std::hex << saved[at] << ", shown as 0x"
        << (window[at] & 0xFFFFFFU);
  }
  std::size_t unlike = 0;
  for (std::size_t i = 0; i < saved.size(); ++i) unlike += saved[i] != (window[i] & 0xFFFFFFU);
  EXPECT_EQ(unlike, 0U) << "pixels of the file unlike the window's";
}

// Pictures taken within one second share the time's name; each further one takes the first
// free number from 2 up before .png, so that none is overwritten and they sort in order. Files
// already there keep their contents.
TEST(Screenshot, FurtherPicturesInTheSameSecondAreNumberedInOrder) {
  const UtcZone utc;
  struct Case {
    const char* name;
    std::vector<std::string> there;  // files in the folder before
    bool slash;                      // the folder named with a slash at its end
    std::vector<std::string> want;   // the names the saves get, in turn
  };
  const Case cases[] = {
      {"an empty folder",
       {},
       false,
       {".png", "-2.png", "-3.png", "-4.png", "-5.png", "-6.png", "-7.png", "-8.png", "-9.png",
        "-10.png", "-11.png"}},
      {"the folder with a slash at its end", {}, true, {".png", "-2.png", "-3.png"}},
      {"names already taken are passed over", {".png", "-3.png"}, false, {"-2.png", "-4.png"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PictureFolder folder;
    ASSERT_FALSE(folder.path().empty());
    for (const std::string& name : c.there) {
      std::ofstream(folder.path() + "/" + kStamp + name) << "not ours";
    }
    const OwnFrame picture(640, 350, 2);
    for (const std::string& name : c.want) {
      std::string path;
      std::string why;
      ASSERT_TRUE(desktop::save_picture(picture.frame, folder.path() + (c.slash ? "/" : ""), kWhen,
                                        &path, &why))
          << why;
      // The folder's own slash kept, else the system's separator put between.
      EXPECT_EQ(path, folder.path() + (c.slash ? "/" : kSeparator) + kStamp + name);
      int w = 0;
      int h = 0;
      EXPECT_FALSE(read_png_rgb(path, &w, &h).empty()) << path << " is no PNG";
      EXPECT_EQ(h, 350) << path;
    }
    for (const std::string& name : c.there) {
      std::ifstream in(folder.path() + "/" + kStamp + name);
      const std::string kept((std::istreambuf_iterator<char>(in)), {});
      EXPECT_EQ(kept, "not ours") << name << " was overwritten";
    }
    EXPECT_EQ(folder.names().size(), c.there.size() + c.want.size());
  }
}

#ifndef _WIN32
// The file size limit stands in for a disk that fills while the picture is written: a write
// past it fails (EFBIG, with the signal that would end the process ignored), as one onto a
// full disk does (ENOSPC). Set only around the save, so that nothing else of the test runs
// under it.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    old_handler_ = std::signal(SIGXFSZ, SIG_IGN);
    getrlimit(RLIMIT_FSIZE, &old_);
    rlimit small = old_;
    small.rlim_cur = bytes;
    set_ = setrlimit(RLIMIT_FSIZE, &small) == 0;
  }
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &old_);
    std::signal(SIGXFSZ, old_handler_);
  }
  bool set() const { return set_; }

 private:
  rlimit old_{};
  void (*old_handler_)(int) = SIG_DFL;
  bool set_ = false;
};

// A write that fails part-way leaves no file: neither when the picture fails within the
// encoder's writes (a picture of noise, far larger than the limit) nor when it is all buffered
// and fails only as it is flushed at the end (a black picture of a few hundred bytes).
TEST(Screenshot, AWriteThatFailsPartWayLeavesNothing) {
  struct Case {
    const char* name;
    bool noise;
    rlim_t limit;
  };
  const Case cases[] = {
      {"the disk fills during the encoder's writes", true, 20'000},
      {"the disk fills as the last of it is flushed", false, 40},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PictureFolder folder;
    ASSERT_FALSE(folder.path().empty());
    OwnFrame picture(640, 480, 0);
    if (c.noise) {
      std::mt19937 gen(7);
      for (uint8_t& p : picture.pixels) p = static_cast<uint8_t>(gen() % 16);
    }
    std::string path;
    std::string why;
    bool saved = false;
    {
      const FileSizeLimit limit(c.limit);
      ASSERT_TRUE(limit.set());
      saved = desktop::save_picture(picture.frame, folder.path(), kWhen, &path, &why);
    }
    EXPECT_FALSE(saved) << "a failed write reported as saved, as " << path;
    EXPECT_FALSE(why.empty()) << "no cause given";
    EXPECT_EQ(folder.names(), std::vector<std::string>{}) << "a part-written file was left";
    // With room again the picture is saved under the name the failed one would have had.
    const std::string failed = path;
    ASSERT_TRUE(desktop::save_picture(picture.frame, folder.path(), kWhen, &path, &why)) << why;
    EXPECT_EQ(path, failed);
    EXPECT_EQ(folder.names().size(), 1U);
  }
}
#endif  // Windows has no limit of a file's size to stand in for a disk that fills.

}  // namespace
}  // namespace qv::test
