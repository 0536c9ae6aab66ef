// Change tracking: the tiles each page has marked since it was last presented, and the frame a
// present shows, with the rectangles where it differs from the last present.

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/raster/raster.h"

namespace qv::raster {

namespace {

std::vector<Rect> g_rects;         // the rectangles of the last visual_frame
std::vector<FrameRect> g_changed;  // and the same as the frame carries them

}  // namespace

// Out of line: the figures that come here cost far more than the call, and the page's program
// stays smaller.
void State::touched_page(int page, const Rect& r) {
  const Rect on = r.intersect(screen());
  if (on.empty()) return;
  changed[page].add(on);
  if (page == visual) picture_changed = true;
}

void Region::add_rows(unsigned t0, unsigned t1, uint64_t bits) {
  for (unsigned ty = t0; ty <= t1; ++ty) rows_[0][ty] |= bits;
}

void Region::clear() {
  std::memset(rows_, 0, sizeof rows_);
}

bool Region::empty() const {
  for (const auto& rows : rows_) {
    for (uint64_t r : rows) {
      if (r != 0) return false;
    }
  }
  return true;
}

namespace {

// The first set (or, with `set` false, clear) bit at or after `from` in a row of bits held in
// `words` 64-bit words; `limit` when there is none before it.
int next_bit(const uint64_t* row, int words, int from, int limit, bool set) {
  for (int w = from >> 6; w < words && (w << 6) < limit; ++w) {
    uint64_t v = set ? row[w] : ~row[w];
    if (w == from >> 6) v &= ~uint64_t{0} << (from & 63);
    if (v != 0) return std::min((w << 6) + std::countr_zero(v), limit);
  }
  return limit;
}

// Rows of tile bits as rectangles cut to a width x height screen: each row of tiles gives its
// runs, and a run just like one in the row above extends that one downwards.
void tiles_to_rects(const uint64_t* rows, int words, int tile_w, int tile_h, int width, int height,
                    std::vector<Rect>* out) {
  out->clear();
  const int columns = (width + tile_w - 1) / tile_w;
  // The rectangles ending at the row of tiles above, which a run of this row may extend.
  std::size_t open_from = 0;
  for (int ty = 0; ty * tile_h < height; ++ty) {
    const uint64_t* row = rows + static_cast<std::ptrdiff_t>(ty) * words;
    const std::size_t open_to = out->size();
    const int top = ty * tile_h;
    const int bottom = std::min(top + tile_h, height) - 1;
    for (int x = next_bit(row, words, 0, columns, true); x < columns;) {
      const int end = next_bit(row, words, x, columns, false);
      const int left = x * tile_w;
      const int right = std::min(end * tile_w, width) - 1;
      bool extended = false;
      for (std::size_t i = open_from; i < open_to && !extended; ++i) {
        Rect& o = (*out)[i];
        if (o.left == left && o.right == right && o.bottom == top - 1) {
          o.bottom = bottom;
          extended = true;
        }
      }
      if (!extended) out->push_back(Rect{left, top, right, bottom});
      x = next_bit(row, words, end, columns, true);
    }
    // Rectangles not extended by this row are finished; only those reaching it stay open.
    while (open_from < out->size() && (*out)[open_from].bottom < top) ++open_from;
  }
}

// The page as the backend was last given it. Within the tiles marked since, only the blocks of
// 8 x 8 pixels that differ from it are handed on: a figure marks its box, but draws far fewer
// pixels, and a walk's figures at one place mark many tiles they barely touch.
constexpr int kBlock = 8;
// Rectangles a present hands on, as a rule. A refresh of the walk draws some hundred figures at
// four mirrored places and comes to about 45 rectangles; past this many, each row of blocks is
// taken whole from its first changed block to its last, which for mirrored figures spans the
// screen (with 64 here, a walk sent 2.5 times the pixels it changed).
constexpr std::size_t kMostRects = 256;
std::vector<uint8_t> g_shown;
std::vector<uint64_t> g_blocks;  // a bit per block that differs, rows of `g_block_words` words
int g_block_words = 0;

// The blocks of one row of blocks within r that differ from g_shown, found a chunk of V (four
// blocks side by side, or two) at a time: the differences of all the chunk's rows gathered with
// no branch a row, and the chunk's rows taken into g_shown where any block of it differs (the
// others are the same in both already). Returns where the chunks end: the rest of the row,
// narrower than a chunk, goes by smaller ones.
template <class V>
[[gnu::always_inline]] inline int compare_chunks(const uint8_t* page, int x, int right, int y0,
                                                 int y1, uint64_t* bits) {
  constexpr int kSize = sizeof(V);
  constexpr int kLanes = kSize / kBlock;
  const int w = g_state.width;
  uint8_t* shown = g_shown.data();
  for (; x + kSize <= right + 1; x += kSize) {
    V d{};
    for (int y = y0; y < y1; ++y) {
      const std::size_t at = static_cast<std::size_t>(y) * w + x;
      V a;
      V b;
      std::memcpy(&a, page + at, kSize);
      std::memcpy(&b, shown + at, kSize);
      d |= a ^ b;
    }
    uint64_t lanes[kLanes];
    std::memcpy(lanes, &d, kSize);
    uint64_t any = 0;
    for (uint64_t l : lanes) any |= l;
    if (any == 0) continue;
    for (int k = 0; k < kLanes; ++k) {
      const int bx = x / kBlock + k;
      if (lanes[k] != 0) bits[bx >> 6] |= uint64_t{1} << (bx & 63);
    }
    for (int y = y0; y < y1; ++y) {
      const std::size_t at = static_cast<std::size_t>(y) * w + x;
      std::memcpy(shown + at, page + at, kSize);
    }
  }
  return x;
}

using Chunk16 = uint64_t __attribute__((vector_size(16)));

// Blocks of the last columns that are not a whole 16 bytes: a block, or the part of one at the
// right edge of a page whose width is not a multiple of 8.
void compare_rest(const uint8_t* page, int x, int right, int y0, int y1, uint64_t* bits) {
  const int w = g_state.width;
  uint8_t* shown = g_shown.data();
  for (; x <= right; x += kBlock) {
    const std::size_t n = static_cast<std::size_t>(std::min(x + kBlock, right + 1) - x);
    bool differs = false;
    for (int y = y0; y < y1 && !differs; ++y) {
      const std::size_t at = static_cast<std::size_t>(y) * w + x;
      differs = std::memcmp(page + at, shown + at, n) != 0;
    }
    if (!differs) continue;
    const int bx = x / kBlock;
    bits[bx >> 6] |= uint64_t{1} << (bx & 63);
    for (int y = y0; y < y1; ++y) {
      const std::size_t at = static_cast<std::size_t>(y) * w + x;
      std::memcpy(shown + at, page + at, n);
    }
  }
}

void compare_row(const uint8_t* page, int left, int right, int y0, int y1, uint64_t* bits) {
  const int x = compare_chunks<Chunk16>(page, left, right, y0, y1, bits);
  compare_rest(page, x, right, y0, y1, bits);
}

#if (defined(__x86_64__) || defined(__i386__)) && !defined(__wasm__)
// Four blocks at a time where the processor has AVX2 (asked once, at run time): half the loads
// and operations of two at a time.
using Chunk32 = uint64_t __attribute__((vector_size(32)));

__attribute__((target("avx2"))) void compare_row_avx2(const uint8_t* page, int left, int right,
                                                      int y0, int y1, uint64_t* bits) {
  int x = compare_chunks<Chunk32>(page, left, right, y0, y1, bits);
  x = compare_chunks<Chunk16>(page, x, right, y0, y1, bits);
  compare_rest(page, x, right, y0, y1, bits);
}
#endif

// Finds the blocks within r (tile-aligned, on the screen) that differ from g_shown, marks
// them and takes them into g_shown.
void compare_blocks(const uint8_t* page, const Rect& r) {
  const int w = g_state.width;
  const int h = g_state.height;
  // The last present's rows are read from far apart and are seldom in the cache: all their
  // lines are asked for at once, rather than one after another as the blocks are compared.
  for (int y = r.top; y <= std::min(r.bottom, h - 1); ++y) {
    const uint8_t* row = g_shown.data() + static_cast<std::ptrdiff_t>(y) * w;
    for (int x = r.left; x <= r.right; x += 64) __builtin_prefetch(row + x);
    __builtin_prefetch(row + r.right);
  }
  const int right = std::min(r.right, w - 1);
  for (int by = r.top / kBlock; by <= r.bottom / kBlock; ++by) {
    const int y0 = by * kBlock;
    const int y1 = std::min(y0 + kBlock, h);
    uint64_t* bits = g_blocks.data() + static_cast<std::ptrdiff_t>(by) * g_block_words;
#if (defined(__x86_64__) || defined(__i386__)) && !defined(__wasm__)
    if (has_avx2()) {
      compare_row_avx2(page, r.left, right, y0, y1, bits);
      continue;
    }
#endif
    compare_row(page, r.left, right, y0, y1, bits);
  }
}

int64_t area(const Rect& r) {
  return int64_t{r.right - r.left + 1} * (r.bottom - r.top + 1);
}

[[gnu::always_inline]] inline Rect bounding(const Rect& a, const Rect& b) {
  return Rect{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
              std::max(a.bottom, b.bottom)};
}

// What a rectangle costs a present beyond its pixels, in pixels of the page: the X server's
// request and its setup for each rectangle, the scaler's setup for its rows and columns, about
// as much as a 16 x 16 area of the page shown at twice its size (in the present bench 256
// did a little better than no merging and than 1024).
constexpr int64_t kRectCost = 256;
std::vector<int64_t> g_areas;  // merge_neighbours' areas of the rectangles, beside them
std::vector<uint8_t> g_grown;  // and whether each grew in the pass before or in this one

// Fewer, larger rectangles where that is less work: any two whose bounding box costs no more
// than the two apart become that box, until no two do; and all of them become their one
// bounding box when that costs no more than they do together (figures strewn all over).
//
// The rectangles come in order of their top edge (tiles_to_rects makes them row by row of
// tiles, and a rectangle extended downwards keeps its top), and each is tested only against those
// below it that start near enough to merge: with g rows between two rectangles, their box is
// at least as wide as either and g rows taller than both together, so it costs at least
// g * width more than they do apart, and none past kRectCost / width rows can merge. After the
// first pass, a pair is tested again only if one of the two grew since it was last tested:
// two that stayed as they were would not merge now either.
void merge_neighbours(std::vector<Rect>* rects) {
  std::vector<Rect>& r = *rects;
  std::vector<int64_t>& areas = g_areas;
  std::vector<uint8_t>& grown = g_grown;
  areas.resize(r.size());
  for (std::size_t i = 0; i < r.size(); ++i) areas[i] = area(r[i]);
  // Bit 0: grew in this pass; bit 1: in the pass before. All are new to the first pass.
  grown.assign(r.size(), 1);
  // A rectangle merged into another is left in place with an area of 0 (a real one has at least
  // a pixel) and skipped, and the gone ones are dropped after each pass, rather than each
  // erased at once, which moved all those after it.
  for (bool merged = true; merged;) {
    merged = false;
    for (uint8_t& g : grown) g = static_cast<uint8_t>((g << 1) & 2);
    for (std::size_t i = 0; i < r.size(); ++i) {
      if (areas[i] == 0) continue;
      for (std::size_t j = i + 1; j < r.size(); ++j) {
        if (areas[j] == 0) continue;
        const int64_t gap = int64_t{r[j].top} - r[i].bottom - 1;
        if (gap * (r[i].right - r[i].left + 1) > kRectCost) break;
        if ((grown[i] | grown[j]) == 0) continue;
        const Rect box = bounding(r[i], r[j]);
        const int64_t box_area = area(box);
        if (box_area <= areas[i] + areas[j] + kRectCost) {
          // The box keeps i's top, the least of the two, so the order holds.
          r[i] = box;
          areas[i] = box_area;
          areas[j] = 0;
          grown[i] |= 1;
          merged = true;
        }
      }
    }
    std::size_t kept = 0;
    for (std::size_t i = 0; i < r.size(); ++i) {
      if (areas[i] == 0) continue;
      r[kept] = r[i];
      areas[kept] = areas[i];
      grown[kept] = grown[i];
      ++kept;
    }
    r.resize(kept);
    areas.resize(kept);
    grown.resize(kept);
  }
  if (r.size() < 2) return;
  Rect all = r[0];
  int64_t apart = 0;
  for (const Rect& x : r) {
    all = bounding(all, x);
    apart += area(x) + kRectCost;
  }
  if (area(all) + kRectCost <= apart) r.assign(1, all);
}

}  // namespace

void Region::rectangles(int width, int height, std::vector<Rect>* out) const {
  // Each row of tiles: the boxes that start in it and those that start up to kTallest - 1 rows
  // above it and reach down to it.
  uint64_t rows[kRows];
  for (int t = 0; t < kRows; ++t) {
    uint64_t v = 0;
    for (int h = 0; h < kTallest; ++h) {
      for (int up = 0; up <= h && up <= t; ++up) v |= rows_[h][t - up];
    }
    rows[t] = v;
  }
  tiles_to_rects(rows, 1, kTileW, kTileH, width, std::min(height, kRows * kTileH), out);
}

void forget_presented() {
  g_shown.clear();
}

bool visual_frame(Frame* f) {
  f->pixels = g_state.pages[g_state.visual].data();
  f->width = g_state.width;
  f->height = g_state.height;
  for (int i = 0; i < 16; ++i) f->rgb[i] = hardware_rgb(g_state.palette[i]);
  f->changed = nullptr;
  f->changed_count = 0;
  const std::size_t size = static_cast<std::size_t>(f->width) * f->height;
  if (g_state.whole_changed || g_shown.size() != size) {
    g_shown.assign(f->pixels, f->pixels + size);
    return true;
  }
  g_state.changed[g_state.visual].rectangles(g_state.width, g_state.height, &g_rects);
  const int block_rows = (f->height + kBlock - 1) / kBlock;
  g_block_words = ((f->width + kBlock - 1) / kBlock + 63) / 64;
  g_blocks.assign(static_cast<std::size_t>(block_rows) * g_block_words, 0);
  for (const Rect& r : g_rects) compare_blocks(f->pixels, r);
  tiles_to_rects(g_blocks.data(), g_block_words, kBlock, kBlock, f->width, f->height, &g_rects);
  if (g_rects.size() > kMostRects) {
    // Blocks scattered all over (a scatter of points) would make thousands of rectangles, each
    // sent on its own: each row of blocks is then taken from its first changed block to its
    // last.
    const int columns = (f->width + kBlock - 1) / kBlock;
    for (int by = 0; by < block_rows; ++by) {
      uint64_t* row = g_blocks.data() + static_cast<std::ptrdiff_t>(by) * g_block_words;
      const int first = next_bit(row, g_block_words, 0, columns, true);
      if (first == columns) continue;
      int last = first;
      for (int x = first; x < columns; x = next_bit(row, g_block_words, x + 1, columns, true)) {
        last = x;
      }
      for (int x = first; x <= last; ++x) row[x >> 6] |= uint64_t{1} << (x & 63);
    }
    tiles_to_rects(g_blocks.data(), g_block_words, kBlock, kBlock, f->width, f->height, &g_rects);
  }
  merge_neighbours(&g_rects);
  g_changed.clear();
  for (const Rect& r : g_rects) {
    g_changed.push_back(FrameRect{r.left, r.top, r.right - r.left + 1, r.bottom - r.top + 1});
  }
  f->changed = g_changed.data();
  f->changed_count = static_cast<int>(g_changed.size());
  return !g_changed.empty();
}

void presented() {
  g_state.changed[g_state.visual].clear();
  g_state.picture_changed = false;
  g_state.whole_changed = false;
}

}  // namespace qv::raster
