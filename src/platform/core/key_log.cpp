// The log of the keys that went into the keyboard queue (key_log.h).

#include "platform/core/key_log.h"

#include <algorithm>

#include "platform/core/emulated_time.h"
#include "platform/core/pacer.h"

namespace qv::key_log {
namespace {

std::vector<Entry> g_entries;

void entered(Keystroke k, bool replaces_newest) {
  // The newest key in the queue is the last that went in, since the queue is first in, first out.
  if (replaces_newest && !g_entries.empty()) g_entries.pop_back();
  const pacer::Entering now = pacer::entering();
  g_entries.push_back(Entry{k, now.at_opening, now.after_ns, emu::now_ns});
}

}  // namespace

void start() {
  keyboard().watch(entered);
}

const std::vector<Entry>& entries() {
  return g_entries;
}

Script replay() {
  Script script;
  const int64_t opened = given_keys::opened_ns();
  bool starting = true;  // among the characters that went in at the opening
  int64_t last = 0;
  for (const Entry& e : g_entries) {
    const auto ch = static_cast<char>(e.key & 0xFF);
    if (e.at_opening && starting && ch != 0) {
      script.at_start += ch;
      continue;
    }
    starting = false;
    // A key of a refresh is never given for the opening itself, which would type it sooner.
    const int64_t after = std::max<int64_t>(e.after_ns - opened, 0);
    const int64_t up_to = e.up_to_ns - opened;
    const int64_t at =
        e.at_opening || up_to <= after ? 0 : given_keys::shortest_moment(after, up_to);
    script.timed.push_back(given_keys::TimedKey{at, e.key});
    last = std::max(last, at);
  }
  for (given_keys::TimedKey t : given_keys::still_to_type()) {
    t.after_ns = std::max(t.after_ns, last);
    script.timed.push_back(t);
  }
  return script;
}

void reset() {
  keyboard().watch(nullptr);
  g_entries.clear();
}

}  // namespace qv::key_log
