// PrtSc's pictures without hazards: saved away from the window's thread, one for each press,
// the pictures folder looked up once and only where the XDG rules allow, a full disk told by its
// cause, and the title's notice safe for the window manager.

#include "platform/desktop/picture_saver.h"

#include <gtest/gtest.h>
#include <png.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/desktop/screenshot.h"

namespace qv::test {
namespace {

namespace fs = std::filesystem;
using desktop::PictureSaver;

// A folder of its own under the temporary folder, gone with the test.
class Folder {
 public:
  Folder() {
    std::string pattern = (fs::temp_directory_path() / "quorvane-saver.XXXXXX").string();
    if (mkdtemp(pattern.data()) != nullptr) path_ = pattern;
  }
  ~Folder() {
    std::error_code ignored;
    if (!path_.empty()) fs::remove_all(path_, ignored);
  }
  const std::string& path() const { return path_; }
  std::vector<std::string> pictures() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(path_)) names.push_back(e.path().filename());
    std::sort(names.begin(), names.end());
    return names;
  }

 private:
  std::string path_;
};

// A 640 x 480 picture of one colour.
struct Picture {
  std::vector<uint8_t> pixels = std::vector<uint8_t>(640 * 480, 3);
  Frame frame() const {
    Frame f{};
    f.pixels = pixels.data();
    f.width = 640;
    f.height = 480;
    for (int i = 0; i < 16; ++i) f.rgb[i] = 0x111111U * static_cast<uint32_t>(i);
    return f;
  }
};

constexpr std::time_t kWhen = 1'800'000'000;

// The colour of a PNG's top left pixel, 0xRRGGBB.
uint32_t first_pixel(const std::string& path) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (png_image_begin_read_from_file(&image, path.c_str()) == 0) return 0xFFFFFFFFU;
  image.format = PNG_FORMAT_RGB;
  std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(image));
  if (png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr) == 0) return 0xFFFFFFFFU;
  return static_cast<uint32_t>(rgb[0]) << 16 | static_cast<uint32_t>(rgb[1]) << 8 | rgb[2];
}

// A lookup that takes as long as the test wants: the window's thread must not wait for it.
TEST(PictureSaver, PressesNeverWaitForTheFolderAndEachGivesAPicture) {
  Folder folder;
  ASSERT_FALSE(folder.path().empty());
  std::atomic<bool> answer{false};
  std::atomic<int> lookups{0};
  std::atomic<bool> on_the_window_thread{false};
  const std::thread::id window_thread = std::this_thread::get_id();
  Picture picture;
  std::vector<PictureSaver::Result> results;
  {
    PictureSaver saver([&] {
      ++lookups;
      on_the_window_thread = std::this_thread::get_id() == window_thread;
      // Until the test answers; never for more than a few seconds, should it wait for this.
      for (int i = 0; i < 5000 && !answer; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
      return folder.path();
    });
    for (int i = 0; i < 10; ++i) saver.ask(picture.frame(), kWhen);
    EXPECT_TRUE(saver.take_results().empty()) << "saved before the folder was known";
    // The page shown changes after the presses: each picture is the one shown at its press.
    picture.pixels.assign(picture.pixels.size(), 9);
    answer = true;
    saver.finish();
    results = saver.take_results();
    saver.ask(picture.frame(), kWhen);
  }
  EXPECT_FALSE(on_the_window_thread) << "the folder was looked up on the thread that pressed";
  EXPECT_EQ(lookups, 1) << "the folder is looked up once";
  ASSERT_EQ(results.size(), 10U);
  for (const PictureSaver::Result& r : results) EXPECT_TRUE(r.saved) << r.why;
  EXPECT_EQ(
      results[0].path, folder.path() + "/quorvane-" + [] {
        char t[32];
        std::tm local{};
        localtime_r(&kWhen, &local);
        std::strftime(t, sizeof t, "%Y%m%d-%H%M%S", &local);
        return std::string(t);
      }() + ".png");
  EXPECT_EQ(folder.pictures().size(), 11U) << "ten presses and the one asked just before the end";
  EXPECT_EQ(first_pixel(results[0].path), 0x333333U) << "the picture as it was at the press";
}

TEST(PictureSaver, AFolderThatCannotBeWrittenIsAFailureNamingIt) {
  Picture picture;
  PictureSaver saver([] { return std::string("/nonexistent/quorvane"); });
  saver.ask(picture.frame(), kWhen);
  saver.finish();
  const std::vector<PictureSaver::Result> results = saver.take_results();
  ASSERT_EQ(results.size(), 1U);
  EXPECT_FALSE(results[0].saved);
  EXPECT_EQ(results[0].folder, "/nonexistent/quorvane");
  EXPECT_EQ(results[0].why, "No such file or directory");
}

// A full disk is told by its cause, not by the encoder's "Write Error".
TEST(PictureSaver, AFullDiskIsToldByItsCause) {
  std::FILE* full = std::fopen("/dev/full", "wb");
  if (full == nullptr) GTEST_SKIP() << "no /dev/full";
  Picture picture;
  // Noise, so that the encoder writes far more than the stream holds in its buffer.
  for (std::size_t i = 0; i < picture.pixels.size(); ++i) {
    picture.pixels[i] = static_cast<uint8_t>((i * 2654435761U) >> 13 & 15);
  }
  std::string why;
  EXPECT_FALSE(desktop::write_png(picture.frame(), full, &why));
  EXPECT_EQ(why, "No space left on device");
  std::fclose(full);
}

// The title's notice: only printable ASCII (so valid UTF-8), whatever the folder is called,
// escaped as standard error escapes it, and cut to what a title bar holds.
TEST(PictureSaver, TheTitleShowsTheFolderEscapedAndCut) {
  struct Case {
    const char* name;
    PictureSaver::Result result;
    std::string want;
  };
  const std::string long_folder = "/home/" + std::string(200, 'p');
  const Case cases[] = {
      {"saved",
       {true, "/home/u/Pictures/quorvane-1.png", "/home/u/Pictures", ""},
       "Quorvane - picture saved as /home/u/Pictures/quorvane-1.png"},
      {"ESC, BEL and a byte that is no UTF-8 in the folder's name",
       {true, "/home/u/\x1b]0;x\a\xff/quorvane-1.png", "/home/u/\x1b]0;x\a\xff", ""},
       "Quorvane - picture saved as /home/u/\\x1b]0;x\\x07\\xff/quorvane-1.png"},
      {"not saved",
       {false, "", "/home/u/\x1b[2J", "Permission denied"},
       "Quorvane - picture not saved in /home/u/\\x1b[2J: Permission denied"},
      {"a long folder is cut",
       {false, "", long_folder, "No space left on device"},
       "Quorvane - picture not saved in " + long_folder.substr(0, desktop::kTitleNameLimit) +
           "...: No space left on device"},
      {"no folder at all",
       {false, "", "", "too many pictures are waiting to be saved"},
       "Quorvane - picture not saved: too many pictures are waiting to be saved"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string title = desktop::saved_notice("Quorvane", c.result);
    EXPECT_EQ(title, c.want);
    for (const char ch : title) {
      ASSERT_TRUE(ch >= 0x20 && ch < 0x7f) << "a byte " << int(static_cast<unsigned char>(ch));
    }
  }
}

// The folder's lookup with the environment and the xdg-user-dir a test sets up: a script of its
// own first on PATH.
class PicturesFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(root_.path().empty());
    bin_ = root_.path() + "/bin";
    home_ = root_.path() + "/home";
    named_ = root_.path() + "/named";
    fs::create_directories(bin_);
    fs::create_directories(home_);
    fs::create_directories(named_);
    for (const char* name : {"XDG_PICTURES_DIR", "HOME", "PATH"}) {
      const char* v = std::getenv(name);
      saved_.push_back({name, v != nullptr, v != nullptr ? v : ""});
    }
    setenv("HOME", home_.c_str(), 1);
    setenv("PATH", (bin_ + ":/usr/bin:/bin").c_str(), 1);
    unsetenv("XDG_PICTURES_DIR");
  }
  void TearDown() override {
    for (const Saved& s : saved_) {
      if (s.set) {
        setenv(s.name, s.value.c_str(), 1);
      } else {
        unsetenv(s.name);
      }
    }
  }
  // xdg-user-dir as a script with this body.
  void xdg_user_dir(const std::string& body) {
    const std::string path = bin_ + "/xdg-user-dir";
    std::ofstream(path) << "#!/bin/sh\n" << body << "\n";
    chmod(path.c_str(), 0755);
  }

  Folder root_;
  std::string bin_, home_, named_;

 private:
  struct Saved {
    const char* name;
    bool set;
    std::string value;
  };
  std::vector<Saved> saved_;
};

TEST_F(PicturesFolder, OnlyAnAbsolutePathCountsAndASlowLookupIsGivenUp) {
  struct Case {
    const char* name;
    const char* xdg;  // XDG_PICTURES_DIR; null: unset
    std::string script;
    std::string want;
  };
  const Case cases[] = {
      {"the variable, absolute", "/elsewhere", "echo " + named_, "/elsewhere"},
      {"the variable, relative: as unset", "Pictures", "echo " + named_, named_},
      {"xdg-user-dir's folder", nullptr, "echo " + named_, named_},
      {"xdg-user-dir naming a relative folder: the home folder", nullptr, "echo named", home_},
      {"xdg-user-dir failing: the home folder", nullptr, "exit 1", home_},
      {"xdg-user-dir that never answers: the home folder", nullptr, "sleep 30; echo " + named_,
       home_},
  };
  // The lookup's own folder for the relative names: where a relative path would be found.
  const fs::path here = fs::current_path();
  fs::current_path(root_.path());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.xdg != nullptr) {
      setenv("XDG_PICTURES_DIR", c.xdg, 1);
    } else {
      unsetenv("XDG_PICTURES_DIR");
    }
    xdg_user_dir(c.script);
    EXPECT_EQ(desktop::pictures_folder(0.3), c.want);
  }
  fs::current_path(here);
}

}  // namespace
}  // namespace qv::test
