// The recorder in the Windows build: none. Its encoders are the FFmpeg libraries, which the
// Windows build does not have; --record and the window's record key say so, and the run goes
// on as it would without them. The live recording's parts (its recorder, its file) are never
// made, so they are empty here.

#include <cstdio>
#include <future>
#include <memory>
#include <string>

#include "platform/record/frame_sink.h"
#include "platform/record/live_recording.h"
#include "platform/record/record_entry.h"

namespace qv::record {

class Recorder {};
class OutputFile {};

namespace {

constexpr const char* kNone = "the Windows build records nothing (it has no FFmpeg libraries)";

}  // namespace

LiveRecording::LiveRecording(const std::string& /*folder*/, const Frame& /*shown*/, unsigned /*hz*/,
                             int /*width*/, int /*height*/)
    : origin_(0) {
  throw RecordError(kNone);
}

LiveRecording::~LiveRecording() = default;

void LiveRecording::picture(const Frame& /*f*/) {}
void LiveRecording::tone(unsigned /*hz*/) {}
void LiveRecording::at_refresh() {}

std::future<std::string> LiveRecording::stop(std::unique_ptr<LiveRecording> /*recording*/) {
  std::promise<std::string> none;
  none.set_exception(std::make_exception_ptr(RecordError(kNone)));
  return none.get_future();
}

int run_record(const desktop::Options& /*options*/) {
  std::fprintf(stderr, "quorvane: --record: %s\n", kNone);
  return 2;
}

}  // namespace qv::record
