// screenshot.h: the picture kept as a file, which PrtSc asks for in the window: a PNG of the
// picture's own pixels (640 wide, 350 or 480 tall, one byte of the page per pixel) with the
// palette as shown, and a pHYs chunk giving the pixels' shape on the 4:3 screen, so that a
// viewer that reads it shows a 640x350 picture as tall as the window did. Written with libpng
// into the user's pictures folder under a name of its own. No SDL: the unit tests check it.
// Platform-internal.
#pragma once

#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

#include "platform/core/backend.h"

namespace qv::desktop {

// Writes the frame as a 4-bit palette PNG; on failure says why.
bool write_png(const Frame& frame, std::FILE* out, std::string* why);

// How long the folders' lookup waits for `xdg-user-dir` at most, in seconds.
constexpr double kFolderLookupSeconds = 5.0;

// The frame at its 4:3 shape in square pixels, for the viewers that ignore pHYs: 640x350 becomes
// 640x480, each row shown once or twice (the nearest one to each new row), so that the 16
// colours stay exact. A frame of square pixels already (640x480) is given back as it is.
// `pixels` holds the new frame's colour numbers.
Frame at_four_by_three(const Frame& frame, std::vector<uint8_t>* pixels);

// Where pictures go: $XDG_PICTURES_DIR, else the folder `xdg-user-dir PICTURES` names, else
// the home folder. Only an absolute path counts, as the XDG rules say: a relative one is as
// none. xdg-user-dir that has not answered within `lookup_seconds` is stopped and counts as
// none. On Windows the user's Pictures folder, else the profile folder (`lookup_seconds` has
// nothing to wait for there).
std::string pictures_folder(double lookup_seconds = kFolderLookupSeconds);
// Where the window's recordings go: $XDG_VIDEOS_DIR, else `xdg-user-dir VIDEOS`, else home,
// by the same rules; on Windows the user's Videos folder, else the profile folder.
std::string videos_folder(double lookup_seconds = kFolderLookupSeconds);

// Saves the frame in `folder` as quorvane-YYYYMMDD-HHMMSS.png of the local time `when` (with
// -2, -3, ... before .png when that name is taken: nothing is overwritten). Gives the file's
// path, or says why it could not be written.
bool save_picture(const Frame& frame, const std::string& folder, std::time_t when,
                  std::string* path, std::string* why);

}  // namespace qv::desktop
