// stroked_font.h: the stroked triplex font behind settextstyle(TRIPLEX_FONT, ...): a reader of
// the Hershey .jhf glyph format, the triplex font built into the binary, and the single-stroke
// glyphs drawn in its place where it is too small. Platform-internal.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/internal.h"

namespace qv::raster {

// One vertex of a glyph in font units: x to the right of the glyph's left edge, y downwards
// from the top of the capitals. A vertex with pen_up starts a new stroke; any other is joined to
// the vertex before it.
struct StrokePoint {
  int16_t x, y;
  bool pen_up;
};

struct StrokedGlyph {
  int advance = 0;     // width in font units, from the glyph's left and right extents
  uint32_t first = 0;  // index of its first vertex in StrokedFont::points
  uint32_t count = 0;  // number of vertices
};

// The printable ASCII characters ' ' to '~', in order.
struct StrokedFont {
  static constexpr int kFirst = ' ';
  static constexpr int kLast = '~';
  StrokedGlyph glyphs[kLast - kFirst + 1];
  std::vector<StrokePoint> points;
  int height = 0;  // top of the capitals to the bottom of the descenders, in font units

  // The glyph of a character, or null for one the font does not have.
  const StrokedGlyph* glyph(unsigned char ch) const {
    return ch >= kFirst && ch <= kLast ? &glyphs[ch - kFirst] : nullptr;
  }
};

// Reads a font in the .jhf format: one glyph a record, the glyph's number in five columns, its
// vertex count in three, then that many vertices as pairs of characters offset from 'R' (a
// record may run on over line ends). The first pair is the glyph's left and right extent; the
// pair " R" lifts the pen. The first 95 records are the characters ' ' to '~'. Returns false
// with the reason in *why when the text is not such a font.
bool read_jhf(std::string_view text, StrokedFont* font, std::string* why);

// The text of the triplex font file built into the binary.
std::string_view triplex_font_file();

// The triplex font built into the binary, read at its first use; null when it cannot be had.
const StrokedFont* triplex_font();

// The single-stroke simplex glyphs, fitted to the triplex font's metrics: the strokes that small
// triplex text is drawn with, where its three strokes a stem would fall into one blot. Two of
// them are changed to keep apart from their look-alikes: the grave accent is complex's, and
// the capital I has the triplex serif bars. Null when a font cannot be had.
const StrokedFont* small_text_font();

// Makes the built-in font unavailable (false) or available again (true), as if its data could
// not be read. For tests of the fallback to the 8 x 8 font.
void set_stroked_font_available(bool available);

}  // namespace qv::raster
