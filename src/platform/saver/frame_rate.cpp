// The screensaver's frame rate and its label (frame_rate.h).

#include "platform/saver/frame_rate.h"

#include <algorithm>
#include <cstdio>

#include "platform/raster/bitmap_font.h"

namespace qv::saver {

// Turns counts into text: tick measures pictures and processor time against a baseline that its
// first call only sets, and draw_label paints the lines it leaves into pixels. Until a full second
// has passed, tick changes nothing and the counts keep growing.
bool FrameRate::tick(double now, double cpu) {
  if (!started_) {
    started_ = true;
    since_ = now;
    cpu_since_ = cpu;
    pictures_ = 0;
    return false;
  }
  const double span = now - since_;
  if (span < 1.0) return false;
  char fps[32];
  char load[32];
  // Dividing by the real span keeps a late call right: 45 pictures over 1.5 seconds give 30.0.
  std::snprintf(fps, sizeof fps, "FPS: %.1f", pictures_ / span);
  std::snprintf(load, sizeof load, "Load: %.1f%%",
                std::max(0.0, 100.0 * (cpu - cpu_since_) / span));
  since_ = now;
  cpu_since_ = cpu;
  pictures_ = 0;
  std::vector<std::string> lines{fps, load};
  // The baseline has already moved on, so equal text only spares the caller a redraw.
  if (lines == lines_) return false;
  lines_ = std::move(lines);
  return true;
}

Label draw_label(const std::vector<std::string>& lines, int scale) {
  Label label;
  if (lines.empty() || scale < 1) return label;
  std::size_t longest = 0;
  for (const std::string& line : lines) longest = std::max(longest, line.size());
  const int cell = raster::kBitmapCell * scale;
  const int rows = static_cast<int>(lines.size());
  // With 8-pixel cells at scale 2, lines of 9 and 10 characters need 10 * 16 + 4 = 164 by 2 * 16 +
  // 3 * 2 = 38 pixels.
  label.width = static_cast<int>(longest) * cell + 2 * scale;
  label.height = rows * cell + (rows + 1) * scale;
  constexpr uint32_t kBlack = 0xFF000000U;
  constexpr uint32_t kWhite = 0xFFFFFFFFU;
  label.pixels.assign(static_cast<std::size_t>(label.width) * label.height, kBlack);
  for (int r = 0; r < rows; ++r) {
    const std::string& line = lines[static_cast<std::size_t>(r)];
    const int top = scale + r * (cell + scale);
    for (std::size_t i = 0; i < line.size(); ++i) {
      const uint8_t* glyph = raster::bitmap_glyph(static_cast<unsigned char>(line[i]));
      const int left = scale + static_cast<int>(i) * cell;
      for (int gy = 0; gy < raster::kBitmapCell; ++gy) {
        for (int gx = 0; gx < raster::kBitmapCell; ++gx) {
          // The top bit of a glyph's row is its leftmost pixel.
          if ((glyph[gy] & (0x80 >> gx)) == 0) continue;
          for (int y = 0; y < scale; ++y) {
            uint32_t* row =
                label.pixels.data() + static_cast<std::size_t>(top + gy * scale + y) * label.width;
            std::fill_n(row + left + gx * scale, scale, kWhite);
          }
        }
      }
    }
  }
  return label;
}

}  // namespace qv::saver
