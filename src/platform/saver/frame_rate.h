// frame_rate.h: the frame rate that the screensaver shows in a corner of its window when asked
// (--fps): how many pictures it showed a second, and the share of one processor core it took,
// each measured over the last whole second; and the label that shows them, in our own 8 x 8
// font, white on black, for the backend to put over the picture. Pure code, no X: the unit
// tests check it. Platform-internal.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/internal.h"

namespace qv::saver {

class FrameRate {
 public:
  // A picture was shown.
  void shown() { ++pictures_; }
  // The clock has reached `now` (seconds), when the process had used `cpu` seconds of
  // processor time: at each whole second since the last figures, new ones. True when the
  // label's text changed.
  bool tick(double now, double cpu);
  // The label's lines; none before the first second has passed.
  const std::vector<std::string>& lines() const { return lines_; }

 private:
  bool started_ = false;
  double since_ = 0;      // the start of the second being counted
  double cpu_since_ = 0;  // the processor time then
  int pictures_ = 0;      // pictures shown since then
  std::vector<std::string> lines_;
};

// A picture of text: 0xAARRGGBB words, `width` x `height`, row by row.
struct Label {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> pixels;
};

// The lines in white on a black box, each character 8 x 8 pixels times `scale`, with a margin
// of `scale` pixels all round and between lines; empty for no lines.
Label draw_label(const std::vector<std::string>& lines, int scale);

}  // namespace qv::saver
