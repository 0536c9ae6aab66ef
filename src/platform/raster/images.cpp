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

void fill_rect(const Rect& area, uint8_t c) {
  const int w = area.right - area.left + 1;
  uint8_t* row = pixel_at(area.left, area.top);
  for (int y = area.top; y <= area.bottom; ++y, row += g_state.width) std::memset(row, c, w);
}

namespace {

// One row of an image combined into the page. Each operation works on every byte alone, so a
// 16-byte vector takes sixteen pixels at once, and a 64-bit word eight.
using Pixels16 = uint64_t __attribute__((vector_size(16)));

template <class Op>
void combine_row(uint8_t* dst, const uint8_t* src, int w, Op op) {
  int i = 0;
  for (; i + 16 <= w; i += 16) {
    Pixels16 d;
    Pixels16 v;
    std::memcpy(&d, dst + i, sizeof d);
    std::memcpy(&v, src + i, sizeof v);
    d = op(d, v);
    std::memcpy(dst + i, &d, sizeof d);
  }
  for (; i + 8 <= w; i += 8) {
    uint64_t d = 0;
    uint64_t v = 0;
    std::memcpy(&d, dst + i, sizeof d);
    std::memcpy(&v, src + i, sizeof v);
    d = op(d, v);
    std::memcpy(dst + i, &d, sizeof d);
  }
  for (; i < w; ++i) dst[i] = static_cast<uint8_t>(op(uint64_t{dst[i]}, uint64_t{src[i]}));
}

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
    for (int y = 0; y < rows; ++y) {
      uint8_t* dst = raster::pixel_at(l, t + y);
      const uint8_t* row = src + static_cast<std::ptrdiff_t>(y) * w;
      switch (op) {
        case XOR_PUT:
          raster::combine_row(dst, row, w, [](auto d, auto v) { return d ^ v; });
          break;
        case OR_PUT:
          raster::combine_row(dst, row, w, [](auto d, auto v) { return d | v; });
          break;
        case AND_PUT:
          raster::combine_row(dst, row, w, [](auto d, auto v) { return d & v; });
          break;
        case NOT_PUT:
          raster::combine_row(dst, row, w, [](auto, auto v) { return ~v & 0x0F0F0F0F0F0F0F0Fu; });
          break;
        default:
          std::memcpy(dst, row, w);
          break;
      }
    }
    n = int64_t{rows} * w;
    g_state.touched(Rect{l, t, l + w - 1, t + rows - 1});
  }
  emu::charge(emu::kCallImage + n * emu::kPixelImage);
}

}  // namespace qv
