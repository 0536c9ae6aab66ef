// speaker.h: the one tone that the program and the keyboard share. The program sets its tone
// with sound and nosound; a keystroke dropped because the type-ahead queue was full sounds a
// short warning over it, at most one a second so that a held key does not buzz, and the
// program's tone comes back when the warning ends. Timed by emulated time: the pacer ends the
// warning at the first refresh after its length. Platform-internal.
#pragma once

#include <cstdint>

#include "platform/core/emulated_time.h"
#include "platform/core/internal.h"

namespace qv::speaker {

constexpr unsigned kWarningHz = 1'200;
constexpr int64_t kWarningNs = 3 * emu::kRefresh;  // 50 ms
constexpr int64_t kWarningGapNs = 1'000'000'000;   // from one warning's start to the next

// The program's tone, at hz; 0 stops it. It sounds at once, ending a warning under way.
void program_tone(unsigned hz);
// A typed keystroke was dropped: the warning sounds, unless one began less than a second ago.
void key_dropped();
// Whether the warning sounds now (the pacer then paces every refresh until it ends).
bool warning_sounding();
// At each refresh: ends the warning once its time is up, with the program's tone back.
void at_refresh();
// Silence, and no warning heard yet (platform_reset).
void reset();

}  // namespace qv::speaker
