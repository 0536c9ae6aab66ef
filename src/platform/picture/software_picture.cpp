// The window's picture where no GPU renders: the last frame in 0xAARRGGBB, and the output it is
// scaled into, kept up to date from each frame's changed rectangles; or, for an output handed on
// to the window system at each present, the changed rectangles alone, packed one after another.

#include <algorithm>
#include <cstdint>
#include <span>
#include <vector>

#include "platform/picture/frame_argb.h"
#include "platform/picture/scaler.h"

namespace qv::picture {

void SoftwarePicture::set_output(uint32_t* out, int pitch, int ow, int oh) {
  out_ = out;
  pitch_ = pitch;
  ow_ = ow;
  oh_ = oh;
  paint_all();
}

void SoftwarePicture::set_packed_output(int ow, int oh) {
  out_ = nullptr;
  pitch_ = 0;
  ow_ = ow;
  oh_ = oh;
  if (sw_ != 0 && ow_ > 0 && oh_ > 0) scaler_.configure(sw_, sh_, ow_, oh_);
}

void SoftwarePicture::paint_all() {
  if (out_ != nullptr) paint_whole(out_, pitch_);
}

void SoftwarePicture::paint_whole(uint32_t* out, int pitch) {
  if (ow_ <= 0 || oh_ <= 0) return;
  if (sw_ == 0) {
    for (int y = 0; y < oh_; ++y) {
      uint32_t* row = out + static_cast<std::ptrdiff_t>(y) * pitch;
      std::fill(row, row + ow_, kBlack);
    }
    return;
  }
  scaler_.configure(sw_, sh_, ow_, oh_);
  scaler_.paint_bars(out, pitch);
  scaler_.scale(argb_.data(), sw_, out, pitch, scaler_.picture());
}

std::span<const FrameRect> SoftwarePicture::take(const Frame& f, bool* new_size) {
  *new_size = false;
  if (f.width <= 0 || f.height <= 0) return {};
  if (f.width != sw_ || f.height != sh_) {
    sw_ = f.width;
    sh_ = f.height;
    argb_.assign(static_cast<std::size_t>(sw_) * sh_, kBlack);
    frame_to_argb(f, argb_.data(), sw_ * 4);
    *new_size = true;
    return {};
  }
  whole_ = FrameRect{0, 0, sw_, sh_};
  const std::span<const FrameRect> rects = changed_rects(f, whole_);
  // Every rectangle is converted before any is scaled: the filter of one reads the pixels next
  // to it, which may belong to another.
  for (const FrameRect& changed : rects) {
    const FrameRect r = clipped(changed, sw_, sh_);
    if (r.w == 0 || r.h == 0) continue;
    rect_to_argb(f, r, argb_.data() + static_cast<std::ptrdiff_t>(r.y) * sw_ + r.x, sw_ * 4);
  }
  return rects;
}

void SoftwarePicture::present(const Frame& f, std::vector<FrameRect>* sent) {
  sent->clear();
  bool new_size = false;
  const std::span<const FrameRect> rects = take(f, &new_size);
  if (new_size) {
    paint_all();
    if (out_ != nullptr && ow_ > 0 && oh_ > 0) sent->push_back(FrameRect{0, 0, ow_, oh_});
    return;
  }
  if (out_ == nullptr) return;
  for (const FrameRect& changed : rects) {
    const FrameRect o = scaler_.reach(changed);
    if (o.w == 0 || o.h == 0) continue;
    scaler_.scale(argb_.data(), sw_, out_, pitch_, o);
    sent->push_back(o);
  }
}

bool SoftwarePicture::present_packed(const Frame& f, uint32_t* to, std::size_t room,
                                     std::vector<FrameRect>* sent, std::vector<std::size_t>* at) {
  sent->clear();
  at->clear();
  bool new_size = false;
  const std::span<const FrameRect> rects = take(f, &new_size);
  if (new_size) return false;
  if (ow_ <= 0 || oh_ <= 0) return true;
  // Where the rectangles would overrun the room, the whole output goes instead (rectangles
  // grown by the filter's reach overlap a little, so together they may exceed the output).
  std::size_t used = 0;
  for (const FrameRect& changed : rects) {
    const FrameRect o = scaler_.reach(changed);
    if (o.w == 0 || o.h == 0) continue;
    const std::size_t size = static_cast<std::size_t>(o.w) * o.h;
    if (size > room - used) {
      sent->clear();
      at->clear();
      return false;
    }
    sent->push_back(o);
    at->push_back(used);
    used += size;
  }
  for (std::size_t i = 0; i < sent->size(); ++i) {
    scaler_.scale_packed(argb_.data(), sw_, to + (*at)[i], (*sent)[i]);
  }
  return true;
}

}  // namespace qv::picture
