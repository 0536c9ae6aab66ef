// blocks.h: whole-pixel scaling of a picture's colour numbers, where every output pixel is one
// source pixel, so that the 16 colours stay exact. Each source pixel becomes a block of
// `factor` x `factor` output pixels; a 640x350 picture can also be stretched to the 4:3 shape
// of 640x480, each output row taking the source row under its middle (so rows are repeated
// once or twice, never mixed). What the recorder uses for files that hold no pixel shape.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/core/backend.h"

namespace qv::picture {

class BlockScaler {
 public:
  // A source of sw x sh pixels, each `factor` (1 or more) times as wide and tall; when
  // `four_thirds`, the rows are stretched so that the output is 3/4 as tall as wide.
  void configure(int sw, int sh, int factor, bool four_thirds);
  int output_width() const { return static_cast<int>(column_.size()); }
  int output_height() const { return static_cast<int>(row_.size()); }
  // The source row of output row y, and the source column of output column x.
  int source_row(int y) const { return row_[static_cast<std::size_t>(y)]; }
  int source_column(int x) const { return column_[static_cast<std::size_t>(x)]; }
  // Writes the output's colour numbers, rows `pitch` bytes apart, from the source's, rows
  // `src_pitch` bytes apart; the same mapping applied through `lut` (16 entries, a byte per
  // colour number) when it is not null.
  void scale(const uint8_t* src, int src_pitch, uint8_t* out, int pitch,
             const uint8_t* lut = nullptr) const;
  // Whether the output is the source itself (factor 1, no stretch).
  bool identity() const { return identity_; }

 private:
  std::vector<int> column_, row_;
  int factor_ = 1;
  bool identity_ = true;
};

}  // namespace qv::picture
