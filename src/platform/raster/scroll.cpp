// The screen scroll: a rectangle of character cells on the page being shown moves up by whole
// cell rows, and the rows it leaves are blanked.

#include <algorithm>
#include <cstring>

#include "platform/core/emulated_time.h"
#include "platform/raster/raster.h"

namespace qv::raster {

void scroll_cells(int top_row, int left_col, int bottom_row, int right_col, int rows, int fill) {
  State& s = g_state;
  const int ch = s.cell_height;
  const int top = top_row * ch;
  const int left = left_col * 8;
  const int bottom = std::min((bottom_row + 1) * ch, s.height) - 1;
  const int right = std::min((right_col + 1) * 8, s.width) - 1;
  int64_t moved = 0;
  if (top <= bottom && left <= right) {
    const int height = bottom - top + 1;
    const int shift = rows == 0 ? height : std::min(height, rows * ch);
    const int span = right - left + 1;
    uint8_t* page = s.pages[s.visual].data();
    auto at = [&](int y) { return page + static_cast<std::ptrdiff_t>(y) * s.width + left; };
    for (int y = top; y + shift <= bottom; ++y) std::memmove(at(y), at(y + shift), span);
    const uint8_t c = colour_number(fill);
    for (int y = bottom - shift + 1; y <= bottom; ++y) std::memset(at(y), c, span);
    moved = int64_t{height} * span;
    s.touched_page(s.visual, Rect{left, top, right, bottom});
  }
  emu::charge(emu::kCallScroll + moved * emu::kPixelScroll);
}

}  // namespace qv::raster
