// link.h: a run as the page's address gives it, `index.html?mode=3&seed=7&keys=1&at=5:q`: the
// display question's answer, the clock's seed, the keys typed at start and those typed at
// moments, as the command line's --mode, --seed, --keys and --at take them. Read from the
// address at start, each bad value named in a line for the text screen and left out; and
// written for "Copy link", from what this run did up to now. Pure functions, so that the unit
// tests check them without a browser. Platform-internal.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/given_keys.h"

namespace qv::web {

struct LinkRun {
  int mode = 0;  // 1, 2 or 3 as the display question numbers them; 0 asks it
  bool seeded = false;
  uint32_t seed = 0;
  std::string keys;
  given_keys::TimedKeys at;
  // One line for each value left out, saying what it should have been.
  std::vector<std::string> complaints;
};

// The run that the address's query (what follows its '?', or the '?' and all) gives. Names
// other than mode, seed, keys and at are not the run's and are passed over.
LinkRun read_link(std::string_view query);

// The query that gives the run back, without the '?': mode (when not 0), seed (when seeded),
// keys (when any) and each at, in order, with the characters that an address cannot hold as
// they are written %XX.
std::string write_link(const LinkRun& run);

// Whether the address gives keys to type: then the page shows its warning first, since another
// person's keys may start the flashing effects.
bool types_keys(const LinkRun& run);

}  // namespace qv::web
