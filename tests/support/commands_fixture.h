// The fixture of the key commands' tests: graphics open in VGA 640 x 350, the effect loop's
// state as it starts, and readers of the tones and the palette.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

#include "effects/effects.h"
#include "support/fixture.h"

namespace qv::test {

inline constexpr int64_t kMs = 1'000'000;

class CommandsTest : public HeadlessTest {
 protected:
  void SetUp() override {
    HeadlessTest::SetUp();
    open_graphics(VGA, VGAMED);
    start_loop(s);
    zmode = 0;
  }

  // Warning tones sounded so far (each Beep starts one 880 Hz tone).
  int beeps() const {
    return static_cast<int>(
        std::count_if(hl->tones.begin(), hl->tones.end(),
                      [](const headless::ToneEvent& t) { return t.hz == 880; }));
  }

  std::array<uint8_t, 16> palette() const {
    std::array<uint8_t, 16> p{};
    for (int i = 0; i < 16; ++i) p[i] = headless::palette_entry(i);
    return p;
  }

  EffectState s;
};

// Every scalar of the effect state, for "nothing changed" comparisons.
inline std::vector<int> scalars(const EffectState& s) {
  return {s.dx,         s.dy,        s.c,     s.writemode, s.dmode,     s.dcolor,   s.automode,
          s.flashstart, s.flashstop, s.fmode, s.flowstep,  s.flashtime, s.randmode, s.seed,
          s.blackmode,  s.pagect,    s.tpage, s.flipmode,  s.count,     s.wmcount,  s.blkcount,
          s.qx,         s.qy,        s.x,     s.y,         s.ddd,       s.start,    s.stop};
}

}  // namespace qv::test
