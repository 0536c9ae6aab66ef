// record_backend.h: the backend of a recording (--record): no window, no sound device and no
// display. It runs the clock without sleeping, as fast as the machine goes: its clock is
// emulated time itself. Each present goes to the recorder with its refresh, each tone with its
// moment; the keys given in advance are typed by the platform core, as for every backend; the run
// ends at the recording's last refresh, or earlier on a quit signal or a failure to write. On a
// terminal it redraws one line of progress on standard error. Platform-internal.
#pragma once

#include <memory>
#include <string>

#include "platform/core/backend.h"
#include "platform/record/recorder.h"

namespace qv::record {

struct RecordRun {
  Recorder* recorder;
  int64_t refreshes;  // the recording's length
  bool seeded = false;
  uint32_t seed = 0;
  std::string shown_name;  // the file's name as the progress line shows it
  bool progress = false;   // the progress line on standard error
};

// How the run ended, for the entry point's last word.
struct RecordEnd {
  int64_t refreshes_reached = 0;  // the refreshes that passed, up to the recording's length
  int signal = 0;                 // the quit signal that cut it short; 0: none
};

std::unique_ptr<Backend> make_record_backend(const RecordRun& run, RecordEnd* end);

}  // namespace qv::record
