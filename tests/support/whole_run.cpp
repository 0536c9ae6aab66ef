/*
 * Runs the whole program once on a given backend and gathers what it leaves. The settings go in
 * between platform_reset and the start of the program, and the results are read from the backend
 * once the program has returned.
 */
#include "support/whole_run.h"

#include <gtest/gtest.h>

#include "platform/core/key_log.h"
#include "platform/core/pacer.h"
#include "shell/shell.h"
#include "support/fixture.h"

namespace qv::test {

RunEnd run_whole(std::unique_ptr<headless::Headless> backend, const RunSettings& settings) {
  platform_reset();
  // Taken before the move below empties `backend`; the installed object is reached through it from
  // then on.
  headless::Headless& h = *backend;
  install_backend(std::move(backend));
  pacer::set_speed(settings.speed);
  h.clock_base = settings.seed;
  h.quit_at_ns = settings.quit_at_ns;
  given_keys::give(settings.keys, settings.at);
  if (settings.log_keys) key_log::start();
  display_answer = settings.answer;
  const TextRun run = with_text_screen("", [] { qv::main(); });
  display_answer = 0;
  EXPECT_EQ(run.exit_status, 0) << run.output;
  return RunEnd{h.last_frame, std::vector<uint32_t>(h.last_rgb, h.last_rgb + 16),
                headless::now_ns(), h.frames_presented};
}

given_keys::TimedKeys timed(const std::vector<std::string>& values) {
  given_keys::TimedKeys out;
  for (const std::string& v : values) {
    std::string want;
    EXPECT_TRUE(given_keys::parse_timed(v, &out, &want)) << v << ": " << want;
  }
  return out;
}

}  // namespace qv::test
