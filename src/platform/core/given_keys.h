// given_keys.h: keys given in advance, so that a run is a script: the keys typed at start and
// those typed at emulated moments after the picture opened. The platform types them for every
// backend alike: those of the start (and any due at once) when the picture opens, before the
// program first looks, and each later one at the first refresh at or after its moment. As a
// typist would, a key that finds the keyboard queue full waits for room, and the keys after it
// wait behind it. The pacer asks when the next of them falls due, so that a program that only
// waits for a key is woken at that very refresh whatever the machine's timing, and the same
// keys give the same pictures in the window, the page and a run without a display. Also the
// reading and writing of their moments as decimal seconds, which the command line and the
// page's link share. Platform-internal.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/backend.h"
#include "platform/core/internal.h"

namespace qv::given_keys {

// The latest moment a key can be given for: a week, beyond any run that is watched or recorded.
constexpr int64_t kLatestNs = int64_t{7} * 24 * 3600 * 1'000'000'000;

// A key typed at a moment, `after_ns` emulated nanoseconds after the picture opened.
struct TimedKey {
  int64_t after_ns;
  Keystroke key;
  bool operator==(const TimedKey&) const = default;
};
using TimedKeys = std::vector<TimedKey>;

// Whether some key gives this character as a keystroke: printable ASCII, Ctrl+A..Z (1..26,
// among them Backspace 8, Tab 9 and Enter 13) and Esc (27).
bool typable(unsigned char ch);

// Reads SECONDS:KEYS, the keys being characters that keys give, or SECONDS#CODE, one extended
// key (an arrow, a function key) by its scan code, 1 to 255, and adds its keys to `out`. On
// failure adds nothing and says in `want` what is wanted instead.
bool parse_timed(std::string_view text, TimedKeys* out, std::string* want);

// Reads decimal seconds from 0 to kLatestNs: digits with at most one point, no sign, no
// exponent. Digits beyond the nanosecond round the moment up to the next nanosecond.
bool parse_seconds(std::string_view text, int64_t* ns);
// The moment in (after_ns, up_to_ns] that takes the fewest decimals as seconds (the earliest of
// those with as few); after_ns < up_to_ns, and up_to_ns >= 0.
int64_t shortest_moment(int64_t after_ns, int64_t up_to_ns);
// A moment as decimal seconds, as parse_seconds reads it back: no trailing zeros, no point for
// whole seconds.
std::string seconds_text(int64_t ns);

// The run's keys, in place of any given before: `at_start` typed first, then the timed ones in
// the order of their moments (those of the same moment in the order given).
void give(std::string_view at_start, TimedKeys timed);

// The picture has opened: moments count from now, and the keys due at once go into the queue.
// Only the first opening counts.
void picture_opened();
// The keys due by now into the queue, as far as it has room (the pacer, at each refresh).
void feed();
// The emulated moment at which the next keys not yet due fall due; INT64_MAX when none will.
int64_t next_due_ns();
// The emulated moment the picture opened; 0 before it has.
int64_t opened_ns();
// The keys not yet in the queue, in order, each with the moment it was given for (after the
// opening; those of the start at 0).
TimedKeys still_to_type();

// Nothing given (platform_reset).
void reset();

}  // namespace qv::given_keys
