// A whole run of the program (start-up, help, the walk) on a backend of the test's choosing, as
// the command line starts it: the display question answered, the clock seeded, keys given at
// start and at moments, a quit request from outside at an emulated moment, and the speed
// against real time. What it leaves: the last picture presented and the emulated moment it
// ended.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/given_keys.h"
#include "platform/headless/headless.h"

namespace qv::test {

struct RunSettings {
  int16_t answer = 3;  // the display question's answer
  long seed = 7;       // the clock's start
  std::string keys;
  given_keys::TimedKeys at;
  int64_t quit_at_ns = -1;  // none
  bool log_keys = false;    // the key log kept from the start (key_log.h)
  double speed = 1;         // emulated seconds in a real second (pacer::set_speed)
};

struct RunEnd {
  std::vector<uint8_t> frame;  // colour numbers of the last present
  std::vector<uint32_t> rgb;   // its palette
  int64_t ended_ns = 0;
  int presents = 0;
};

// Installs `backend` on a fresh platform and runs the program on it to its end.
RunEnd run_whole(std::unique_ptr<headless::Headless> backend, const RunSettings& settings);

// Timed keys from "SECONDS:KEYS" or "SECONDS#CODE" as the command line gives them.
given_keys::TimedKeys timed(const std::vector<std::string>& values);

}  // namespace qv::test
