// Palette to ARGB for the presents. With 16 colours, a table of the 256 pixel pairs turns two
// colour numbers into one 8-byte store; on x86 processors with SSSE3, a byte shuffle looks up
// 16 pixels' channels at once, and the conversion runs about as fast as a copy of its output.

#include "platform/picture/frame_argb.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstring>

#ifdef QV_HAVE_SSSE3_PATH
#include <immintrin.h>
#endif

namespace qv::picture {
namespace {

void row_pairs(const uint8_t* src, uint8_t* dst, int width, const uint64_t* pairs,
               const uint32_t* argb) {
  int x = 0;
  for (; x + 1 < width; x += 2) {
    const uint64_t two = pairs[(src[x] & 15) | (src[x + 1] & 15) << 4];
    std::memcpy(dst + 4 * x, &two, sizeof two);
  }
  if (x < width) std::memcpy(dst + 4 * x, &argb[src[x] & 15], 4);
}

#ifdef QV_HAVE_SSSE3_PATH
// The blue, green and red bytes of the 16 colours as three shuffle tables; 16 colour numbers
// index all three at once, and interleaving the results with opaque alpha gives 16 pixels.
QV_SSSE3 void rect_ssse3(const Frame& f, const FrameRect& rect, uint8_t* out, int pitch,
                         const uint32_t* argb) {
  alignas(16) uint8_t b[16], g[16], r[16];
  for (int i = 0; i < 16; ++i) {
    b[i] = static_cast<uint8_t>(argb[i]);
    g[i] = static_cast<uint8_t>(argb[i] >> 8);
    r[i] = static_cast<uint8_t>(argb[i] >> 16);
  }
  const __m128i tb = _mm_load_si128(reinterpret_cast<const __m128i*>(b));
  const __m128i tg = _mm_load_si128(reinterpret_cast<const __m128i*>(g));
  const __m128i tr = _mm_load_si128(reinterpret_cast<const __m128i*>(r));
  const __m128i low_nibble = _mm_set1_epi8(15);
  const __m128i alpha = _mm_set1_epi8(static_cast<char>(0xFF));
  for (int y = 0; y < rect.h; ++y) {
    const uint8_t* src = f.pixels + static_cast<std::ptrdiff_t>(rect.y + y) * f.width + rect.x;
    uint8_t* dst = out + static_cast<std::ptrdiff_t>(y) * pitch;
    int x = 0;
    for (; x + 16 <= rect.w; x += 16) {
      const __m128i idx =
          _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(src + x)), low_nibble);
      const __m128i bb = _mm_shuffle_epi8(tb, idx);
      const __m128i gg = _mm_shuffle_epi8(tg, idx);
      const __m128i rr = _mm_shuffle_epi8(tr, idx);
      const __m128i bg_lo = _mm_unpacklo_epi8(bb, gg);
      const __m128i bg_hi = _mm_unpackhi_epi8(bb, gg);
      const __m128i ra_lo = _mm_unpacklo_epi8(rr, alpha);
      const __m128i ra_hi = _mm_unpackhi_epi8(rr, alpha);
      auto* d = reinterpret_cast<__m128i*>(dst + 4 * x);
      _mm_storeu_si128(d, _mm_unpacklo_epi16(bg_lo, ra_lo));
      _mm_storeu_si128(d + 1, _mm_unpackhi_epi16(bg_lo, ra_lo));
      _mm_storeu_si128(d + 2, _mm_unpacklo_epi16(bg_hi, ra_hi));
      _mm_storeu_si128(d + 3, _mm_unpackhi_epi16(bg_hi, ra_hi));
    }
    // Eight more (a changed rectangle is often eight pixels wide): the low halves alone.
    if (x + 8 <= rect.w) {
      const __m128i idx =
          _mm_and_si128(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(src + x)), low_nibble);
      const __m128i bg = _mm_unpacklo_epi8(_mm_shuffle_epi8(tb, idx), _mm_shuffle_epi8(tg, idx));
      const __m128i ra = _mm_unpacklo_epi8(_mm_shuffle_epi8(tr, idx), alpha);
      auto* d = reinterpret_cast<__m128i*>(dst + 4 * x);
      _mm_storeu_si128(d, _mm_unpacklo_epi16(bg, ra));
      _mm_storeu_si128(d + 1, _mm_unpackhi_epi16(bg, ra));
      x += 8;
    }
    for (; x < rect.w; ++x) std::memcpy(dst + 4 * x, &argb[src[x] & 15], 4);
  }
}
#endif

void fill_argb(const Frame& frame, uint32_t* argb) {
  for (int i = 0; i < 16; ++i) argb[i] = 0xFF000000u | frame.rgb[i];
}

}  // namespace

#ifdef QV_HAVE_SSSE3_PATH
bool has_ssse3() {
#ifdef __wasm_simd128__
  return true;
#else
  static const bool yes = __builtin_cpu_supports("ssse3");
  return yes;
#endif
}
#endif

FrameRect clipped(const FrameRect& r, int w, int h) {
  const int x0 = std::max(r.x, 0);
  const int y0 = std::max(r.y, 0);
  const int x1 = std::min(r.x + r.w, w);
  const int y1 = std::min(r.y + r.h, h);
  return FrameRect{x0, y0, std::max(x1 - x0, 0), std::max(y1 - y0, 0)};
}

void rect_to_argb_portable(const Frame& frame, const FrameRect& r, void* pixels, int pitch) {
  uint32_t argb[16];
  fill_argb(frame, argb);
  // The first pixel of a pair goes to the lower address: the low half of the 8-byte value on a
  // little-endian machine, the high half on a big-endian one.
  uint64_t pairs[256];
  for (int i = 0; i < 256; ++i) {
    const uint64_t first = argb[i & 15];
    const uint64_t second = argb[i >> 4];
    pairs[i] =
        std::endian::native == std::endian::little ? first | second << 32 : second | first << 32;
  }
  auto* out = static_cast<uint8_t*>(pixels);
  for (int y = 0; y < r.h; ++y) {
    row_pairs(frame.pixels + static_cast<std::ptrdiff_t>(r.y + y) * frame.width + r.x,
              out + static_cast<std::ptrdiff_t>(y) * pitch, r.w, pairs, argb);
  }
}

void rect_to_argb(const Frame& frame, const FrameRect& r, void* pixels, int pitch) {
#ifdef QV_HAVE_SSSE3_PATH
  if (has_ssse3()) {
    uint32_t argb[16];
    fill_argb(frame, argb);
    rect_ssse3(frame, r, static_cast<uint8_t*>(pixels), pitch, argb);
    return;
  }
#endif
  rect_to_argb_portable(frame, r, pixels, pitch);
}

void frame_to_argb_portable(const Frame& frame, void* pixels, int pitch) {
  rect_to_argb_portable(frame, FrameRect{0, 0, frame.width, frame.height}, pixels, pitch);
}

void frame_to_argb(const Frame& frame, void* pixels, int pitch) {
  rect_to_argb(frame, FrameRect{0, 0, frame.width, frame.height}, pixels, pitch);
}

}  // namespace qv::picture
