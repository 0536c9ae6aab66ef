// The software path, where no GPU renders: our scaler (scaler.h) redoes the changed rectangles
// and only they are sent. On an X display that can share our memory they are scaled one after
// another into an image of ours and sent from there (SharedOutput, window_system.h); elsewhere
// into the window's framebuffer of SDL.

#include <SDL.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/picture/scaler.h"
#include "platform/sdl/present_path.h"
#include "platform/sdl/window_system.h"

namespace qv::sdl {
namespace {

class SoftwarePath final : public PresentPath {
 public:
  bool bind(SDL_Window* window, std::string* why) override {
    window_ = window;
    // The window's pixels in our memory (shared with the X server where it can), not a
    // texture of a renderer made behind our back.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    surface_ = nullptr;
    soft_ = picture::SoftwarePicture{};
    bool fresh = false;
    shared_wanted_ = true;
    if (bind_shared(&fresh)) return true;
    give_up_shared();
    if (!bind_surface()) {
      *why = renderer_failure(window_, SDL_GetError());
      return false;
    }
    return true;
  }

  // The window's picture starts black, and takes its size from the first frame.
  bool new_picture(int /*width*/, int /*height*/) override {
    soft_ = picture::SoftwarePicture{};
    surface_ = nullptr;
    if (shared_wanted_) {
      if (shared_.ready()) soft_.set_packed_output(shared_.width(), shared_.height());
      bool fresh = false;
      if (bind_shared(&fresh)) return true;
      give_up_shared();
    }
    return bind_surface();
  }

  void present(const Frame& frame) override {
    if (shared_wanted_) {
      bool fresh = false;
      if (bind_shared(&fresh)) {
        // A new image is painted whole; a hidden window only takes the frame into the picture.
        shared_.present(soft_, frame, !hidden(), fresh);
        return;
      }
      give_up_shared();
    }
    bool fresh = false;
    const bool bound = bind_surface(&fresh);
    soft_.present(frame, &sent_);
    if (!bound) return;
    if (fresh) sent_.clear();
    if (fresh || !sent_.empty()) send(sent_);
  }

  // A resize, an expose, a restore: the whole picture again, rescaled when the size is new.
  void show() override {
    if (window_ == nullptr) return;
    if (shared_wanted_) {
      bool fresh = false;
      if (bind_shared(&fresh)) {
        if (!hidden()) shared_.send_whole(soft_);
        return;
      }
      give_up_shared();
    }
    if (!bind_surface()) return;
    sent_.clear();
    send(sent_);
  }

  // No textures: nothing of the picture was lost.
  void device_reset() override {}

 private:
  bool hidden() const {
    return (SDL_GetWindowFlags(window_) & (SDL_WINDOW_HIDDEN | SDL_WINDOW_MINIMIZED)) != 0;
  }

  // The shared image for the window's size now, made anew for a new size (*fresh then set).
  // False where none can be had.
  bool bind_shared(bool* fresh) {
    int w = 0;
    int h = 0;
    SDL_GetWindowSize(window_, &w, &h);
    // A window larger than the largest side (made so from outside, until the pump takes it
    // back) gets no image; frames still go into the picture, to be shown whole once it has one.
    if (w > kMaxSide || h > kMaxSide) {
      shared_.drop();
      soft_.set_packed_output(0, 0);
      return true;
    }
    if (shared_.ready() && shared_.width() == w && shared_.height() == h) return true;
    if (!shared_.make(window_, w, h)) return false;
    soft_.set_packed_output(w, h);
    *fresh = true;
    return true;
  }

  // From here on the window's framebuffer of SDL, with the picture taken anew from the next
  // frame.
  void give_up_shared() {
    shared_wanted_ = false;
    shared_.drop();
    soft_ = picture::SoftwarePicture{};
  }

  // Takes the window's framebuffer, anew after a resize. When it is new, the bars and the
  // whole picture are painted into it and *fresh says so.
  bool bind_surface(bool* fresh = nullptr) {
    // A window larger than the largest side (made so from outside, until the pump takes it
    // back) gets no framebuffer: its size in bytes would not even fit SDL's arithmetic.
    int w = 0;
    int h = 0;
    SDL_GetWindowSize(window_, &w, &h);
    SDL_Surface* s = w <= kMaxSide && h <= kMaxSide ? SDL_GetWindowSurface(window_) : nullptr;
    if (s == nullptr) {
      // Frames still go into the picture, to be shown whole once there is a framebuffer.
      surface_ = nullptr;
      soft_.set_output(nullptr, 0, 0, 0);
      return false;
    }
    // Sixteen colours of the EGA palette need a framebuffer of true colours.
    if (SDL_ISPIXELFORMAT_INDEXED(s->format->format) || s->format->BitsPerPixel < 15) {
      SDL_SetError("the window's framebuffer has %d bits per pixel", s->format->BitsPerPixel);
      return false;
    }
    if (s == surface_ && s->pixels == surface_pixels_ && s->w == soft_.output_width() &&
        s->h == soft_.output_height()) {
      return true;
    }
    surface_ = s;
    surface_pixels_ = s->pixels;
    // A 32-bit 0x00RRGGBB framebuffer takes the scaler's pixels as they are; any other format
    // gets them through a buffer of ours, converted rectangle by rectangle.
    const Uint32 format = s->format->format;
    direct_ = (format == SDL_PIXELFORMAT_RGB888 || format == SDL_PIXELFORMAT_ARGB8888) &&
              s->pitch % 4 == 0;
    if (direct_) {
      staging_.clear();
      soft_.set_output(static_cast<uint32_t*>(s->pixels), s->pitch / 4, s->w, s->h);
    } else {
      staging_.assign(static_cast<std::size_t>(s->w) * s->h, 0);
      soft_.set_output(staging_.data(), s->w, s->w, s->h);
    }
    if (fresh != nullptr) *fresh = true;
    return true;
  }

  // Sends output rectangles of the picture to the window (all of it when none are given).
  void send(const std::vector<FrameRect>& rects) {
    if (hidden()) return;
    rects_.clear();
    for (const FrameRect& r : rects) rects_.push_back(SDL_Rect{r.x, r.y, r.w, r.h});
    if (rects_.empty()) rects_.push_back(SDL_Rect{0, 0, surface_->w, surface_->h});
    if (!direct_) {
      for (const SDL_Rect& r : rects_) {
        const int bpp = surface_->format->BytesPerPixel;
        SDL_ConvertPixels(r.w, r.h, SDL_PIXELFORMAT_ARGB8888,
                          staging_.data() + static_cast<std::ptrdiff_t>(r.y) * surface_->w + r.x,
                          surface_->w * 4, surface_->format->format,
                          static_cast<uint8_t*>(surface_->pixels) +
                              static_cast<std::ptrdiff_t>(r.y) * surface_->pitch + r.x * bpp,
                          surface_->pitch);
      }
    }
    SDL_UpdateWindowSurfaceRects(window_, rects_.data(), static_cast<int>(rects_.size()));
  }

  // The window's framebuffer and the picture scaled into it.
  SDL_Window* window_ = nullptr;
  SDL_Surface* surface_ = nullptr;
  void* surface_pixels_ = nullptr;
  bool direct_ = true;
  picture::SoftwarePicture soft_;
  std::vector<uint32_t> staging_;
  std::vector<FrameRect> sent_;
  std::vector<SDL_Rect> rects_;
  // Our own image shared with the X server where it can be had, in place of SDL's
  // framebuffer: shared_wanted_ until it could not be.
  SharedOutput shared_;
  bool shared_wanted_ = false;
};

}  // namespace

std::unique_ptr<PresentPath> make_software_path() {
  return std::make_unique<SoftwarePath>();
}

}  // namespace qv::sdl
