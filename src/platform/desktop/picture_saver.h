// picture_saver.h: the pictures that PrtSc asks for, saved away from the window's thread. Each
// press keeps a copy of the picture shown and has it saved in turn on a thread of the saver's
// own, which looks the pictures folder up once, at the first press; so that neither a slow
// lookup (a slow xdg-user-dir) nor a slow disk ever holds up the window, and presses however
// close together each give a picture. What became of each is taken back on the window's thread,
// for its title. No SDL: the unit tests check it. Platform-internal.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <ctime>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/core/backend.h"

namespace qv::desktop {

class PictureSaver {
 public:
  // What became of a picture asked for: saved as `path`, or not saved in `folder` because of
  // `why`.
  struct Result {
    bool saved = false;
    std::string path;
    std::string folder;
    std::string why;
  };

  // The most pictures that may wait to be saved (about 300 KB each): a press beyond them gets a
  // failure at once.
  static constexpr std::size_t kMostWaiting = 64;

  // `find_folder` gives the folder the pictures go to; it is called once, on the saver's thread.
  explicit PictureSaver(std::function<std::string()> find_folder);
  PictureSaver(const PictureSaver&) = delete;
  PictureSaver& operator=(const PictureSaver&) = delete;
  // Saves what was asked for and has not been saved yet (finish), then ends the thread.
  ~PictureSaver();

  // A copy of the frame, to be saved as the picture of the local time `when`.
  void ask(const Frame& frame, std::time_t when);
  // What became of the pictures asked for, since the last call.
  std::vector<Result> take_results();
  // Waits until every picture asked for is saved or has failed.
  void finish();

 private:
  struct Job {
    std::vector<uint8_t> pixels;
    int width = 0;
    int height = 0;
    uint32_t rgb[16] = {};
    std::time_t when = 0;
  };
  void work();

  std::function<std::string()> find_folder_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<Job> jobs_;
  std::vector<Result> results_;
  bool busy_ = false;  // the thread is saving a job it took
  bool stop_ = false;
  std::thread thread_;  // started at the first press
};

// A window's title that tells what became of a picture, after `title`: the folder's name and
// the file's escaped as the messages on standard error escape them, so that only printable
// ASCII reaches the window manager, and cut to what a title bar holds.
std::string saved_notice(const std::string& title, const PictureSaver::Result& result);

// The longest a file's or folder's name is shown in the title before it is cut.
constexpr std::size_t kTitleNameLimit = 80;

}  // namespace qv::desktop
