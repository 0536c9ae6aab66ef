// The recorder's run: the file beside its name, the encoder, the backend, the program, and the
// last word on standard error.

#include "platform/record/record_entry.h"

#include <unistd.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/entry.h"
#include "platform/core/services.h"
#include "platform/core/shown.h"
#include "platform/record/apng_sink.h"
#include "platform/record/encoder.h"
#include "platform/record/output_file.h"
#include "platform/record/record_backend.h"
#include "platform/record/recorder.h"
#include "platform/record/still_png.h"
#include "quorvane_version.h"
#include "shell/shell.h"

namespace qv::record {
namespace {

// What the program would print on the text screen is kept from the terminal (a recording
// prints no parting text); when the program ends on an error, that text is the message.
void show_error_text(const std::string& text) {
  std::string message = text;
  while (!message.empty() && (message.back() == '\n' || message.back() == '\r')) {
    message.pop_back();
  }
  if (!message.empty()) std::fprintf(stderr, "%s\n", message.c_str());
}

int fail(const std::string& why) {
  std::fprintf(stderr, "%s: %s\n", kProgramName, why.c_str());
  return 1;
}

}  // namespace

int run_record(const desktop::Options& options) {
  const Format& format = *format_for(options.record, options.duration);
  const int mode = options.mode != 0 ? options.mode : 3;  // VGA 640 x 480 unless chosen
  const int width = 640;
  const int height = mode == 3 ? 480 : 350;
  const std::string name = shown(options.record);
  const int64_t refreshes = format.kind == Kind::kPng ? 1 : refreshes_in(options.duration);

  std::unique_ptr<OutputFile> file;
  std::unique_ptr<Recorder> recorder;
  try {
    file = std::make_unique<OutputFile>(options.record);
    std::vector<std::unique_ptr<FrameSink>> sinks;
    if (format.kind == Kind::kPng) {
      sinks.push_back(open_still_png(width, height, options.record_scale, file->temporary(), name));
    } else if (format.kind == Kind::kApng) {
      sinks.push_back(
          open_apng(width, height, options.record_scale, refreshes, file->temporary(), name));
    } else {
      sinks.push_back(
          open_encoder(format, width, height, options.record_scale, file->temporary(), name));
    }
    // Beside the encoder, this list is where anything else that looks at the whole recording
    // takes its frames.
    recorder =
        std::make_unique<Recorder>(std::move(sinks), width, height, Recorder::WhenBehind::kWait);
  } catch (const RecordError& e) {
    return fail(e.what());
  }

  RecordRun run;
  run.recorder = recorder.get();
  run.refreshes = refreshes;
  run.seeded = options.seeded;
  run.seed = options.seed;
  run.shown_name = name;
  run.progress = isatty(STDERR_FILENO) != 0;
  RecordEnd end;

  // No question, no text on the terminal: the display is the mode's.
  std::FILE* null_in = std::fopen("/dev/null", "r");
  std::FILE* null_out = std::fopen("/dev/null", "w");
  if (null_in == nullptr || null_out == nullptr) return fail("cannot open /dev/null");
  set_text_streams(null_in, null_out);
  display_answer = static_cast<int16_t>(mode);
  install_backend(make_record_backend(run, &end));
  const int status = run_program(qv::main, show_error_text);

  try {
    recorder->finish();
  } catch (const RecordError& e) {
    return fail(e.what());
  }
  if (status != 0) return status;  // the program's own failure, told by its text
  try {
    file->commit();
  } catch (const RecordError& e) {
    return fail(e.what());
  }
  if (end.signal != 0) {
    std::fprintf(stderr, "%s: recording interrupted: %s holds %.2f seconds\n", kProgramName,
                 name.c_str(), static_cast<double>(end.refreshes_reached) / 60.0);
    return 128 + end.signal;
  }
  return 0;
}

}  // namespace qv::record
