// Text calls of graphics.h: the stroked triplex font (TRIPLEX_FONT) and the built-in 8 x 8
// bitmap font (DEFAULT_FONT). Text is always written horizontally, in the drawing colour, in
// copy mode whatever the line write mode, clipped like every figure; it costs emulated time
// like a line, per pixel written, after a fixed cost per call.
//
// (x, y) of outtextxy is the top-left of the text: the top of the capitals for the stroked font,
// the top of the cell for the bitmap font. One font unit is one pixel at factor 1. The stroked
// font is scaled by the user factors multx/divx across and multy/divy down when its size is 0,
// and n times when its size is n; the bitmap font n times at size n.
//
// Where the triplex capitals would stand under 6 pixels, its three strokes a stem fall within a
// pixel of each other and blot into shapes that hang on where they land on the grid: there the
// text is drawn with the single-stroke simplex glyphs instead, fitted to the triplex metrics so
// that widths, heights and layout stay as they are, with every vertex on its nearest pixel.

#include <algorithm>
#include <climits>
#include <cstring>

#include "platform/core/emulated_time.h"
#include "platform/graphics.h"
#include "platform/raster/bitmap_font.h"
#include "platform/raster/preamble.h"
#include "platform/raster/stroked_font.h"

namespace qv {
namespace {

using raster::Rect;
using raster::StrokedFont;
using raster::StrokedGlyph;

struct Scale {
  int64_t mx, dx, my, dy;  // dx and dy are positive
};

// p / d rounded down, for d > 0.
int64_t floor_div(int64_t p, int64_t d) {
  return p >= 0 ? p / d : -((-p + d - 1) / d);
}

// u * m / d rounded down.
int64_t scaled(int64_t u, int64_t m, int64_t d) {
  return floor_div(u * m, d);
}

// A stroke vertex's pixel. Shrunk, a font unit is sampled at its middle rather than its top-left
// edge, so that the three strokes of a triplex stem do not all collapse onto one side; the
// first unit stays on the text's first pixel. Enlarged, units map to pixels exactly.
int64_t vertex(int64_t u, int64_t m, int64_t d) {
  const int64_t bias = m > 0 && m < d ? (d - m) / 2 : 0;
  return floor_div(u * m + bias, d);
}

// A stroke vertex's pixel in small text: the nearest one, so that a single stroke lands where
// it lies and strokes of the same length come out the same length wherever they fall.
int64_t nearest(int64_t u, int64_t m, int64_t d) {
  return floor_div(u * m + d / 2, d);
}

// The triplex capitals run from the top of the line to the baseline, 21 font units.
constexpr int64_t kCapitalUnits = 21;
// Below this many pixels for the capitals the triplex strokes are drawn as simplex ones.
constexpr int64_t kSmallCapitals = 6;

// Whether text at this scale is small enough for the single-stroke glyphs.
bool small_text(const Scale& k) {
  const int64_t my = k.my < 0 ? -k.my : k.my;
  return kCapitalUnits * my < kSmallCapitals * k.dy;
}

// Keeps far-off strokes of a huge text within the range draw_line walks in.
int to_pixel(int64_t v) {
  return static_cast<int>(std::clamp<int64_t>(v, -65536, 65536));
}

// The stroked font in force, or null when text is written in the bitmap font.
const StrokedFont* stroked_font(const raster::TextSettings& t) {
  return t.font == TRIPLEX_FONT ? raster::triplex_font() : nullptr;
}

Scale stroked_scale(const raster::TextSettings& t) {
  if (t.charsize == 0) return Scale{t.multx, t.divx, t.multy, t.divy};
  return Scale{t.charsize, 1, t.charsize, 1};
}

int bitmap_size(const raster::TextSettings& t) {
  return std::max(1, t.charsize);
}

// Characters the font does not have take the room of a space and draw nothing.
const StrokedGlyph& glyph_or_space(const StrokedFont& f, unsigned char ch) {
  const StrokedGlyph* g = f.glyph(ch);
  return g ? *g : *f.glyph(' ');
}

int64_t stroked_units(const StrokedFont& f, const char* s) {
  int64_t units = 0;
  for (; *s; ++s) units += glyph_or_space(f, static_cast<unsigned char>(*s)).advance;
  return units;
}

int draw_stroked(const StrokedFont& triplex, const Scale& k, int64_t x, int64_t y, const char* s,
                 const Rect& clip, uint8_t c) {
  const StrokedFont* small = small_text(k) ? raster::small_text_font() : nullptr;
  const StrokedFont& f = small ? *small : triplex;
  const auto place = small ? nearest : vertex;
  int written = 0;
  int64_t pen = 0;  // font units from the left of the text
  for (; *s; ++s) {
    const StrokedGlyph& g = glyph_or_space(f, static_cast<unsigned char>(*s));
    const raster::StrokePoint* p = f.points.data() + g.first;
    int px = 0;
    int py = 0;
    for (uint32_t i = 0; i < g.count; ++i, ++p) {
      const int nx = to_pixel(x + place(pen + p->x, k.mx, k.dx));
      const int ny = to_pixel(y + place(p->y, k.my, k.dy));
      if (!p->pen_up) written += raster::draw_line(px, py, nx, ny, clip, c, COPY_PUT);
      px = nx;
      py = ny;
    }
    pen += g.advance;
  }
  return written;
}

int draw_bitmap(int size, int64_t x, int64_t y, const char* s, const Rect& clip, uint8_t c) {
  raster::State& st = raster::state();
  uint8_t* base = st.page_data();
  const int64_t cell = int64_t{raster::kBitmapCell} * size;
  int written = 0;
  for (int64_t gx = x; *s; ++s, gx += cell) {
    const int64_t left = std::max<int64_t>(gx, clip.left);
    const int64_t right = std::min<int64_t>(gx + cell - 1, clip.right);
    const int64_t top = std::max<int64_t>(y, clip.top);
    const int64_t bottom = std::min<int64_t>(y + cell - 1, clip.bottom);
    if (left > right || top > bottom) continue;
    const uint8_t* rows = raster::bitmap_glyph(static_cast<unsigned char>(*s));
    for (int64_t py = top; py <= bottom; ++py) {
      const unsigned bits = rows[(py - y) / size];
      if (bits == 0) continue;
      uint8_t* row = base + py * st.width;
      // The glyph's column moves on every `size` pixels: counted, not divided out per pixel.
      int64_t column = (left - gx) / size;
      int64_t within = (left - gx) % size;
      for (int64_t px = left; px <= right; ++px) {
        if (bits & (0x80u >> column)) {
          row[px] = c;
          ++written;
        }
        if (++within == size) {
          within = 0;
          ++column;
        }
      }
    }
  }
  return written;
}

}  // namespace

// A divisor of 0 would scale by an infinite factor: such a call is refused and the factors
// before it stay. Negative divisors carry their sign to the multiplier.
void setusercharsize(int multx, int divx, int multy, int divy) {
  emu::charge(emu::kCallSetting);
  if (divx == 0 || divy == 0) return;
  auto& t = raster::state().text;
  t.multx = divx < 0 ? -multx : multx;
  t.divx = divx < 0 ? -divx : divx;
  t.multy = divy < 0 ? -multy : multy;
  t.divy = divy < 0 ? -divy : divy;
}

// A font that cannot be had is replaced by the bitmap font at size 1, silently: the text that
// follows is written smaller or larger, but it is written. Negative sizes count as 1.
void settextstyle(int font, int direction, int charsize) {
  emu::charge(emu::kCallSetting);
  auto& t = raster::state().text;
  t.direction = direction;
  const int size = charsize < 0 ? 1 : charsize;
  if (font == TRIPLEX_FONT && raster::triplex_font()) {
    t.font = TRIPLEX_FONT;
    t.charsize = size;
  } else if (font == DEFAULT_FONT) {
    t.font = DEFAULT_FONT;
    t.charsize = std::max(1, size);
  } else {
    t.font = DEFAULT_FONT;
    t.charsize = 1;
  }
}

void outtextxy(int x, int y, const char* textstring) {
  if (!raster::ready()) return;
  raster::State& s = raster::state();
  const Rect clip = s.clip();
  const uint8_t c = raster::colour_number(s.color);
  const raster::Point at = raster::screen_point(x, y);
  const int64_t sx = at.x;
  const int64_t sy = at.y;
  int written = 0;
  if (!clip.empty()) {
    if (const StrokedFont* f = stroked_font(s.text)) {
      written = draw_stroked(*f, stroked_scale(s.text), sx, sy, textstring, clip, c);
    } else {
      written = draw_bitmap(bitmap_size(s.text), sx, sy, textstring, clip, c);
    }
  }
  // A text's pixels lie within the clip rectangle; text is rare enough (the help screen) that
  // the whole of it is taken rather than working out the strokes' extent.
  if (written > 0) s.touched(clip);
  emu::charge(emu::kCallText + written * emu::kPixelStroke);
}

int textwidth(const char* textstring) {
  const auto& t = raster::state().text;
  int64_t w = 0;
  if (const StrokedFont* f = stroked_font(t)) {
    const Scale k = stroked_scale(t);
    w = scaled(stroked_units(*f, textstring), k.mx, k.dx);
  } else {
    w = int64_t{raster::kBitmapCell} * bitmap_size(t) *
        static_cast<int64_t>(std::strlen(textstring));
  }
  return static_cast<int>(std::clamp<int64_t>(w, INT_MIN, INT_MAX));
}

// The height of a line, whatever its characters.
int textheight(const char* /*textstring*/) {
  const auto& t = raster::state().text;
  int64_t h = 0;
  if (const StrokedFont* f = stroked_font(t)) {
    const Scale k = stroked_scale(t);
    h = scaled(f->height, k.my, k.dy);
  } else {
    h = int64_t{raster::kBitmapCell} * bitmap_size(t);
  }
  return static_cast<int>(std::clamp<int64_t>(h, INT_MIN, INT_MAX));
}

}  // namespace qv
