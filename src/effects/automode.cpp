// Automatic mode: the palette turns every frame, and at random moments the write mode, the
// colour chance and the draw mode are chosen anew, the centre square is copied about and a
// diamond is drawn. It runs before the walk, so its random numbers come first in a frame and a
// black replay (G, H) draws the walk's numbers in the same order.

#include "effects/automode.h"

#include "common/flashing.h"
#include "common/screen.h"
#include "effects/bursts.h"

namespace qv {
namespace {

// Frames that must pass after a write-mode change, and after a block copy, before the next.
constexpr uint16_t kRechoiceGap = 50;
constexpr uint16_t kBlockGap = 400;

// The frame counters are unsigned 16-bit words: a counter plus its gap wraps at 65536, so just
// below the wrap the sum is small and the next change may come at once.
bool past(uint16_t count, uint16_t since, uint16_t gap) {
  return count > static_cast<uint16_t>(since + gap);
}

// Entry i takes hardware colour (by + i) mod MaxColors, all in unsigned 16-bit words, so the
// colours run 0..MaxColors-1 and entries MaxColors apart show the same colour.
void rotate_palette(uint16_t by, const EffectState& s) {
  const auto colors = static_cast<uint16_t>(MaxColors);
  for (int i = s.flashstart; i <= s.flashstop; ++i) {
    const auto sum = static_cast<uint16_t>(by + static_cast<uint16_t>(i));
    setpalette(i, sum % colors);
  }
}

// With flashing reduced the palette turns one step at a time, by its own count: the same colours
// in the same order, three steps a second at most, so that the paced changes of a second keep
// room for a diamond.
constexpr int64_t kReducedTurnGapMs = (kFlashSecondMs + 2) / 3;

void turn_palette(EffectState& s) {
  if (!reduce_flashing) {
    rotate_palette(s.count, s);
    return;
  }
  const int64_t now = elapsed_ms();
  if (now - s.turned_at < kReducedTurnGapMs || now < s.turned_at || !flash_may_come()) return;
  rotate_palette(s.turn, s);
  s.turn = static_cast<uint16_t>(s.turn + 1);
  s.turned_at = now;
  flash_came();
}

void rechoose(EffectState& s) {
  s.wmcount = s.count;
  s.writemode = static_cast<int16_t>((s.writemode + 1) % 2);
  setwritemode(s.writemode);
  s.dcolor = static_cast<int16_t>(rand() % 15 + 5);
  // Mostly lines; circles or arcs now and then. The filled figures are left to the keys.
  if (rand() % 25 != 0) {
    s.dmode = 1;
  } else {
    s.dmode = static_cast<int16_t>(rand() % 3 + 1);
  }
}

}  // namespace

void automatic_step(EffectState& s) {
  turn_palette(s);
  if (s.dmode == 0) return;

  if (past(s.count, s.wmcount, kRechoiceGap) && rand() % 50 == 0) rechoose(s);
  if (past(s.count, s.blkcount, kBlockGap) && rand() % 150 == 0) {
    s.blkcount = s.count;
    PutBlocks();
  }
  // A diamond's bands may pass a place twice; with flashing reduced a chance that finds no room
  // among the paced changes is let go.
  if (rand() % 50 == 0 && flash_may_come(kTwoFlashChanges)) {
    Diamond();
    flash_came(kTwoFlashChanges);
  }
}

}  // namespace qv
