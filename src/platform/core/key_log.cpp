// The log of the keys that went into the keyboard queue (key_log.h).

#include "platform/core/key_log.h"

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

void reset() {
  keyboard().watch(nullptr);
  g_entries.clear();
}

}  // namespace qv::key_log
