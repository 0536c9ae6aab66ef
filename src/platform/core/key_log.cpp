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
  std::size_t i = 0;
  for (; i < g_entries.size() && g_entries[i].at_opening; ++i) {
    const uint8_t ch = static_cast<uint8_t>(g_entries[i].key & 0xFF);
    if (ch == 0 || !script.timed.empty()) {
      if (script.timed.empty()) script.timed.push_back(given_keys::Timed{0, {}});
      script.timed.back().keys.push_back(g_entries[i].key);
    } else {
      script.at_start += static_cast<char>(ch);
    }
  }
  int64_t last = 0;
  for (; i < g_entries.size(); ++i) {
    const Entry& e = g_entries[i];
    // A key of a refresh is never given for the opening itself, which would type it sooner.
    const int64_t after = std::max<int64_t>(e.after_ns - opened, 0);
    const int64_t up_to = e.up_to_ns - opened;
    const int64_t at = up_to > after ? given_keys::shortest_moment(after, up_to) : 0;
    if (script.timed.empty() || script.timed.back().after_ns != at) {
      script.timed.push_back(given_keys::Timed{at, {}});
    }
    script.timed.back().keys.push_back(e.key);
    last = std::max(last, at);
  }
  for (given_keys::Timed& t : given_keys::still_to_type()) {
    t.after_ns = std::max(t.after_ns, last);
    script.timed.push_back(std::move(t));
  }
  return script;
}

void reset() {
  keyboard().watch(nullptr);
  g_entries.clear();
}

}  // namespace qv::key_log
