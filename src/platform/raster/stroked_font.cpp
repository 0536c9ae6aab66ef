// The reader of the Hershey .jhf glyph format and the stroked fonts built into the binary.

#include "platform/raster/stroked_font.h"

#include <algorithm>
#include <climits>
#include <memory>

namespace qv::raster {

// The bytes of rowmant.jhf, rowmans.jhf and timesr.jhf, generated at build time by
// cmake/font.cmake.
extern const unsigned char kTriplexFontFile[];
extern const std::size_t kTriplexFontFileSize;
extern const unsigned char kSimplexFontFile[];
extern const std::size_t kSimplexFontFileSize;
extern const unsigned char kComplexFontFile[];
extern const std::size_t kComplexFontFileSize;

namespace {

constexpr int kGlyphs = StrokedFont::kLast - StrokedFont::kFirst + 1;

bool g_available = true;

// Walks the text of a .jhf file record by record; a record may continue over line ends.
class JhfCursor {
 public:
  explicit JhfCursor(std::string_view text) : text_(text) {}

  bool at_end() {
    skip_line_ends();
    return pos_ >= text_.size();
  }
  void skip_line_ends() {
    while (pos_ < text_.size() && (text_[pos_] == '\n' || text_[pos_] == '\r')) ++pos_;
  }
  // A right-aligned decimal field of the record's header (spaces before the digits).
  bool number(int columns, int* value) {
    if (text_.size() - pos_ < static_cast<std::size_t>(columns)) return false;
    int v = 0;
    bool digits = false;
    for (int i = 0; i < columns; ++i) {
      const char c = text_[pos_++];
      if (c == ' ' && !digits) continue;
      if (c < '0' || c > '9') return false;
      v = v * 10 + (c - '0');
      digits = true;
    }
    *value = v;
    return digits;
  }
  // One coordinate pair of the record.
  bool pair(char* a, char* b) { return next(a) && next(b); }

 private:
  bool next(char* c) {
    skip_line_ends();
    if (pos_ >= text_.size()) return false;
    *c = text_[pos_++];
    return true;
  }

  std::string_view text_;
  std::size_t pos_ = 0;
};

// Coordinates are characters offset from 'R'; the pair " R" lifts the pen.
constexpr int coordinate(char c) {
  return c - 'R';
}
constexpr bool is_coordinate(char c) {
  return c > ' ' && c <= '~';
}

std::unique_ptr<StrokedFont> load_builtin(std::string_view file) {
  auto font = std::make_unique<StrokedFont>();
  std::string why;
  if (!read_jhf(file, font.get(), &why)) return nullptr;
  return font;
}

// The triplex font, read once for its users here and behind triplex_font().
const StrokedFont* loaded_triplex() {
  static const std::unique_ptr<StrokedFont> font = load_builtin(triplex_font_file());
  return font.get();
}

std::string_view simplex_font_file() {
  return std::string_view(reinterpret_cast<const char*>(kSimplexFontFile), kSimplexFontFileSize);
}

std::string_view complex_font_file() {
  return std::string_view(reinterpret_cast<const char*>(kComplexFontFile), kComplexFontFileSize);
}

// Gives the glyphs of *font the metrics of `metrics`: each glyph takes the advance of the same
// character there, its strokes moved across to keep it centred in that advance, and the font
// takes its height. Text written in either then lays out the same.
void fit_metrics(const StrokedFont& metrics, StrokedFont* font) {
  for (int g = 0; g < kGlyphs; ++g) {
    StrokedGlyph& glyph = font->glyphs[g];
    const int advance = metrics.glyphs[g].advance;
    const int shift = (advance - glyph.advance) / 2;
    for (uint32_t i = glyph.first; i < glyph.first + glyph.count; ++i)
      font->points[i].x = static_cast<int16_t>(font->points[i].x + shift);
    glyph.advance = advance;
  }
  font->height = metrics.height;
}

const StrokedGlyph& glyph_of(const StrokedFont& font, char ch) {
  return *font.glyph(static_cast<unsigned char>(ch));
}

// The vertices of a character's glyph.
std::vector<StrokePoint> strokes_of(const StrokedFont& font, char ch) {
  const StrokedGlyph& g = glyph_of(font, ch);
  const auto first = font.points.begin() + g.first;
  return std::vector<StrokePoint>(first, first + g.count);
}

// The strokes of a character's glyph that run straight across from one vertex to the next:
// the serif bars of a capital.
std::vector<StrokePoint> bars_of(const StrokedFont& font, char ch) {
  const std::vector<StrokePoint> all = strokes_of(font, ch);
  std::vector<StrokePoint> bars;
  for (std::size_t i = 0; i + 1 < all.size(); ++i) {
    const bool two_vertices = i + 2 == all.size() || all[i + 2].pen_up;
    if (all[i].pen_up && !all[i + 1].pen_up && two_vertices && all[i].y == all[i + 1].y) {
      bars.push_back(all[i]);
      bars.push_back(all[i + 1]);
    }
  }
  return bars;
}

// Gives a character of *font the strokes and the advance given. The vertices go to the end of
// the font's list, so that each glyph's vertices stay together.
void set_glyph(StrokedFont* font, char ch, const std::vector<StrokePoint>& strokes, int advance) {
  StrokedGlyph& g = font->glyphs[static_cast<unsigned char>(ch) - StrokedFont::kFirst];
  g.first = static_cast<uint32_t>(font->points.size());
  g.count = static_cast<uint32_t>(strokes.size());
  g.advance = advance;
  font->points.insert(font->points.end(), strokes.begin(), strokes.end());
}

// Simplex, with two glyphs changed so that they keep apart from their look-alikes at the small
// size: the grave accent is complex's short slant down to the right (simplex's is an
// apostrophe turned round, and the two fall into the same blot), and the capital I gets the
// triplex serif bars (a bare stem is the lower-case l).
std::unique_ptr<StrokedFont> load_small_text_font() {
  const StrokedFont* triplex = loaded_triplex();
  const std::unique_ptr<StrokedFont> complex = load_builtin(complex_font_file());
  std::unique_ptr<StrokedFont> font = load_builtin(simplex_font_file());
  if (!triplex || !complex || !font) return nullptr;
  set_glyph(font.get(), '`', strokes_of(*complex, '`'), glyph_of(*complex, '`').advance);
  fit_metrics(*triplex, font.get());
  std::vector<StrokePoint> capital_i = strokes_of(*font, 'I');
  const std::vector<StrokePoint> serifs = bars_of(*triplex, 'I');
  capital_i.insert(capital_i.end(), serifs.begin(), serifs.end());
  set_glyph(font.get(), 'I', capital_i, glyph_of(*font, 'I').advance);
  return font;
}

}  // namespace

bool read_jhf(std::string_view text, StrokedFont* font, std::string* why) {
  JhfCursor in(text);
  std::vector<StrokePoint> points;
  std::vector<int> raw_y;  // y as read, made relative to the capitals' top once that is known
  StrokedGlyph glyphs[kGlyphs];
  for (int g = 0; g < kGlyphs; ++g) {
    const char ch = static_cast<char>(StrokedFont::kFirst + g);
    const std::string where = "glyph " + std::to_string(g + 1) + " ('" + ch + "')";
    if (in.at_end()) {
      *why = "the font ends before " + where;
      return false;
    }
    int number = 0;
    int count = 0;
    if (!in.number(5, &number) || !in.number(3, &count) || count < 1) {
      *why = where + " has no valid header";
      return false;
    }
    char l = 0;
    char r = 0;
    if (!in.pair(&l, &r) || !is_coordinate(l) || !is_coordinate(r)) {
      *why = where + " has no valid extent";
      return false;
    }
    const int left = coordinate(l);
    int right = coordinate(r);
    StrokedGlyph& glyph = glyphs[g];
    glyph.first = static_cast<uint32_t>(points.size());
    bool pen_up = true;
    int min_x = INT_MAX;
    int max_x = INT_MIN;
    for (int v = 1; v < count; ++v) {
      char a = 0;
      char b = 0;
      if (!in.pair(&a, &b)) {
        *why = where + " ends after " + std::to_string(v) + " of its " + std::to_string(count) +
               " vertices";
        return false;
      }
      if (a == ' ' && b == 'R') {
        pen_up = true;
        continue;
      }
      if (!is_coordinate(a) || !is_coordinate(b)) {
        *why = where + " has a vertex out of range";
        return false;
      }
      const int x = coordinate(a);
      min_x = std::min(min_x, x);
      max_x = std::max(max_x, x);
      points.push_back(StrokePoint{static_cast<int16_t>(x - left), 0, pen_up});
      raw_y.push_back(coordinate(b));
      pen_up = false;
    }
    glyph.count = static_cast<uint32_t>(points.size()) - glyph.first;
    // Triplex 'J' gives its right extent equal to its left one, which would set the next
    // character on top of it; a glyph whose strokes reach past its right extent gets the same
    // bearing on the right as on the left.
    if (glyph.count > 0 && max_x > right) right = max_x + (min_x - left);
    glyph.advance = std::max(0, right - left);
  }

  // The line's height runs from the top of the capitals to the bottom of the descenders.
  int top = INT_MAX;
  int bottom = INT_MIN;
  auto extend = [&](char first, char last, bool is_top) {
    for (char c = first; c <= last; ++c) {
      const StrokedGlyph& glyph = glyphs[c - StrokedFont::kFirst];
      for (uint32_t i = glyph.first; i < glyph.first + glyph.count; ++i) {
        if (is_top) top = std::min(top, raw_y[i]);
        if (!is_top && std::string_view("gjpqy").find(c) != std::string_view::npos) {
          bottom = std::max(bottom, raw_y[i]);
        }
      }
    }
  };
  extend('A', 'Z', true);
  extend('a', 'z', false);
  if (top == INT_MAX || bottom == INT_MIN || bottom <= top) {
    *why = "the font has no capitals or no descenders";
    return false;
  }
  for (std::size_t i = 0; i < points.size(); ++i)
    points[i].y = static_cast<int16_t>(raw_y[i] - top);

  std::copy(std::begin(glyphs), std::end(glyphs), font->glyphs);
  font->points = std::move(points);
  font->height = bottom - top;
  return true;
}

std::string_view triplex_font_file() {
  return std::string_view(reinterpret_cast<const char*>(kTriplexFontFile), kTriplexFontFileSize);
}

const StrokedFont* triplex_font() {
  return g_available ? loaded_triplex() : nullptr;
}

const StrokedFont* small_text_font() {
  static const std::unique_ptr<StrokedFont> font = load_small_text_font();
  return g_available ? font.get() : nullptr;
}

void set_stroked_font_available(bool available) {
  g_available = available;
}

}  // namespace qv::raster
