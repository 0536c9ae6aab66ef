// raster.h: the software rasteriser's state behind graphics.h: two pages of colour numbers, the
// 16-entry palette of EGA hardware colours, the viewport and the current drawing settings, and
// the pieces the primitives share (plot, lines, fills). Platform-internal.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/core/backend.h"
#include "platform/core/internal.h"

namespace qv::raster {

// A hardware colour is a 6-bit rgbRGB code: bits 0..2 are blue, green and red at two thirds of
// full strength, bits 3..5 the same at one third.
constexpr uint32_t hardware_rgb(int code) {
  auto channel = [code](int hi, int lo) -> uint32_t {
    return 0xAAu * ((code >> hi) & 1) + 0x55u * ((code >> lo) & 1);
  };
  return channel(2, 5) << 16 | channel(1, 4) << 8 | channel(0, 3);
}

// The palette a graphics mode starts with.
constexpr uint8_t kDefaultPalette[16] = {0, 1, 2, 3, 4, 5, 20, 7, 56, 57, 58, 59, 60, 61, 62, 63};

struct Rect {
  int left, top, right, bottom;  // inclusive, screen coordinates
  bool empty() const { return left > right || top > bottom; }
  bool contains(int x, int y) const { return x >= left && x <= right && y >= top && y <= bottom; }
  Rect intersect(const Rect& o) const {
    return Rect{left > o.left ? left : o.left, top > o.top ? top : o.top,
                right < o.right ? right : o.right, bottom < o.bottom ? bottom : o.bottom};
  }
};

#if (defined(__x86_64__) || defined(__i386__)) && !defined(__wasm__)
// Whether the processor has AVX2, asked once at run time: the bars, images and the comparing of
// a present take 32 bytes at a time where it does.
inline bool has_avx2() {
  static const bool yes = __builtin_cpu_supports("avx2");
  return yes;
}
#endif

// The bits of the tile columns at or after column i (kFromColumn) and at or before it
// (kToColumn) of a row of tiles: a figure's columns are the two ANDed.
struct ColumnMasks {
  uint64_t from[64], to[64];
};
constexpr ColumnMasks column_masks() {
  ColumnMasks m{};
  for (int i = 0; i < 64; ++i) {
    m.from[i] = ~uint64_t{0} << i;
    m.to[i] = ~uint64_t{0} >> (63 - i);
  }
  return m;
}
inline constexpr ColumnMasks kColumnMasks = column_masks();

// The part of a page changed since it was last presented, in tiles of 16 x 32 pixels: a bit
// per tile, a 64-bit word per row of tiles. Marking a figure's box sets the bits of its tiles,
// two table look-ups and one OR for a box of up to three rows of tiles, with no search; at a
// present the marked tiles come out as row spans merged into rectangles, within which
// visual_frame hands on only the blocks that differ from the last present.
class Region {
 public:
  static constexpr int kTileW = 16, kShiftW = 4;
  static constexpr int kTileH = 32, kShiftH = 5;
  static constexpr int kRows = 1024 / kTileH;  // the tallest page (480) with room to spare
  // r lies on the screen and is not empty; the screen is at most 64 tiles wide.
  void add(const Rect& r) {
    // Unsigned, as coordinates on the screen are: the tile numbers need no sign extension.
    const unsigned left = static_cast<unsigned>(r.left) >> kShiftW;
    const unsigned right = static_cast<unsigned>(r.right) >> kShiftW;
    const unsigned t0 = static_cast<unsigned>(r.top) >> kShiftH;
    const unsigned t1 = static_cast<unsigned>(r.bottom) >> kShiftH;
    const uint64_t bits = kColumnMasks.from[left] & kColumnMasks.to[right];
    // A walk's line spans up to three rows of tiles, as many as its place and length make. Its
    // bits go into the word of its first row among the boxes as tall as it, one OR in all: the
    // rows below are worked out from those words at a present. Taller figures mark each row.
    const unsigned below = t1 - t0;
    if (below < kTallest) {
      rows_[below][t0] |= bits;
      return;
    }
    add_rows(t0, t1, bits);
  }
  void clear();
  bool empty() const;
  // The marked tiles as rectangles cut to a width x height screen: each row of tiles gives
  // its runs, and a run just like one in the row above extends that one downwards.
  void rectangles(int width, int height, std::vector<Rect>* out) const;

 private:
  static constexpr int kTallest = 3;  // rows of tiles a box marks with one OR
  // The taller boxes, out of line: few figures are, and each of them costs far more than this
  // call.
  void add_rows(unsigned t0, unsigned t1, uint64_t bits);
  // rows_[h][t]: the tiles of the boxes that span rows t .. t + h.
  uint64_t rows_[kTallest][kRows] = {};
};

struct TextSettings {
  int font = 0;
  int direction = 0;
  int charsize = 1;
  int multx = 1, divx = 1, multy = 1, divy = 1;  // user size factors of the stroked font
};

struct State {
  bool open = false;
  int width = 0;
  int height = 0;
  int cell_height = 14;                // character cell height of the screen scroll
  int aspect_num = 1, aspect_den = 1;  // vertical radius of a circle = r * num / den
  std::vector<uint8_t> pages[2];
  uint8_t palette[16] = {};
  int active = 0;
  int visual = 0;
  Rect view{0, 0, 0, 0};  // viewport, screen coordinates
  bool view_clip = true;
  int color = 15;
  int fill_pattern = 1;  // solid
  int fill_color = 15;
  int bk_color = 0;
  int write_mode = 0;
  int16_t error = 0;
  TextSettings text;
  Region changed[2];  // per page, since it was last presented
  // What the next present must show: whether the picture changed at all since the last one,
  // and whether all of it did (a new palette, another page shown, a new picture).
  bool picture_changed = false;
  bool whole_changed = false;

  uint8_t* page_data() { return pages[active].data(); }
  // The rectangle drawing is limited to: the viewport when clipping is on, else the screen.
  Rect clip() const {
    if (view_clip) return view;
    return Rect{0, 0, width - 1, height - 1};
  }
  Rect screen() const { return Rect{0, 0, width - 1, height - 1}; }
  // Drawing changed the rectangle r (screen coordinates, any part of it may lie off the screen)
  // of the active page; on the page being shown that changes the picture.
  void touched(const Rect& r) { touched_page(active, r); }
  void touched_page(int page, const Rect& r);
  // The same for a rectangle known to lie on the screen and not to be empty.
  void touched_on_screen(const Rect& on) {
    changed[active].add(on);
    if (active == visual) picture_changed = true;
  }
};

extern State g_state;
inline State& state() {
  return g_state;
}

// Four-plane EGA memory keeps only the low four bits of a colour number.
inline uint8_t colour_number(int c) {
  return static_cast<uint8_t>(c & 15);
}

// One pixel in the given write mode (0 copy, 1 XOR).
inline void plot(uint8_t* p, uint8_t c, int mode) {
  if (mode == 1) {
    *p ^= c;
  } else {
    *p = c;
  }
}

// A line in screen coordinates, clipped to r, in colour c and write mode; returns pixels written.
int draw_line(int x0, int y0, int x1, int y1, const Rect& r, uint8_t c, int mode);
// The same for a line with both ends on the screen, drawn whole; returns its points.
int draw_line_inside(int x0, int y0, int x1, int y1, uint8_t c, int mode);
// The points a line is charged for, `written` of them drawn. A line is stepped from end to end
// and each point tested against the clip rectangle, so a line that shows costs its drawn points
// and its hidden ones, and one that never shows costs nothing beyond the call. Hidden points
// count up to a screen's length only: the rest of a run that can never come back on screen is
// skipped, so a line from a centre far off the screen (the C key moves it without bound) costs
// no more than one that starts at the edge, and a sweep about such a centre ends in seconds.
int64_t line_steps(int x0, int y0, int x1, int y1, const Rect& r, int written);

// Fills a rectangle of the active page that lies on the screen.
void fill_rect(const Rect& area, uint8_t c);

// Scrolls the character-cell rectangle (left_col, top_row)..(right_col, bottom_row) of the page
// being shown up by `rows` cell rows, blanking the freed rows with colour `fill`; rows = 0
// blanks it all. A cell is 8 pixels wide and 14 (350 lines) or 16 (480 lines) high.
void scroll_cells(int top_row, int left_col, int bottom_row, int right_col, int rows, int fill);

// The whole picture changed: the next present shows all of it.
inline void mark_whole() {
  g_state.picture_changed = true;
  g_state.whole_changed = true;
}
// Whether the picture changed since the last present: the pacer asks this at each refresh.
inline bool picture_changed() {
  return g_state.picture_changed;
}

// Fills the frame handed to the backend at a present: the page being shown, with the
// rectangles that changed since the last one, or all of it when the whole picture changed. The
// rectangles stay valid until presented(). Returns false when, all told, nothing changed (a
// figure drawn and erased again in XOR between two refreshes), so that there is nothing to
// present.
bool visual_frame(Frame* f);
// The frame of visual_frame has been shown: the page's changes are taken.
void presented();

// Drops the copy of the last presented page: the next present shows the whole frame.
void forget_presented();

// Back to the state before initgraph.
void reset();

}  // namespace qv::raster
