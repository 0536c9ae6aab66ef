// file_check.h: the flash check of a file: a video, a GIF or an animated PNG, decoded by
// ffmpeg's command-line tools into raw frames at a constant refresh rate, as a display would
// show it, and handed to the check frame by frame.
#pragma once

#include <stdexcept>
#include <string>

#include "platform/flash/flash_check.h"

namespace qv::flash {

struct FileSettings {
  double refresh_hz = 60;  // the display's refresh rate: frames are repeated or dropped to it
  int shown_width = 1024;  // the picture's size on a 1024 x 768 screen
  int shown_height = 768;
};

// What went wrong with a file, in words for the user.
struct FileError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Decodes the file's first video stream and checks it. The frame size goes to *width and
// *height.
Report check_file(const std::string& path, const FileSettings& settings, int* width, int* height);

}  // namespace qv::flash
