// The scaler's rows: a source row scaled across (horizontal) into one of two row buffers, and the
// output rows made from those buffers, a copy or a mix of two. Each job has its portable path
// and, where the processor has them, paths four pixels at a time (SSSE3, or WebAssembly's SIMD
// through the same intrinsics), eight at a time (AVX2) and by streaming stores. They are kept
// in one file so that the kernels inline into the loops that call them.

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "platform/picture/frame_argb.h"
#include "platform/picture/scaler.h"

#ifdef QV_HAVE_SSSE3_PATH
#include <immintrin.h>
#endif

// Two blocks at a time in 256 bits where the processor has AVX2 (asked at run time); not in
// the page, whose WebAssembly has 128-bit vectors only.
#if defined(QV_HAVE_SSSE3_PATH) && !defined(__wasm__)
#define QV_AVX2_PATH 1
#define QV_AVX2 __attribute__((target("avx2")))
#endif

namespace qv::picture {
namespace {

#ifdef QV_AVX2_PATH
bool has_avx2() {
  static const bool yes = __builtin_cpu_supports("avx2");
  return yes;
}
#endif

// Output rectangles of at least this many pixels (a megabyte) are written by streaming stores
// where there are any: they would not stay in the cache anyway.
constexpr int64_t kStreamFrom = 256 * 1024;

// p0 and p1 mixed per channel, w/128 of p1.
inline uint32_t mix(uint32_t p0, uint32_t p1, int w) {
  const uint32_t w1 = static_cast<uint32_t>(w);
  const uint32_t w0 = 128 - w1;
  const uint32_t rb = (((p0 & 0xFF00FFu) * w0 + (p1 & 0xFF00FFu) * w1) >> 7) & 0xFF00FFu;
  const uint32_t ag =
      ((((p0 >> 8) & 0xFF00FFu) * w0 + ((p1 >> 8) & 0xFF00FFu) * w1) >> 7) & 0xFF00FFu;
  return rb | ag << 8;
}

// Streaming stores are the window's: WebAssembly has none, and the page keeps its code small.
#if defined(QV_HAVE_SSSE3_PATH) && defined(__SSE2__) && !defined(__wasm__)
#define QV_STREAMING_STORES 1
#endif

#ifdef QV_STREAMING_STORES
// A row of n output pixels from `out` on, in three parts: the pixels before its first whole
// 64-byte line, the whole lines (a multiple of 16 pixels) and the rest. Streaming stores write
// only whole lines: a part of a line so written would cost a read of the line after all.
struct Lines {
  int head = 0, body = 0;
};
inline Lines whole_lines(const uint32_t* out, int n) {
  const auto at = reinterpret_cast<std::uintptr_t>(out);
  if ((at & 3) != 0) return Lines{n, 0};
  const int head = std::min(n, static_cast<int>(((64 - (at & 63)) & 63) / 4));
  return Lines{head, (n - head) / 16 * 16};
}
#endif

// n pixels copied into an output row; with `stream`, its whole lines by streaming stores.
void copy_row(const uint32_t* from, uint32_t* to, int n, bool stream) {
#ifdef QV_STREAMING_STORES
  if (stream) {
    const Lines l = whole_lines(to, n);
    std::memcpy(to, from, static_cast<std::size_t>(l.head) * 4);
    for (int i = l.head; i < l.head + l.body; i += 4) {
      _mm_stream_si128(reinterpret_cast<__m128i*>(to + i),
                       _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + i)));
    }
    const int done = l.head + l.body;
    std::memcpy(to + done, from + done, static_cast<std::size_t>(n - done) * 4);
    return;
  }
#endif
  (void)stream;
  std::memcpy(to, from, static_cast<std::size_t>(n) * 4);
}

#ifdef QV_HAVE_SSSE3_PATH
// Pixels [i0, i1) of two rows mixed, w/128 of the second (w 1..127), four at a time: each
// channel's two values side by side, multiplied by the pair (128 - w, w) and summed, which is
// what mix() computes. With kStream the stores are streaming ones; out + i0 is then 16-byte
// aligned.
template <bool kStream>
QV_SSSE3 void mix_ssse3(const uint32_t* p0, const uint32_t* p1, int w, uint32_t* out, int i0,
                        int i1) {
  const __m128i weights = _mm_set1_epi16(static_cast<int16_t>(w << 8 | (128 - w)));
  for (int i = i0; i + 4 <= i1; i += 4) {
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p0 + i));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p1 + i));
    const __m128i lo = _mm_srli_epi16(_mm_maddubs_epi16(_mm_unpacklo_epi8(a, b), weights), 7);
    const __m128i hi = _mm_srli_epi16(_mm_maddubs_epi16(_mm_unpackhi_epi8(a, b), weights), 7);
    auto* to = reinterpret_cast<__m128i*>(out + i);
#ifdef QV_STREAMING_STORES
    if constexpr (kStream) {
      _mm_stream_si128(to, _mm_packus_epi16(lo, hi));
      continue;
    }
#endif
    _mm_storeu_si128(to, _mm_packus_epi16(lo, hi));
  }
}
#endif

#if defined(QV_AVX2_PATH) && defined(QV_STREAMING_STORES)
// mix_ssse3<true>'s work eight pixels at a time (each 128-bit half keeps to its own four), for
// the whole lines of a wide row; out + i0 is 32-byte aligned.
QV_AVX2 void mix_avx2_stream(const uint32_t* p0, const uint32_t* p1, int w, uint32_t* out, int i0,
                             int i1) {
  const __m256i weights = _mm256_set1_epi16(static_cast<int16_t>(w << 8 | (128 - w)));
  for (int i = i0; i + 8 <= i1; i += 8) {
    const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p0 + i));
    const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p1 + i));
    const __m256i lo =
        _mm256_srli_epi16(_mm256_maddubs_epi16(_mm256_unpacklo_epi8(a, b), weights), 7);
    const __m256i hi =
        _mm256_srli_epi16(_mm256_maddubs_epi16(_mm256_unpackhi_epi8(a, b), weights), 7);
    _mm256_stream_si256(reinterpret_cast<__m256i*>(out + i), _mm256_packus_epi16(lo, hi));
  }
}
#endif

#ifdef QV_STREAMING_STORES
// The whole lines [i0, i1) of a wide row mixed by streaming stores: eight pixels at a time
// where the processor has AVX2, else four.
void mix_streamed(const uint32_t* p0, const uint32_t* p1, int w, uint32_t* out, int i0, int i1) {
#ifdef QV_AVX2_PATH
  if (has_avx2()) {
    mix_avx2_stream(p0, p1, w, out, i0, i1);
    return;
  }
#endif
  mix_ssse3<true>(p0, p1, w, out, i0, i1);
}
#endif

// Two rows mixed pixel by pixel, w/128 of the second (w 1..127), as mix() does; with `stream`
// (and SSSE3, `simd`), the whole lines of the output by streaming stores.
void mix_rows(const uint32_t* p0, const uint32_t* p1, int w, uint32_t* out, int n, bool simd,
              bool stream) {
  int i = 0;
#ifdef QV_HAVE_SSSE3_PATH
  if (simd) {
#ifdef QV_STREAMING_STORES
    if (stream) {
      const Lines l = whole_lines(out, n);
      mix_ssse3<false>(p0, p1, w, out, 0, l.head);
      i = l.head / 4 * 4;
      for (; i < l.head; ++i) out[i] = mix(p0[i], p1[i], w);
      mix_streamed(p0, p1, w, out, i, i + l.body);
      i += l.body;
    }
#endif
    mix_ssse3<false>(p0, p1, w, out, i, n);
    i += (n - i) / 4 * 4;
  }
#endif
  (void)simd;
  (void)stream;
  for (; i < n; ++i) out[i] = mix(p0[i], p1[i], w);
}

}  // namespace

void Scaler::make_blocks(int src) {
  blocks_.clear();
  block_pairs_.clear();
  const int n = picture_.w / 4;
  if (src < 4) return;
  if (!simd_) return;
  blocks_.resize(n);
  for (int j = 0; j < n; ++j) {
    Block& k = blocks_[j];
    // Four pixels loaded from base on stay within the row.
    k.base = std::min(x_.a[4 * j], src - 4);
    for (int l = 0; l < 4; ++l) {
      const int i = 4 * j + l;
      const int fa = x_.a[i] - k.base;
      const int fb = x_.b[i] - k.base;
      // A window smaller than the page skips source pixels: its taps spread too far.
      if (fa < 0 || fa > 3 || fb < 0 || fb > 3) {
        blocks_.clear();
        return;
      }
      // One tap (weight 0) is the pixel twice, half each.
      const int w = x_.w[i];
      const auto w0 = static_cast<int8_t>(w == 0 ? 64 : 128 - w);
      const auto w1 = static_cast<int8_t>(w == 0 ? 64 : w);
      for (int c = 0; c < 4; ++c) {
        const int at = 8 * (l % 2) + 2 * c;
        k.pairs[l / 2][at] = static_cast<uint8_t>(4 * fa + c);
        k.pairs[l / 2][at + 1] = static_cast<uint8_t>(4 * fb + c);
        k.w[l / 2][at] = w0;
        k.w[l / 2][at + 1] = w1;
      }
    }
  }
#ifdef QV_AVX2_PATH
  if (!has_avx2()) return;
  block_pairs_.resize(blocks_.size() / 2);
  for (std::size_t p = 0; p < block_pairs_.size(); ++p) {
    BlockPair& pair = block_pairs_[p];
    for (int i = 0; i < 2; ++i) {
      const Block& k = blocks_[2 * p + i];
      pair.base[i] = k.base;
      for (int h = 0; h < 2; ++h) {
        std::memcpy(pair.pairs[h] + 16 * i, k.pairs[h], 16);
        std::memcpy(pair.w[h] + 16 * i, k.w[h], 16);
      }
    }
  }
#endif
}

// Every output pixel of the span first takes its first tap, a plain gather; then those with a
// second tap are mixed where the two differ (figures leave long runs of one colour, so they
// mostly do not).
void Scaler::horizontal_scalar(const uint32_t* row, int x0, int x1, uint32_t* out) const {
  const int* a = x_.a.data();
  // A few pixels (the ends of a row around the four-pixel blocks, or a narrow rectangle): each
  // on its own, rather than searching the blended ones.
  if (x1 - x0 <= 8) {
    const int* b = x_.b.data();
    const int* w = x_.w.data();
    for (int x = x0; x < x1; ++x) {
      const uint32_t p0 = row[a[x]];
      const uint32_t p1 = row[b[x]];
      out[x - x0] = p0 == p1 ? p0 : mix(p0, p1, w[x]);
    }
    return;
  }
  for (int x = x0; x < x1; ++x) out[x - x0] = row[a[x]];
  const auto from = std::lower_bound(x_.blended.begin(), x_.blended.end(), x0);
  for (auto it = from; it != x_.blended.end() && *it < x1; ++it) {
    const int x = *it;
    const uint32_t p0 = row[a[x]];
    const uint32_t p1 = row[x_.b[x]];
    if (p0 != p1) out[x - x0] = mix(p0, p1, x_.w[x]);
  }
}

#ifdef QV_HAVE_SSSE3_PATH
namespace {

// Blocks j0 .. j1 - 1 of a row: each channel's two taps side by side, multiplied by their
// weights and summed, then >> 7, which is what mix() computes.
template <class Block>
QV_SSSE3 void blocks_ssse3(const uint32_t* row, const Block* blocks, int j0, int j1,
                           uint32_t* out) {
  for (int j = j0; j < j1; ++j, out += 4) {
    const Block& k = blocks[j];
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + k.base));
    __m128i half[2];
    for (int h = 0; h < 2; ++h) {
      const __m128i taps =
          _mm_shuffle_epi8(v, _mm_loadu_si128(reinterpret_cast<const __m128i*>(k.pairs[h])));
      half[h] = _mm_srli_epi16(
          _mm_maddubs_epi16(taps, _mm_loadu_si128(reinterpret_cast<const __m128i*>(k.w[h]))), 7);
    }
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_packus_epi16(half[0], half[1]));
  }
}

#ifdef QV_AVX2_PATH
// Block pairs p0 .. p1 - 1 of a row: blocks_ssse3's work for two blocks at once, one in each
// 128-bit half (the shuffles, multiply-adds and packing keep to their half).
template <class BlockPair>
QV_AVX2 void pairs_avx2(const uint32_t* row, const BlockPair* pairs, int p0, int p1,
                        uint32_t* out) {
  for (int p = p0; p < p1; ++p, out += 8) {
    const BlockPair& k = pairs[p];
    const __m256i v = _mm256_inserti128_si256(
        _mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(row + k.base[0]))),
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + k.base[1])), 1);
    __m256i half[2];
    for (int h = 0; h < 2; ++h) {
      const __m256i taps =
          _mm256_shuffle_epi8(v, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(k.pairs[h])));
      half[h] = _mm256_srli_epi16(
          _mm256_maddubs_epi16(taps, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(k.w[h]))),
          7);
    }
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), _mm256_packus_epi16(half[0], half[1]));
  }
}
#endif

}  // namespace
#endif

#if defined(QV_HAVE_SSSE3_PATH) && defined(__SSE2__)
namespace {

// Output pixels x0 .. x1 - 1 of a row twice the source's width, each source pixel x / 2: four
// pixels become eight in two stores. With kStream, streaming stores where the output is 16-byte
// aligned, for rows that go to the display and are not read back by our own code, so that
// reading their old bytes into the cache first is not wasted.
template <bool kStream>
void doubled_row(const uint32_t* row, int x0, int x1, uint32_t* out) {
  int x = x0;
  if ((x & 1) != 0 && x < x1) *out++ = row[x++ >> 1];
  if constexpr (kStream) {
    for (; x + 8 <= x1 && (reinterpret_cast<std::uintptr_t>(out) & 15) != 0; x += 2) {
      out[0] = out[1] = row[x >> 1];
      out += 2;
    }
  }
  for (; x + 8 <= x1; x += 8, out += 8) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + (x >> 1)));
    if constexpr (kStream) {
      _mm_stream_si128(reinterpret_cast<__m128i*>(out), _mm_unpacklo_epi32(v, v));
      _mm_stream_si128(reinterpret_cast<__m128i*>(out + 4), _mm_unpackhi_epi32(v, v));
    } else {
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_unpacklo_epi32(v, v));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 4), _mm_unpackhi_epi32(v, v));
    }
  }
  for (; x < x1; ++x) *out++ = row[x >> 1];
}

}  // namespace
#endif

void Scaler::horizontal(const uint32_t* row, int x0, int x1, uint32_t* out, bool wide) const {
  (void)wide;
#if defined(QV_HAVE_SSSE3_PATH) && defined(__SSE2__)
  // Twice as wide, as in a window twice the page's width.
  if (x_.doubled) {
    doubled_row<false>(row, x0, x1, out);
    return;
  }
#endif
#ifdef QV_HAVE_SSSE3_PATH
  if (!blocks_.empty()) {
    // Whole blocks over the span, the first and the last reaching up to three pixels past its
    // ends into the buffer's room (kRowSlack), rather than its ends a pixel at a time: the walk's
    // narrow rectangles spent a tenth of their horizontal scaling on those ends. Only the
    // picture's last pixels, past its last whole block, are left to horizontal_scalar.
    const int j0 = x0 / 4;
    const int j1 = std::min((x1 + 3) / 4, static_cast<int>(blocks_.size()));
    if (j0 < j1) {
#ifdef QV_AVX2_PATH
      // The rows of a whole picture: pairs of blocks, an odd block at either end on its own.
      // (The walk's narrow rectangles are done a block at a time, which is faster there.)
      if (wide && !block_pairs_.empty() && j1 - j0 >= 4) {
        int j = j0;
        if ((j & 1) != 0) {
          blocks_ssse3(row, blocks_.data(), j, j + 1, out + (4 * j - x0));
          ++j;
        }
        pairs_avx2(row, block_pairs_.data(), j / 2, j1 / 2, out + (4 * j - x0));
        if ((j1 & 1) != 0) blocks_ssse3(row, blocks_.data(), j1 - 1, j1, out + (4 * (j1 - 1) - x0));
        horizontal_scalar(row, 4 * j1, x1, out + (4 * j1 - x0));
        return;
      }
#endif
      blocks_ssse3(row, blocks_.data(), j0, j1, out + (4 * j0 - x0));
      horizontal_scalar(row, 4 * j1, x1, out + (4 * j1 - x0));
      return;
    }
  }
#endif
  horizontal_scalar(row, x0, x1, out);
}

void Scaler::scale(const uint32_t* src, int src_pitch, uint32_t* out, int out_pitch,
                   const FrameRect& o) const {
  const FrameRect in =
      clipped(FrameRect{o.x - picture_.x, o.y - picture_.y, o.w, o.h}, picture_.w, picture_.h);
  if (in.w == 0 || in.h == 0) return;
  scale_rows(src, src_pitch, in,
             out + static_cast<std::ptrdiff_t>(picture_.y + in.y) * out_pitch + picture_.x + in.x,
             out_pitch);
}

void Scaler::scale_packed(const uint32_t* src, int src_pitch, uint32_t* to,
                          const FrameRect& o) const {
  const FrameRect in{o.x - picture_.x, o.y - picture_.y, o.w, o.h};
  if (in.w <= 0 || in.h <= 0 || in.x < 0 || in.y < 0 || in.x + in.w > picture_.w ||
      in.y + in.h > picture_.h) {
    return;
  }
  scale_rows(src, src_pitch, in, to, in.w);
}

void Scaler::scale_rows(const uint32_t* src, int src_pitch, const FrameRect& in, uint32_t* first,
                        int out_pitch) const {
  const int x0 = in.x;
  const int x1 = in.x + in.w;
  // Where the rectangle's part of output row y (from the picture's top) starts.
  auto out_row = [&](int y) { return first + static_cast<std::ptrdiff_t>(y - in.y) * out_pitch; };
#ifdef QV_STREAMING_STORES
  // Twice the source's size both ways: each output row is made from its source row afresh,
  // which is in the cache by then, rather than copied from the row above.
  if (x_.doubled && y_.doubled) {
    for (int y = in.y; y < in.y + in.h; ++y) {
      doubled_row<true>(src + static_cast<std::ptrdiff_t>(y >> 1) * src_pitch, x0, x1, out_row(y));
    }
    _mm_sfence();
    return;
  }
#endif
  // The horizontally scaled source rows last made are held in our two buffers, which stay in
  // the cache; every output row is written once from them and never read back, so that a wide
  // rectangle's rows can go out by streaming stores, without reading the old output first.
  int held[2] = {-1, -1};  // the source row in rows_[i]
  int older = 0;           // the buffer made longer ago
  const bool stream = static_cast<int64_t>(in.w) * in.h >= kStreamFrom;
  // The buffer holding source row s, made now in the one that is not `keep` if need be.
  auto made = [&](int s, int keep) -> int {
    for (int i = 0; i < 2; ++i) {
      if (held[i] == s) return i;
    }
    const int i = keep >= 0 ? 1 - keep : older;
    horizontal(src + static_cast<std::ptrdiff_t>(s) * src_pitch, x0, x1, row_buffer(i), stream);
    held[i] = s;
    older = 1 - i;
    return i;
  };
  // The lines of a smaller rectangle's output are asked for all at once before it is written,
  // rather than each when its first pixel is: rows of the window far apart, seldom cached.
  // Rows side by side (a packed rectangle) are one run of memory, which the processor fetches
  // ahead by itself.
  if (!stream && out_pitch != in.w) {
    for (int y = in.y; y < in.y + in.h; ++y) {
      const uint32_t* row = out_row(y);
      for (int x = 0; x < in.w; x += 16) __builtin_prefetch(row + x, 1);
      __builtin_prefetch(row + in.w - 1, 1);
    }
  }
  for (int y = in.y; y < in.y + in.h; ++y) {
    uint32_t* dst = out_row(y);
    const int top = made(y_.a[y], -1);
    if (y_.w[y] == 0) {
      copy_row(row_buffer(top), dst, in.w, stream);
    } else {
      const int bottom = made(y_.b[y], top);
      mix_rows(row_buffer(top), row_buffer(bottom), y_.w[y], dst, in.w, simd_, stream);
    }
  }
#ifdef QV_STREAMING_STORES
  if (stream) _mm_sfence();
#endif
}

}  // namespace qv::picture
