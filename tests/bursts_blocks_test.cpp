// The block copies of the burst effects: the centre square copied to its mirrored places in
// each write operation, clipped or dropped at the screen's edges, and the memory failure.

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "common/wrap.h"
#include "effects/bursts.h"
#include "effects/effects.h"
#include "shell/shell.h"
#include "support/bursts_fixture.h"

namespace qv::test {
namespace {

// ---- The block copies -------------------------------------------------------------------------

uint8_t combine(uint8_t dst, uint8_t src, int op) {
  switch (op) {
    case XOR_PUT:
      return dst ^ src;
    case OR_PUT:
      return dst | src;
    case AND_PUT:
      return dst & src;
    case NOT_PUT:
      // The inversion is done on a promoted int and sets the high bits too, so the mask brings it
      // back to the sixteen colours: 5 becomes 10.
      return static_cast<uint8_t>(~src & 15);
    default:
      return src;
  }
}

// One placed square, `side` pixels each way from its top left corner. The corner may lie off the
// screen, since it is kept for copies that are not drawn as well.
struct Copy {
  int left, top, side;
  bool drawn;
};

// The copies of the centre square as the effect places them from generator state `seed`,
// applied to `page` with the screen-only clipping of images: not drawn when starting left of
// or above the screen or reaching past its right edge, cut at the bottom.
std::vector<Copy> model_blocks(std::vector<uint8_t>& page, int16_t ccx, int16_t ccy, unsigned seed,
                               int op) {
  const int w = screen_w();
  const int h = screen_h();
  Generator g{seed};
  // The draws must come in the effect's own order: the half side, the number of groups, then x and
  // y for each group. A half side of 5 to 29 gives an odd side of 11 to 59, with the centre pixel
  // in the middle.
  const int16_t half = wrap(g.next() % 25 + 5);
  const int16_t blk = wrap(2 * half);
  const int side = blk + 1;
  // The square is taken once, before any copy lands, so a later copy never picks up pixels an
  // earlier one changed. Places off the screen stay 0.
  std::vector<uint8_t> square(static_cast<std::size_t>(side) * side, 0);
  for (int j = 0; j < side; ++j)
    for (int i = 0; i < side; ++i) {
      const int sx = ccx - half + i;
      const int sy = ccy - half + j;
      if (on_screen(sx, sy))
        square[static_cast<std::size_t>(j) * side + i] =
            page[static_cast<std::size_t>(sy) * w + sx];
    }
  std::vector<Copy> copies;
  const int n = g.next() % 3 + 1;
  for (int k = 0; k < n; ++k) {
    // The offset is at least blk, which keeps each copy on its own side of the centre. The
    // remainder needs ccx and ccy to differ from blk, or it divides by zero. With ccx 319 and blk
    // 24, x runs from 24 to 318.
    const int16_t x = wrap(g.next() % wrap(ccx - blk) + blk);
    const int16_t y = wrap(g.next() % wrap(ccy - blk) + blk);
    // Taking blk off on the right and lower sides makes the outer edges mirror each other: with
    // ccx 319, x 100 and blk 24 the copies span columns 395 to 419 and 219 to 243.
    const std::pair<int16_t, int16_t> corners[4] = {{wrap(ccx + x - blk), wrap(ccy + y - blk)},
                                                    {wrap(ccx + x - blk), wrap(ccy - y)},
                                                    {wrap(ccx - x), wrap(ccy + y - blk)},
                                                    {wrap(ccx - x), wrap(ccy - y)}};
    for (auto [l, t] : corners) {
      const bool drawn = l >= 0 && t >= 0 && l + side - 1 < w && t < h;
      // Copies that are not drawn are recorded too, so that a test can look for a seed that
      // produces one.
      copies.push_back({l, t, side, drawn});
      if (!drawn) continue;
      for (int j = 0; j < side && t + j < h; ++j)
        for (int i = 0; i < side; ++i) {
          uint8_t& d = page[static_cast<std::size_t>(t + j) * w + l + i];
          // Copies are applied one after another, so where they overlap the later one combines
          // with the earlier one's result.
          d = combine(d, square[static_cast<std::size_t>(j) * side + i], op);
        }
    }
  }
  return copies;
}

TEST_F(BurstsTest, BlockCopiesLandAtMirroredPlacesInEachWriteOperation) {
  struct Case {
    const char* name;
    int16_t op;
  };
  const Case cases[] = {{"copy", 0}, {"xor", 1}, {"or", 2}, {"and", 3}, {"inverted copy", 4}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    hl = &headless::install();
    open_graphics(EGA, EGAHI);
    paint_pattern();
    for (unsigned seed : {3u, 31u, 314u}) {
      // The page is not repainted between seeds, so the model starts from what the previous seed
      // left there.
      std::vector<uint8_t> expected = active_page_copy();
      const std::vector<Copy> copies = model_blocks(expected, cx, cy, seed, k.op);
      for (const Copy& c : copies)
        EXPECT_TRUE(c.drawn) << "with the centre in the middle every copy is on screen";
      zmode = k.op;
      // PutBlocks must start from the same generator state as the model, so nothing may draw from
      // the generator in between.
      srand(seed);
      PutBlocks();
      EXPECT_TRUE(active_page_copy() == expected) << "seed " << seed;
    }
  }
}

TEST_F(BurstsTest, BlockCopiesAtTheScreenEdgesAreDroppedOrCut) {
  enum Kind { kPastRight, kAbove, kLeft, kCutAtBottom };
  struct Case {
    const char* name;
    int16_t cx, cy;
    Kind kind;
  };
  const Case cases[] = {
      {"crossing the right edge: not drawn", 630, 175, kPastRight},
      {"starting above the screen: not drawn", 320, 6, kAbove},
      {"starting left of the screen: not drawn", 6, 175, kLeft},
      {"reaching below the screen: cut", 320, 320, kCutAtBottom},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    hl = &headless::install();
    open_graphics(EGA, EGAHI);
    // Set after open_graphics, which puts the centre in the middle of the screen.
    cx = k.cx;
    cy = k.cy;
    paint_pattern();
    // A generator state whose copies include one of the kind this case is about.
    unsigned seed = 0;
    std::vector<uint8_t> expected;
    // Zero means no seed found yet, which is why the search starts at 1. It stops at the first
    // match, leaving `expected` as the model's page for that very seed.
    for (unsigned s = 1; s < 2000 && seed == 0; ++s) {
      // The model draws into the page it is given, so each candidate needs a fresh copy.
      expected = active_page_copy();
      for (const Copy& c : model_blocks(expected, cx, cy, s, COPY_PUT)) {
        // The extra conditions on left and top leave the right edge as the sole reason the copy
        // was dropped.
        const bool match = k.kind == kPastRight
                               ? !c.drawn && c.left >= 0 && c.top >= 0 && c.top < screen_h()
                           : k.kind == kAbove ? !c.drawn && c.top < 0
                           : k.kind == kLeft  ? !c.drawn && c.left < 0
                                              : c.drawn && c.top + c.side > screen_h();
        if (match) seed = s;
      }
    }
    ASSERT_NE(seed, 0u);
    const std::vector<uint8_t> before = active_page_copy();
    srand(seed);
    PutBlocks();
    const std::vector<uint8_t>& after = headless::page(0);
    EXPECT_TRUE(after == expected) << "seed " << seed;
    // What the case is about, seen on the screen alone.
    auto changed = [&](int x, int y) {
      const std::size_t i = static_cast<std::size_t>(y) * screen_w() + x;
      return after[i] != before[i];
    };
    int outside = 0;
    int anywhere = 0;
    for (int y = 0; y < screen_h(); ++y)
      for (int x = 0; x < screen_w(); ++x) {
        if (!changed(x, y)) continue;
        ++anywhere;
        // Near the edge a whole side goes missing: from cx 630 an offset of at least 10 puts every
        // right-hand copy's last column at 640 or beyond. The comparisons are strict because
        // copies on the other side may reach the centre line itself.
        outside += k.kind == kPastRight ? x > cx
                   : k.kind == kAbove   ? y < cy
                   : k.kind == kLeft    ? x < cx
                                        : 0;
      }
    // Without this, an effect that drew nothing would pass the check on `outside`.
    EXPECT_GT(anywhere, 0);
    EXPECT_EQ(outside, 0) << "a copy past the edge was drawn";
    if (k.kind == kCutAtBottom) {
      int bottom_row = 0;
      for (int x = 0; x < screen_w(); ++x) bottom_row += changed(x, screen_h() - 1);
      EXPECT_GT(bottom_row, 0) << "a copy reaching below the screen is drawn down to its last row";
    }
  }
}

TEST_F(BurstsTest, NoMemoryForTheBlockEndsTheProgramBeforeDrawing) {
  open_graphics(EGA, EGAHI);
  paint_pattern();
  // Drawing advances the emulated clock, so an unchanged reading shows that the failure came
  // first.
  const int64_t before = headless::now_ns();
  fail_allocation(1);
  const TextRun run = with_text_screen("", [] { PutBlocks(); });
  EXPECT_EQ(run.output, "So sorry, not enough memory.\nExiting...\n\n");
  EXPECT_EQ(run.exit_status, 1);
  EXPECT_FALSE(hl->is_open) << "graphics is closed before the message";
  EXPECT_EQ(headless::now_ns(), before) << "nothing is read or drawn before the failure";
}

// ---- Centres that leave no room, and centres far away -------------------------------------------

}  // namespace
}  // namespace qv::test
