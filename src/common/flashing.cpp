// Flashing reduced: the paced changes of the last second, and the waits for the next.

#include "common/flashing.h"

#include <algorithm>

#include "platform/console.h"

namespace qv {

bool reduce_flashing = false;

namespace {

struct Change {
  int64_t at;  // elapsed_ms
  int weight;
};

// The changes of the last second, oldest first: each weighs at least one, so no more than the
// budget of them are ever kept.
Change g_changes[kFlashBudget];
int g_count = 0;

// Drops the changes that left the last second. A change noted later than now was made before the
// clock started again from 0 (a new run on the same platform): all are forgotten then.
void drop_old(int64_t now) {
  if (g_count > 0 && g_changes[g_count - 1].at > now) g_count = 0;
  int old = 0;
  while (old < g_count && g_changes[old].at <= now - kFlashSecondMs) ++old;
  std::copy(g_changes + old, g_changes + g_count, g_changes);
  g_count -= old;
}

// How long from now until a change of this weight may come: 0 when it may come now.
int64_t wait_left(int weight) {
  if (!reduce_flashing) return 0;
  const int64_t now = elapsed_ms();
  drop_old(now);
  int64_t from = now;
  if (g_count > 0) from = std::max(from, g_changes[g_count - 1].at + kFlashGapMs);
  // The oldest changes leave the second one by one until this one's weight fits.
  int used = 0;
  for (int i = 0; i < g_count; ++i) used += g_changes[i].weight;
  for (int i = 0; i < g_count && used + weight > kFlashBudget; ++i) {
    used -= g_changes[i].weight;
    from = std::max(from, g_changes[i].at + kFlashSecondMs);
  }
  return from - now;
}

}  // namespace

bool flash_may_come(int weight) {
  return wait_left(weight) == 0;
}

void flash_came(int weight) {
  if (!reduce_flashing) return;
  const int64_t now = elapsed_ms();
  drop_old(now);
  // A change made without asking (flashing reduced while one was under way) may find no room:
  // the oldest gives way, so that the newest are always counted.
  if (g_count == kFlashBudget) {
    std::copy(g_changes + 1, g_changes + g_count, g_changes);
    --g_count;
  }
  g_changes[g_count++] = {now, weight};
}

void wait_for_flash_gap(int weight) {
  // The clock counts whole milliseconds: a wait that ends within one leaves one more to wait.
  for (int64_t left = wait_left(weight); left > 0; left = wait_left(weight)) {
    delay(static_cast<uint16_t>(std::min<int64_t>(left, kFlashSecondMs)));
  }
}

bool wait_for_flash_gap_or_key(int weight) {
  while (wait_left(weight) > 0) {
    if (kbhit()) return false;
    delay(1);
  }
  return true;
}

void forget_flashes() {
  g_count = 0;
}

}  // namespace qv
