// flash_check.h: the flash check. Frames of 32-bit RGB go in one at a time, as a display shows
// them at its refresh rate; out comes the worst second: how many general flashes and how many
// red flashes it held, where in the picture and when.
//
// What counts, per pixel:
// - a general transition is a change in relative luminance (sRGB, linearised, 0.2126 R +
//   0.7152 G + 0.0722 B) of at least 0.1 against the opposite extreme since the pixel's last
//   transition, where the darker of the two states is below 0.8;
// - a red transition is a change of more than 20 in (R - G - B) x 320 (linear values, negative
//   taken as 0) where the redder state is saturated red: R / (R + G + B) at least 0.8;
// - a flash is a pair of opposing transitions, so a second holds half as many flashes as
//   transitions. A slow fade makes one transition however long it runs.
// What counts, per area: a second holds N transitions when more than a quarter of some field
// has pixels that each made at least N in that second. The field is 341 x 256 pixels of a
// 1024 x 768 screen, a tenth of a typical view; it is scaled to the picture's size on screen.
// Any more than 3 flashes of either kind in a second is over the limit.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/internal.h"

namespace qv::flash {

// The most flashes of either kind that any one second may hold.
constexpr int kMostFlashes = 3;

struct Settings {
  int width = 0;  // the frames' size in pixels
  int height = 0;
  double refresh_hz = 60;  // frames a second
  // The picture's size on a 1024 x 768 screen, in that screen's pixels: the whole screen by
  // default. A picture shown larger makes the field a smaller part of it.
  int shown_width = 1024;
  int shown_height = 768;
};

// A rectangle of the frame: columns x .. x + w - 1 of rows y .. y + h - 1.
struct Area {
  int x = 0, y = 0, w = 0, h = 0;
};

// The worst second of one kind of flash.
struct Worst {
  int transitions = 0;      // in that second; 0 when there was none at all
  int64_t first_frame = 0;  // the second's first frame, counted from 0
  double start_seconds = 0;
  Area area;  // the field they were counted in
  double flashes() const { return transitions / 2.0; }
  bool over_limit() const { return transitions > 2 * kMostFlashes; }
};

struct Report {
  Worst general;
  Worst red;
  int64_t frames = 0;  // frames checked
  double refresh_hz = 60;
  bool over_limit() const { return general.over_limit() || red.over_limit(); }
};

class Checker {
 public:
  // Throws std::invalid_argument, saying why, for a size that is not 1 to 4096 pixels a side, a
  // rate that is not above 0 and at most 480 Hz, or a size on screen that is not positive.
  explicit Checker(const Settings& settings);

  // The next frame: height rows of width pixels 0x..RRGGBB (the top byte is not looked at),
  // the rows `stride` pixels apart.
  void add_frame(const uint32_t* pixels, int stride);
  // The same, where the frame differs from the last only within these rectangles (clipped to
  // it): only they are looked at. The first frame is taken whole.
  void add_frame(const uint32_t* pixels, int stride, const Area* changed, int count);
  // The last frame, shown again for `times` more refreshes, as a display holds a picture that
  // has not changed. Before the first frame it does nothing.
  void repeat_frame(int64_t times = 1);

  Report report() const;
  const Settings& settings() const { return settings_; }
  // The field and the area of it that must flash, in the frame's pixels.
  Area field() const { return {0, 0, field_w_, field_h_}; }
  double area_limit() const { return area_limit_; }

 private:
  // Where each pixel's luminance and redness are between transitions: the extremes since the
  // last, and its direction (+1 up, -1 down, 0 none yet).
  struct Pixel {
    float lum_lo, lum_hi;
    float red_lo, red_hi;
    int8_t lum_dir, red_dir;
    uint8_t hi_red;  // whether the state at red_hi was saturated red
  };
  // The transitions of one kind in the second that ends at this frame.
  struct Measure {
    std::vector<uint16_t> count;  // each pixel's
    // Each frame of that second: which pixels made a transition, one bit each.
    std::vector<std::vector<uint64_t>> made;
    std::vector<uint8_t> made_any;
    std::vector<int64_t> how_many;  // pixels whose count is n, for each n
    Worst worst;
    // The box of the pixels that reached one more transition than the worst in this frame:
    // only a field that meets it can be worse. Empty when x1 < x0.
    int x0 = 0, y0 = 0, x1 = -1, y1 = -1;
    // How many pixels of each block of kBlock x kBlock have one more transition than the worst,
    // or more: what the blocks that a field meets hold is a bound on what it holds.
    std::vector<uint32_t> blocks;
  };
  static constexpr int kBlock = 8;
  // A colour as the check measures it.
  struct Sample {
    float luminance;
    float redness;  // (R - G - B) x 320, at least 0
    bool saturated_red;
  };
  static Sample sample(uint32_t rgb);
  const Sample& sample_cached(uint32_t rgb);

  void start(const uint32_t* pixels, int stride);
  void forget_oldest(Measure& m, int slot);
  void follow(int x, int y, uint32_t rgb, int slot);
  void note(Measure& m, int slot, int x, int y);
  void look_for_worse(Measure& m);
  std::size_t block_of(std::size_t p) const;
  void count_blocks(Measure& m);
  // The most pixels of one more transition than the worst that the blocks a field meets hold.
  int64_t bound(const Measure& m);
  // The field that meets the box of m and holds the most pixels of at least n transitions:
  // their number, and where.
  int64_t densest_field(const Measure& m, int n, Area* where);

  Settings settings_;
  int window_ = 60;  // frames in a second
  int field_w_ = 0, field_h_ = 0;
  double area_limit_ = 0;
  int64_t frames_ = 0;
  std::vector<uint32_t> last_;
  std::vector<Pixel> pixels_;
  Measure general_, red_;
  std::vector<uint32_t> sums_;  // the summed-area table of densest_field and of bound
  int blocks_w_ = 0, blocks_h_ = 0;
  // The samples of the colours seen last, by a hash of the colour.
  static constexpr int kCacheBits = 10;
  std::vector<uint32_t> cached_rgb_;
  std::vector<Sample> cached_;
};

// The worst second of one kind in words: "4.5 flashes (9 transitions) in the second from
// 1.20 s, in the area 213x160 at (0, 160)", or "none".
std::string describe(const Worst& w);
// The report in two lines, one per kind, each ending in a newline.
std::string describe(const Report& r);
// For a report over the limit, its worst seconds in one line without a newline: "flashes more
// than 3 times a second: 13 general flashes in the second from 2.40 s, 5 red flashes in the
// second from 3.10 s" (each kind that passes the limit). Empty within the limit.
std::string over_limit(const Report& r);

}  // namespace qv::flash
