// live_recording.h: the window's recording of its own live run, started and stopped by a key:
// an .mp4 in the user's videos folder, named by the moment it started and never put over a
// file that is there. The window's thread only copies each new picture into a free buffer
// (or leaves it out, never waiting) and notes the tone and the refreshes; encoding, and
// finishing the file when stopped, run on threads of their own, so that the run never waits
// for its recording. Platform-internal.
#pragma once

#include <future>
#include <memory>
#include <string>

#include "platform/core/backend.h"
#include "platform/core/internal.h"

namespace qv::record {

class Recorder;
class OutputFile;

class LiveRecording {
 public:
  // Starts recording into `folder` from the current refresh on, showing `shown` (the picture
  // shown now; pixels null: none yet) with the tone at hz. Throws RecordError naming the
  // cause.
  LiveRecording(const std::string& folder, const Frame& shown, unsigned hz, int width, int height);
  ~LiveRecording();

  // The file's name once saved (it may gain -2, -3, ... if another took the name meanwhile).
  const std::string& path() const { return path_; }

  // From the window's thread: a present, a tone change, a refresh passed.
  void picture(const Frame& f);
  void tone(unsigned hz);
  void at_refresh();

  // Stops: the rest is finished on a thread of its own; the future gives the saved file's
  // path, or throws RecordError.
  static std::future<std::string> stop(std::unique_ptr<LiveRecording> recording);

 private:
  std::string finish();
  int64_t refresh_now() const;

  int64_t origin_;  // the refresh it started at
  std::string path_;
  std::unique_ptr<OutputFile> file_;
  std::unique_ptr<Recorder> recorder_;
};

}  // namespace qv::record
