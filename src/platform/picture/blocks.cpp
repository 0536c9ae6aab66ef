// Whole-pixel scaling (blocks.h).

#include "platform/picture/blocks.h"

#include <cstring>

#include "platform/picture/frame_argb.h"

#ifdef QV_HAVE_SSSE3_PATH
#include <immintrin.h>
#endif

namespace qv::picture {
namespace {

// A row of colour numbers through the 16-entry table: only the low four bits count.
void row_through(const uint8_t* s, uint8_t* o, int n, const uint8_t* lut) {
  for (int x = 0; x < n; ++x) o[x] = lut[s[x] & 15];
}

#ifdef QV_HAVE_SSSE3_PATH
// The same sixteen at a time: the table is one register, and a byte shuffle looks each up.
QV_SSSE3 void row_through_ssse3(const uint8_t* s, uint8_t* o, int n, const uint8_t* lut) {
  const __m128i table = _mm_loadu_si128(reinterpret_cast<const __m128i*>(lut));
  const __m128i low = _mm_set1_epi8(15);
  int x = 0;
  for (; x + 16 <= n; x += 16) {
    const __m128i v = _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(s + x)), low);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(o + x), _mm_shuffle_epi8(table, v));
  }
  row_through(s + x, o + x, n - x, lut);
}
#endif

void through(const uint8_t* s, uint8_t* o, int n, const uint8_t* lut) {
#ifdef QV_HAVE_SSSE3_PATH
  static const bool fast = has_ssse3();
  if (fast) {
    row_through_ssse3(s, o, n, lut);
    return;
  }
#endif
  row_through(s, o, n, lut);
}

}  // namespace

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
          through(s, o, ow, lut);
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
