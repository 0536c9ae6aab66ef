// key_log.h: the keys of this run as they went into the keyboard queue, in order, each with the
// span of emulated moments for which a key given in advance (given_keys.h) would go in at that
// same refresh: what a link that replays the run is made of. Keys dropped because the queue was
// full never went in and are not kept; an Esc that took the newest key's place puts that key
// out of the log. Kept only once asked for (the page asks). Platform-internal.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/backend.h"
#include "platform/core/given_keys.h"
#include "platform/core/internal.h"

namespace qv::key_log {

struct Entry {
  Keystroke key;
  // Went in when the picture opened, with the keys typed at start.
  bool at_opening;
  // Emulated moments (since the platform started): a key given for a moment in
  // (after_ns, up_to_ns] goes in at the refresh this one went in at.
  int64_t after_ns;
  int64_t up_to_ns;
};

// Keeps the log from now on.
void start();
const std::vector<Entry>& entries();
// The keys that replay this run up to now, as keys given in advance: those that went in at the
// opening, as far as they are characters, to be typed at start; then each key at the moment
// with the fewest decimals that puts it in at the same refresh; then the keys given in advance
// that have not gone in yet, at their own moments (and none before those already typed).
struct Script {
  std::string at_start;
  given_keys::TimedKeys timed;
};
Script replay();

// Neither kept nor asked for (platform_reset).
void reset();

}  // namespace qv::key_log
