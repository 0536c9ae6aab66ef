// scaler.h: the window's picture where no GPU renders. The page is scaled by our own code into
// the window's pixels, crisp and at 4:3: each source pixel to an integer block (the multiple at
// or above the output size), then linear down to the output, worked out once per size as a
// two-tap filter per axis. Only the changed rectangles, grown by the filter's reach, are
// converted and scaled again. Pure code, no SDL calls, so the tests can run it on a buffer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "platform/core/backend.h"

namespace qv::picture {

// The longest side of an output the scaler is asked for. Without a window manager to hold a
// window to its largest size, it can be made as large as the X server allows (32767 x 32767),
// and a window surface of that size would overflow 32-bit arithmetic; 8192 holds any screen
// made today. The window and the screensaver both keep their outputs within it.
constexpr int kMaxSide = 8192;

// The colour of the bars beside the picture, and of an output before its first frame.
constexpr uint32_t kBlack = 0xFF000000u;

// The largest 4:3 rectangle centred in an output of w x h pixels.
FrameRect letterbox(int w, int h);

// The filter for one source size and one output size.
class Scaler {
 public:
  // A source of sw x sh pixels shown in an output of ow x oh; all at least 1.
  void configure(int sw, int sh, int ow, int oh);
  // Where the picture lies in the output.
  const FrameRect& picture() const { return picture_; }
  // The output pixels whose value the source rectangle r takes part in (empty: w or h 0).
  FrameRect reach(const FrameRect& r) const;
  // Computes the output rectangle o (within picture()) from the source in 0xAARRGGBB, rows
  // `src_pitch` pixels apart, into `out`, the output's pixel (0, 0), rows `out_pitch` apart.
  void scale(const uint32_t* src, int src_pitch, uint32_t* out, int out_pitch,
             const FrameRect& o) const;
  // The same for an output rectangle o that lies within picture(), written to `to` with its
  // rows side by side (o.w pixels apart); nothing for any other.
  void scale_packed(const uint32_t* src, int src_pitch, uint32_t* to, const FrameRect& o) const;
  // Paints the output outside the picture black.
  void paint_bars(uint32_t* out, int out_pitch) const;

 private:
  // For each output index along one axis (from the picture's edge): the two source indices it
  // takes and the weight of the second in 1/128 (0: the first alone). And for each source
  // index the first and last output index that take it (last < first: none).
  struct Axis {
    std::vector<int> a, b;
    std::vector<int> w;
    std::vector<int> first, last;
    std::vector<int> blended;  // the output indices whose weight is not 0, in order
    bool doubled = false;      // every output pixel is source pixel i / 2, no mixing
  };
  // Four output pixels of a row at a time: they take their taps from four source pixels from
  // `base` on, picked by byte shuffles that put each channel's two taps side by side, and mix
  // them with the pair of weights of that channel (both 64 where there is one tap).
  struct Block {
    int base;
    uint8_t pairs[2][16];  // the taps of output pixels 0 and 1, then of 2 and 3
    int8_t w[2][16];       // their weights in 1/128, first tap then second
  };
  // Blocks 2p and 2p + 1 side by side, for processors that take two at a time (AVX2).
  struct BlockPair {
    int base[2];
    uint8_t pairs[2][32];
    int8_t w[2][32];
  };
  static Axis make_axis(int src, int dst);
  // The part `in` of the picture (from its top left corner, within it) with its first output
  // pixel at `first`, rows `out_pitch` pixels apart.
  void scale_rows(const uint32_t* src, int src_pitch, const FrameRect& in, uint32_t* first,
                  int out_pitch) const;
  void make_blocks(int src);
  // Output pixels x0 .. x1 - 1 of a source row into `out`, which has room for kRowSlack pixels
  // before it and after them (whole blocks of four reach up to three pixels past the span's
  // ends, and what they write there is not used); `wide` for the rows of a whole picture, where
  // the blocks go two at a time.
  void horizontal(const uint32_t* row, int x0, int x1, uint32_t* out, bool wide) const;
  // Row buffer i (0 or 1) of rows_, past its room in front.
  uint32_t* row_buffer(int i) const { return rows_[i].data() + kRowSlack; }
  void horizontal_scalar(const uint32_t* row, int x0, int x1, uint32_t* out) const;

  int ow_ = 0, oh_ = 0;
  FrameRect picture_{0, 0, 0, 0};
  Axis x_, y_;
  bool simd_ = false;          // whether the four-pixel paths may run (SSSE3)
  std::vector<Block> blocks_;  // for outputs 4j .. 4j + 3 of a row; empty where they do not fit
  std::vector<BlockPair> block_pairs_;  // blocks_ two by two; empty without AVX2
  // Horizontally scaled source rows, for scale(), with kRowSlack pixels of room at either end.
  static constexpr int kRowSlack = 4;
  mutable std::vector<uint32_t> rows_[2];
};

// The window's picture on that path: the last frame in 0xAARRGGBB and the output it is scaled
// into, kept up to date from each frame's changed rectangles.
class SoftwarePicture {
 public:
  // A new output buffer of ow x oh pixels, rows `pitch` pixels apart (a new window size or a new
  // surface): the bars and the whole picture are painted into it anew.
  void set_output(uint32_t* out, int pitch, int ow, int oh);
  // Takes a frame into the output. The output rectangles that changed are put in *sent: all of
  // the output when the frame's size is new.
  void present(const Frame& f, std::vector<FrameRect>* sent);
  // An output of ow x oh pixels that keeps no picture of its own: a buffer handed on to the
  // window system at each present and written anew by the next (present_packed, paint_whole).
  void set_packed_output(int ow, int oh);
  // Takes a frame and writes the output rectangles that changed into `to`, room for `room`
  // pixels, one after another and each with its rows side by side: *sent gets the rectangles
  // and *at where each starts in `to`. False when the whole output is to be sent instead
  // (paint_whole): the frame's size is new, or the rectangles would not fit.
  bool present_packed(const Frame& f, uint32_t* to, std::size_t room, std::vector<FrameRect>* sent,
                      std::vector<std::size_t>* at);
  // The whole output, the bars and the picture of the last frame (black before the first),
  // into `out`, rows `pitch` pixels apart.
  void paint_whole(uint32_t* out, int pitch);
  int output_width() const { return ow_; }
  int output_height() const { return oh_; }

 private:
  void paint_all();
  // The frame into argb_: its changed rectangles converted, or all of it where its size is new
  // (*new_size set, and no rectangles).
  std::span<const FrameRect> take(const Frame& f, bool* new_size);

  Scaler scaler_;
  std::vector<uint32_t> argb_;
  int sw_ = 0, sh_ = 0;
  FrameRect whole_{0, 0, 0, 0};  // the frame's whole, what take() hands on for a frame that
                                 // names no changed rectangles
  uint32_t* out_ = nullptr;
  int pitch_ = 0, ow_ = 0, oh_ = 0;
};

}  // namespace qv::picture
