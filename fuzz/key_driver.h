// key_driver.h: drives the effect loop on the headless backend with an arbitrary stream of
// keystrokes, the way a user at the keyboard could: the fuzz target feeds it random inputs and
// the robustness tests replay the inputs kept in fuzz/corpus and fuzz/regressions.
//
// An input is bytes:
//   byte 0          the display: 0 EGA 640x350, 1 VGA 640x350, 2 VGA 640x480 (taken mod 3)
//   0x00 s          an extended key with scan code s (getch gives 0, then s)
//   0xFF k r        key k (or 0xFF 0x00 s r: extended key s) typed many times: r + 1 times for
//                   r below 128, else (r - 127) * 512 times (512..65536), so that the 16-bit
//                   counters behind + . - , ] V X can be driven to their wraps
//   any other byte  that character
// Esc (27) ends the loop like a user's Esc. When the keys run out, Esc is sent.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/core/backend.h"

namespace qv::fuzz {

struct Script {
  int16_t driver = 0;
  int16_t mode = 0;
  std::vector<Keystroke> keys;
};

// Keystrokes beyond this many are dropped, so that one input stays a bounded run.
constexpr std::size_t kMaxKeys = 40'000;

// Decodes an input as described above. Never fails: every byte string is some script.
Script decode(const uint8_t* data, std::size_t size);

struct RunStats {
  uint64_t keys = 0;    // keystrokes handed to the keyboard, the closing Esc included
  uint64_t frames = 0;  // frames of the effect loop
  int16_t last_choice = 0;
};

// Emulated time one frame may take, key commands included, before it counts as hung. The
// longest legitimate frame is a vibrate pass with the pause at its 16-bit maximum (65.5 s).
constexpr int64_t kFrameLimitNs = int64_t{120} * 1'000'000'000;

// Emulated time one whole run may take. Past it the remaining keys are dropped and Esc is sent:
// a long run of vibrates at their longest pause would otherwise take days of emulated time.
constexpr int64_t kRunBudgetNs = int64_t{300} * 1'000'000'000;

// Installs a fresh headless backend, opens graphics in the script's mode with the screen
// globals as start-up sets them, shows the help screen, runs the effect loop with the script's
// keys until a frame ends with Esc (the script's own, or the one sent when the keys or the
// budget run out), and closes graphics. Keys go in one per frame while the
// loop takes them; a command that waits for a key (space, Q, V, W, the help screen) gets the
// next one at the next display refresh. Throws headless::TimeLimitReached when a frame
// overruns kFrameLimitNs, and lets ProgramExit through.
RunStats run_keys(const Script& script);

}  // namespace qv::fuzz
