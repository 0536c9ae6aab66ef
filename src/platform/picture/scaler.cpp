// The scaler's filter for one source and one output size. The look is that of two steps: every
// source pixel copied to a k x k block (k the least integer that makes the picture at least the
// output's size), then a linear filter down to the output, sampling at pixel centres with 16.16
// fixed-point positions and weights in 1/128. Both steps together come to at most two source
// pixels per output pixel along each axis; for most output pixels both are the same one and the
// value is a plain copy, which keeps the picture crisp and the scaling about as fast as writing
// the output. The rows are scaled by scaler_rows.cpp; this file works out, once per size, where
// the picture lies and which taps each output pixel takes.

#include "platform/picture/scaler.h"

#include <algorithm>
#include <climits>
#include <cstdint>

#include "platform/picture/frame_argb.h"

namespace qv::picture {

FrameRect letterbox(int w, int h) {
  int pw = w;
  int ph = w * 3 / 4;
  if (ph > h) {
    ph = h;
    pw = h * 4 / 3;
  }
  return FrameRect{(w - pw) / 2, (h - ph) / 2, pw, ph};
}

Scaler::Axis Scaler::make_axis(int src, int dst) {
  Axis ax;
  ax.a.resize(dst);
  ax.b.resize(dst);
  ax.w.resize(dst);
  ax.first.assign(src, INT_MAX);
  ax.last.assign(src, -1);
  const int k = (dst + src - 1) / src;
  const int64_t t = int64_t{k} * src;  // the size of the integer multiple
  const int64_t step = (t << 16) / dst;
  // The first output pixel's centre in the multiple (half a step, rounded), less half a pixel,
  // so that a position's integer part is the left tap and its fraction the right tap's weight.
  int64_t fp = (step + 1) / 2 - (1 << 15);
  bool all_halves = true;
  for (int i = 0; i < dst; ++i, fp += step) {
    int64_t ua = 0;
    int64_t ub = 0;
    int frac = 0;
    if (fp >= 0) {
      const int64_t idx = fp >> 16;
      if (idx > t - 2) {
        ua = ub = t - 1;
      } else {
        ua = idx;
        ub = idx + 1;
        frac = static_cast<int>((fp >> 9) & 127);
      }
    }
    int a = static_cast<int>(ua / k);
    int b = static_cast<int>(ub / k);
    if (a == b || frac == 0) {
      b = a;
      frac = 0;
    }
    ax.a[i] = a;
    ax.b[i] = b;
    ax.w[i] = frac;
    if (frac != 0) ax.blended.push_back(i);
    all_halves = all_halves && a == i / 2 && frac == 0;
    for (int s = a; s <= b; ++s) {
      ax.first[s] = std::min(ax.first[s], i);
      ax.last[s] = std::max(ax.last[s], i);
    }
  }
  ax.doubled = all_halves;
  return ax;
}

void Scaler::configure(int sw, int sh, int ow, int oh) {
  ow_ = ow;
  oh_ = oh;
  picture_ = letterbox(ow, oh);
  if (picture_.w <= 0 || picture_.h <= 0 || sw <= 0 || sh <= 0) {
    picture_ = FrameRect{0, 0, 0, 0};
    x_ = y_ = Axis{};
    return;
  }
  x_ = make_axis(sw, picture_.w);
  y_ = make_axis(sh, picture_.h);
  simd_ = false;
#ifdef QV_HAVE_SSSE3_PATH
  simd_ = has_ssse3();  // asked once here, not at every row
#endif
  make_blocks(sw);
  for (auto& r : rows_) r.resize(static_cast<std::size_t>(picture_.w) + 2 * kRowSlack);
}

FrameRect Scaler::reach(const FrameRect& r) const {
  const FrameRect on =
      clipped(r, static_cast<int>(x_.first.size()), static_cast<int>(y_.first.size()));
  if (on.w == 0 || on.h == 0 || picture_.w == 0) return FrameRect{0, 0, 0, 0};
  int x0 = INT_MAX, x1 = -1, y0 = INT_MAX, y1 = -1;
  for (int s = on.x; s < on.x + on.w; ++s) {
    x0 = std::min(x0, x_.first[s]);
    x1 = std::max(x1, x_.last[s]);
  }
  for (int s = on.y; s < on.y + on.h; ++s) {
    y0 = std::min(y0, y_.first[s]);
    y1 = std::max(y1, y_.last[s]);
  }
  if (x1 < x0 || y1 < y0) return FrameRect{0, 0, 0, 0};
  return FrameRect{picture_.x + x0, picture_.y + y0, x1 - x0 + 1, y1 - y0 + 1};
}

void Scaler::paint_bars(uint32_t* out, int out_pitch) const {
  const FrameRect& p = picture_;
  for (int y = 0; y < oh_; ++y) {
    uint32_t* row = out + static_cast<std::ptrdiff_t>(y) * out_pitch;
    if (y < p.y || y >= p.y + p.h || p.w == 0) {
      std::fill(row, row + ow_, kBlack);
    } else {
      std::fill(row, row + p.x, kBlack);
      std::fill(row + p.x + p.w, row + ow_, kBlack);
    }
  }
}

}  // namespace qv::picture
