// Images and bars: filled rectangles (bar and the clearing calls), and getimage and putimage in
// their five operations.

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "platform/core/emulated_time.h"
#include "platform/graphics.h"
#include "platform/raster/preamble.h"

namespace qv {
namespace raster {

namespace {

// Rows are worked in chunks of 16, 8, 4 or 2 bytes, each operation on every byte alone, so a
// chunk takes that many pixels at once. A row's last chunk ends at the row's end and may
// overlap the one before it; it is worked out before any chunk of the row is stored and stored
// last, so that its overlapping bytes come out exactly as the others do, even in XOR. With
// that, a row of any width from 2 up takes whole chunks only, with no loop of single bytes, and
// a narrow row takes two chunks and no loop at all.
using Pixels16 = uint8_t __attribute__((vector_size(16)));

template <class V>
V load(const uint8_t* p) {
  V v;
  std::memcpy(&v, p, sizeof v);
  return v;
}
template <class V>
void store(uint8_t* p, const V& v) {
  std::memcpy(p, &v, sizeof v);
}
// A chunk with every byte b.
template <class V>
V splat(uint8_t b) {
  V v;
  std::memset(&v, b, sizeof v);
  return v;
}

// Combines w >= sizeof(V) pixels of src into dst by op(page chunk, image chunk).
template <class V, class Op>
inline void combine_chunks(uint8_t* dst, const uint8_t* src, int w, Op op) {
  constexpr int n = sizeof(V);
  const V tail = op(load<V>(dst + w - n), load<V>(src + w - n));
  for (int i = 0; i + n < w; i += n) store(dst + i, op(load<V>(dst + i), load<V>(src + i)));
  store(dst + w - n, tail);
}

template <class Op>
inline void combine_row(uint8_t* dst, const uint8_t* src, int w, Op op) {
  if (w >= 16) {
    combine_chunks<Pixels16>(dst, src, w, op);
  } else if (w >= 8) {
    combine_chunks<uint64_t>(dst, src, w, op);
  } else if (w >= 4) {
    combine_chunks<uint32_t>(dst, src, w, op);
  } else if (w >= 2) {
    combine_chunks<uint16_t>(dst, src, w, op);
  } else {
    *dst = op(*dst, *src);
  }
}

// The operations of putimage on a chunk of any width: the page's chunk d, the image's v.
struct CopyOp {
  template <class V>
  V operator()(V, V v) const {
    return v;
  }
};
struct XorOp {
  template <class V>
  V operator()(V d, V v) const {
    return static_cast<V>(d ^ v);
  }
};
struct OrOp {
  template <class V>
  V operator()(V d, V v) const {
    return static_cast<V>(d | v);
  }
};
struct AndOp {
  template <class V>
  V operator()(V d, V v) const {
    return static_cast<V>(d & v);
  }
};
// The image's colours inverted, within the four bits a colour number has.
struct NotOp {
  template <class V>
  V operator()(V, V v) const {
    return static_cast<V>(~v & splat<V>(0x0F));
  }
};

// Puts `rows` rows of an image w pixels wide at dst, on a page `pitch` bytes wide.
template <class Op>
void put_rows_chunked(uint8_t* dst, std::ptrdiff_t pitch, const uint8_t* src, int w, int rows) {
  for (int y = 0; y < rows; ++y, dst += pitch, src += w) combine_row(dst, src, w, Op{});
}

#if (defined(__x86_64__) || defined(__i386__)) && !defined(__wasm__)
// Rows of 32 pixels and more in chunks of 32 bytes where the processor has AVX2 (asked once, at
// run time): a 59-pixel row then takes two chunks rather than four, half the loads and stores
// of the 16-byte ones. The chunks are the same operations on every byte, so not one pixel
// differs.
using Pixels32 = uint8_t __attribute__((vector_size(32)));

// The operation of Op on a chunk of 32 bytes.
template <class Op>
Pixels32 combine32(Pixels32 d, Pixels32 v);
template <>
__attribute__((target("avx2"))) Pixels32 combine32<CopyOp>(Pixels32, Pixels32 v) {
  return v;
}
template <>
__attribute__((target("avx2"))) Pixels32 combine32<XorOp>(Pixels32 d, Pixels32 v) {
  return d ^ v;
}
template <>
__attribute__((target("avx2"))) Pixels32 combine32<OrOp>(Pixels32 d, Pixels32 v) {
  return d | v;
}
template <>
__attribute__((target("avx2"))) Pixels32 combine32<AndOp>(Pixels32 d, Pixels32 v) {
  return d & v;
}
template <>
__attribute__((target("avx2"))) Pixels32 combine32<NotOp>(Pixels32, Pixels32 v) {
  return ~v & static_cast<uint8_t>(0x0F);
}

template <class Op>
__attribute__((target("avx2"))) void put_rows_avx2(uint8_t* dst, std::ptrdiff_t pitch,
                                                   const uint8_t* src, int w, int rows) {
  constexpr int n = sizeof(Pixels32);
  for (int y = 0; y < rows; ++y, dst += pitch, src += w) {
    Pixels32 d;
    Pixels32 v;
    std::memcpy(&d, dst + w - n, n);
    std::memcpy(&v, src + w - n, n);
    const Pixels32 tail = combine32<Op>(d, v);
    for (int i = 0; i + n < w; i += n) {
      std::memcpy(&d, dst + i, n);
      std::memcpy(&v, src + i, n);
      d = combine32<Op>(d, v);
      std::memcpy(dst + i, &d, n);
    }
    std::memcpy(dst + w - n, &tail, n);
  }
}
#endif

template <class Op>
void put_rows(uint8_t* dst, std::ptrdiff_t pitch, const uint8_t* src, int w, int rows) {
#if (defined(__x86_64__) || defined(__i386__)) && !defined(__wasm__)
  if (w >= 32 && has_avx2()) {
    put_rows_avx2<Op>(dst, pitch, src, w, rows);
    return;
  }
#endif
  put_rows_chunked<Op>(dst, pitch, src, w, rows);
}

// Fills w >= sizeof(V) pixels with the chunk v.
template <class V>
inline void fill_chunks(uint8_t* dst, int w, const V& v) {
  constexpr int n = sizeof(V);
  for (int i = 0; i + n < w; i += n) store(dst + i, v);
  store(dst + w - n, v);
}

// Rows this wide and wider are left to memset, whose wider stores beat the chunks there.
constexpr int kWideRow = 128;

}  // namespace

void fill_rect(const Rect& area, uint8_t c) {
  const int w = area.right - area.left + 1;
  const std::ptrdiff_t pitch = g_state.width;
  uint8_t* row = pixel_at(area.left, area.top);
  uint8_t* const end = row + pitch * (area.bottom - area.top + 1);
  if (w >= kWideRow) {
    for (; row != end; row += pitch) std::memset(row, c, w);
  } else if (w >= 16) {
    const Pixels16 v = splat<Pixels16>(c);
    for (; row != end; row += pitch) fill_chunks(row, w, v);
  } else if (w >= 8) {
    const uint64_t v = splat<uint64_t>(c);
    for (; row != end; row += pitch) fill_chunks(row, w, v);
  } else if (w >= 4) {
    const uint32_t v = splat<uint32_t>(c);
    for (; row != end; row += pitch) fill_chunks(row, w, v);
  } else {
    for (; row != end; row += pitch) std::memset(row, c, w);
  }
}

namespace {

struct ImageHeader {
  uint16_t width_minus_1;
  uint16_t height_minus_1;
};

// Bytes of an image of the rectangle with these corners (in either order), or 0 when the count
// does not fit an unsigned: such an image has no buffer, and getimage leaves it alone.
unsigned image_bytes(int left, int top, int right, int bottom) {
  const uint64_t w = static_cast<uint64_t>(std::abs(arg16(right) - arg16(left))) + 1;
  const uint64_t h = static_cast<uint64_t>(std::abs(arg16(bottom) - arg16(top))) + 1;
  const uint64_t bytes = sizeof(ImageHeader) + w * h;
  return bytes > std::numeric_limits<unsigned>::max() ? 0 : static_cast<unsigned>(bytes);
}

}  // namespace
}  // namespace raster

using raster::colour_number;
using raster::g_state;
using raster::Rect;

void clearviewport() {
  if (!raster::ready()) return;
  const Rect& v = g_state.view;
  raster::fill_rect(v, 0);
  g_state.touched(v);
  emu::charge(emu::kCallImage +
              int64_t{v.right - v.left + 1} * (v.bottom - v.top + 1) * emu::kPixelFill);
}

void cleardevice() {
  if (!raster::ready()) return;
  raster::fill_rect(g_state.screen(), 0);
  g_state.touched(g_state.screen());
  emu::charge(emu::kCallImage + int64_t{g_state.width} * g_state.height * emu::kPixelFill);
}

void bar(int left, int top, int right, int bottom) {
  if (!raster::ready()) return;
  const Rect area = raster::screen_rect(left, top, right, bottom).intersect(g_state.clip());
  int64_t n = 0;
  if (!area.empty()) {
    const uint8_t fc = g_state.fill_pattern == EMPTY_FILL ? 0 : colour_number(g_state.fill_color);
    raster::fill_rect(area, fc);
    g_state.touched(area);
    n = int64_t{area.right - area.left + 1} * (area.bottom - area.top + 1);
  }
  emu::charge(emu::kCallImage + n * emu::kPixelFill);
}

unsigned imagesize(int left, int top, int right, int bottom) {
  return raster::image_bytes(left, top, right, bottom);
}

// Corners in either order; pixels outside the screen read as colour 0.
void getimage(int left, int top, int right, int bottom, void* bitmap) {
  if (!raster::ready()) return;
  if (bitmap == nullptr || raster::image_bytes(left, top, right, bottom) == 0) {
    g_state.error = grError;
    return;
  }
  const Rect box = raster::screen_rect(left, top, right, bottom);
  const int w = box.right - box.left + 1;
  const int h = box.bottom - box.top + 1;
  auto* header = static_cast<raster::ImageHeader*>(bitmap);
  header->width_minus_1 = static_cast<uint16_t>(w - 1);
  header->height_minus_1 = static_cast<uint16_t>(h - 1);
  uint8_t* out = static_cast<uint8_t*>(bitmap) + sizeof(raster::ImageHeader);
  std::memset(out, 0, static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
  const int l = box.left;
  const int t = box.top;
  const Rect area = box.intersect(g_state.screen());
  int64_t n = 0;
  if (!area.empty()) {
    const int span = area.right - area.left + 1;
    for (int y = area.top; y <= area.bottom; ++y) {
      std::memcpy(out + static_cast<std::ptrdiff_t>(y - t) * w + (area.left - l),
                  raster::pixel_at(area.left, y), span);
    }
    n = int64_t{span} * (area.bottom - area.top + 1);
  }
  // Only the pixels read from the screen cost time; the rest is blank.
  emu::charge(emu::kCallImage + n * emu::kPixelImage);
}

// An image is clipped to the screen only, never to the viewport: one that would start left of or
// above the screen, or reach past its right edge, is not drawn at all; one that reaches below the
// screen is cut at the bottom.
void putimage(int left, int top, const void* bitmap, int op) {
  if (!raster::ready() || bitmap == nullptr) return;
  const auto* header = static_cast<const raster::ImageHeader*>(bitmap);
  const int w = header->width_minus_1 + 1;
  const int h = header->height_minus_1 + 1;
  const uint8_t* src = static_cast<const uint8_t*>(bitmap) + sizeof(raster::ImageHeader);
  const raster::Point at = raster::screen_point(left, top);
  const int l = at.x;
  const int t = at.y;
  int64_t n = 0;
  if (l >= 0 && t >= 0 && l + w - 1 < g_state.width && t < g_state.height) {
    const int rows = std::min(h, g_state.height - t);
    uint8_t* dst = raster::pixel_at(l, t);
    const std::ptrdiff_t pitch = g_state.width;
    switch (op) {
      case XOR_PUT:
        raster::put_rows<raster::XorOp>(dst, pitch, src, w, rows);
        break;
      case OR_PUT:
        raster::put_rows<raster::OrOp>(dst, pitch, src, w, rows);
        break;
      case AND_PUT:
        raster::put_rows<raster::AndOp>(dst, pitch, src, w, rows);
        break;
      case NOT_PUT:
        raster::put_rows<raster::NotOp>(dst, pitch, src, w, rows);
        break;
      default:
        raster::put_rows<raster::CopyOp>(dst, pitch, src, w, rows);
        break;
    }
    n = int64_t{rows} * w;
    g_state.touched(Rect{l, t, l + w - 1, t + rows - 1});
  }
  emu::charge(emu::kCallImage + n * emu::kPixelImage);
}

}  // namespace qv
