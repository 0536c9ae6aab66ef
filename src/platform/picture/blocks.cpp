// Whole-pixel scaling (blocks.h).

#include "platform/picture/blocks.h"

#include <cstring>

namespace qv::picture {

void BlockScaler::configure(int sw, int sh, int factor, bool four_thirds) {
  factor_ = factor;
  const int ow = sw * factor;
  const int oh = four_thirds ? ow * 3 / 4 : sh * factor;
  column_.resize(static_cast<std::size_t>(ow));
  row_.resize(static_cast<std::size_t>(oh));
  for (int x = 0; x < ow; ++x) column_[static_cast<std::size_t>(x)] = x / factor;
  // The source row under the middle of each output row: (y + 1/2) * sh / oh, rounded down.
  for (int y = 0; y < oh; ++y) {
    row_[static_cast<std::size_t>(y)] =
        static_cast<int>((static_cast<int64_t>(2 * y + 1) * sh) / (2 * static_cast<int64_t>(oh)));
  }
  identity_ = factor == 1 && oh == sh;
}

void BlockScaler::scale(const uint8_t* src, int src_pitch, uint8_t* out, int pitch,
                        const uint8_t* lut) const {
  const int ow = output_width();
  const int oh = output_height();
  int done_row = -1;  // the source row that the last output row was made from
  const uint8_t* last = nullptr;
  for (int y = 0; y < oh; ++y) {
    uint8_t* o = out + static_cast<std::ptrdiff_t>(y) * pitch;
    const int sy = row_[static_cast<std::size_t>(y)];
    if (sy == done_row) {
      // A repeated row: the one above it again.
      std::memcpy(o, last, static_cast<std::size_t>(ow));
    } else {
      const uint8_t* s = src + static_cast<std::ptrdiff_t>(sy) * src_pitch;
      if (factor_ == 1) {
        if (lut == nullptr) {
          std::memcpy(o, s, static_cast<std::size_t>(ow));
        } else {
          for (int x = 0; x < ow; ++x) o[x] = lut[s[x] & 15];
        }
      } else {
        for (int x = 0, sx = 0; x < ow; ++sx) {
          const uint8_t v = lut == nullptr ? s[sx] : lut[s[sx] & 15];
          for (int i = 0; i < factor_; ++i) o[x++] = v;
        }
      }
      done_row = sy;
    }
    last = o;
  }
}

}  // namespace qv::picture
