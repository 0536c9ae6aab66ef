// The burst effects: one-shot figures drawn about the centre (cx, cy) that return when done.
// All coordinates are 16-bit: sums and differences wrap.
//
// The scatter, the block copies and the diamond divide by the centre's distance from the
// screen's left and top edges (less one, or less a block). The C command can put the centre
// anywhere, so a divisor can be 0; an effect whose divisor would be 0 has no room to place
// anything and is skipped whole, leaving the screen, its globals and the generator as they
// were. An erase is the exception for the generator: it always ends on a clock seed, having
// replayed the scatter's own seed, so a skipped erase takes that clock seed too.

#include "effects/bursts.h"

#include <memory>

#include "common/screen.h"
#include "common/wrap.h"
#include "platform/console.h"
#include "platform/graphics.h"

namespace qv {

int16_t pixelnum = 0;
int16_t pixelseed = 0;
int16_t zmode = 0;

namespace {

// The generator goes on from the clock once a scatter has replayed its own seed; the clock's
// seconds count is kept to its low 16 bits.
void reseed_from_clock() {
  srand(static_cast<uint16_t>(time(nullptr)));
}

// The offsets of a scatter run from 1 to cx - 1 and from 1 to cy - 1: no room when either
// divisor is 0.
bool scatter_has_room() {
  return cx != 1 && cy != 1;
}

// One point of a scatter: its two offsets from the centre and its colour, drawn in that order.
struct ScatterPoint {
  int16_t x, y, color;
};

ScatterPoint next_scatter_point() {
  const int16_t x = wrap(rand() % wrap(cx - 1) + 1);
  const int16_t y = wrap(rand() % wrap(cy - 1) + 1);
  const int16_t color = wrap(rand() % 16);
  return {x, y, color};
}

// The point's four mirror images about the centre, in the order (+,+), (+,-), (-,+), (-,-).
void put_mirrored(const ScatterPoint& p, int color) {
  putpixel(wrap(cx + p.x), wrap(cy + p.y), color);
  putpixel(wrap(cx + p.x), wrap(cy - p.y), color);
  putpixel(wrap(cx - p.x), wrap(cy + p.y), color);
  putpixel(wrap(cx - p.x), wrap(cy - p.y), color);
}

// The outline of a diamond about the centre with these half-diagonals, top to right to bottom
// to left and back to the top.
void diamond_outline(int16_t across, int16_t down) {
  const int16_t top = wrap(cy - down);
  const int16_t bottom = wrap(cy + down);
  const int16_t right = wrap(cx + across);
  const int16_t left = wrap(cx - across);
  line(cx, top, right, cy);
  line(right, cy, cx, bottom);
  line(cx, bottom, left, cy);
  line(left, cy, cx, top);
}

void release(void* p) {
  free(p);
}

}  // namespace

void PutPixels() {
  if (!scatter_has_room()) return;
  pixelnum = wrap(rand() % 6000 + 2000);
  pixelseed = wrap(rand() % 5000);
  srand(static_cast<unsigned>(pixelseed));
  for (int i = 0; i < pixelnum; ++i) {
    const ScatterPoint p = next_scatter_point();
    put_mirrored(p, p.color);
  }
  reseed_from_clock();
}

void GetPixels() {
  if (scatter_has_room()) {
    srand(static_cast<unsigned>(pixelseed));
    // The same draws as the scatter, its colour drawn too but not used.
    for (int i = 0; i < pixelnum; ++i) put_mirrored(next_scatter_point(), 0);
  }
  reseed_from_clock();
}

void PutBlocks() {
  // Whether there is room depends on the half side drawn first; a copy that gives up puts the
  // generator back to before that draw.
  const unsigned kept = rand_state();
  int16_t x = wrap(rand() % 25 + 5);
  const int16_t bx1 = wrap(cx - x);
  const int16_t by1 = wrap(cy - x);
  const int16_t bx2 = wrap(cx + x);
  const int16_t by2 = wrap(cy + x);
  const int16_t blkw = wrap(2 * x);
  const int16_t blkh = blkw;
  // No room for the copies when the centre is exactly one block from the screen's left or top
  // edge; and a centre so far out that the square's corners wrap past the 16-bit range has no
  // square to take.
  const int16_t roomx = wrap(cx - blkw);
  const int16_t roomy = wrap(cy - blkh);
  if (roomx == 0 || roomy == 0 || bx2 < bx1 || by2 < by1) {
    srand(kept);
    return;
  }

  std::unique_ptr<void, void (*)(void*)> block(malloc(imagesize(bx1, by1, bx2, by2)), release);
  if (!block) {
    out_of_memory();
  }
  getimage(bx1, by1, bx2, by2, block.get());

  const int16_t blknum = wrap(rand() % 3 + 1);
  for (int16_t i = 1; i <= blknum; ++i) {
    x = wrap(rand() % roomx + blkw);
    const int16_t y = wrap(rand() % roomy + blkh);
    putimage(wrap(cx + x - blkw), wrap(cy + y - blkh), block.get(), zmode);
    putimage(wrap(cx + x - blkw), wrap(cy - y), block.get(), zmode);
    putimage(wrap(cx - x), wrap(cy + y - blkh), block.get(), zmode);
    putimage(wrap(cx - x), wrap(cy - y), block.get(), zmode);
  }
}

void Diamond() {
  if (cx == 0 || cy == 0) return;
  const int16_t x1 = wrap(rand() % cx);
  const int16_t y1 = wrap(rand() % cy);
  const int16_t cstep = wrap(rand() % 15 + 4);
  const int16_t width = wrap((rand() % 15 + 4) * cstep);
  for (int16_t step = 0; step < width; ++step) {
    setcolor((step / cstep) % 15 + 1);
    diamond_outline(wrap(x1 - step), wrap(y1 - step));
  }
}

void DiamondWipe() {
  // The bound is taken once, as a 16-bit sum, and the count kept wider than it, so that a
  // bound of 32767 ends the sweep instead of wrapping the count.
  const int16_t last = wrap(cx + cy);
  for (int x = 0; x <= last; ++x) {
    setcolor((x / 8) % 15 + 1);
    diamond_outline(wrap(x), wrap(x));
  }
}

}  // namespace qv
