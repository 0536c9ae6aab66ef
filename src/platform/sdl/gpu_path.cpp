// The GPU path: the changed rectangles go through the palette straight into a streaming
// texture, so only they are uploaded, and SDL's renderer scales the picture to the window.

#include <SDL.h>
#include <SDL_opengl.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/picture/frame_argb.h"
#include "platform/picture/scaler.h"
#include "platform/sdl/present_path.h"
#include "platform/sdl/window_system.h"

namespace qv::sdl {
namespace {

// The largest 4:3 rectangle centred in an output of w x h pixels.
SDL_Rect letterbox_rect(int w, int h) {
  const FrameRect r = picture::letterbox(w, h);
  return SDL_Rect{r.x, r.y, r.w, r.h};
}

int ceil_div(int a, int b) {
  return (a + b - 1) / b;
}

class GpuPath final : public PresentPath {
 public:
  GpuPath(SDL_Renderer* renderer, bool on_cpu) : renderer_(renderer), on_cpu_(on_cpu) {}

  ~GpuPath() override {
    if (target_ != nullptr) SDL_DestroyTexture(target_);
    if (picture_ != nullptr) SDL_DestroyTexture(picture_);
    SDL_DestroyRenderer(renderer_);
  }

  bool bind(SDL_Window* window, std::string* /*why*/) override {
    window_ = window;
    SDL_RendererInfo info{};
    SDL_GetRendererInfo(renderer_, &info);
    targets_ = (info.flags & SDL_RENDERER_TARGETTEXTURE) != 0;
    max_texture_w_ = info.max_texture_width > 0 ? info.max_texture_width : 16384;
    max_texture_h_ = info.max_texture_height > 0 ? info.max_texture_height : 16384;
    return true;
  }

  // The streaming texture the frames go into, black until the first present.
  bool new_picture(int width, int height) override {
    if (picture_ != nullptr) SDL_DestroyTexture(picture_);
    picture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                 width, height);
    if (picture_ == nullptr) return false;
    SDL_SetTextureScaleMode(picture_, SDL_ScaleModeNearest);
    picture_w_ = width;
    picture_h_ = height;
    void* pixels = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(picture_, nullptr, &pixels, &pitch) == 0) {
      for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(pixels) +
                                                static_cast<std::ptrdiff_t>(y) * pitch);
        for (int x = 0; x < width; ++x) row[x] = 0xFF000000u;
      }
      SDL_UnlockTexture(picture_);
    }
    return true;
  }

  void present(const Frame& frame) override {
    if (picture_ == nullptr) return;
    const FrameRect whole{0, 0, frame.width, frame.height};
    std::span<const FrameRect> rects = changed_rects(frame, whole);
    if (frame.width != picture_w_ || frame.height != picture_h_) {
      if (!new_picture(frame.width, frame.height)) return;
      rects = {&whole, 1};
    }
    for (const FrameRect& changed : rects) {
      const FrameRect r = picture::clipped(changed, frame.width, frame.height);
      if (r.w == 0 || r.h == 0) continue;
      const SDL_Rect area{r.x, r.y, r.w, r.h};
      void* pixels = nullptr;
      int pitch = 0;
      if (SDL_LockTexture(picture_, &area, &pixels, &pitch) != 0) return;
      picture::rect_to_argb(frame, r, pixels, pitch);
      SDL_UnlockTexture(picture_);
    }
    show();
  }

  // The picture at 4:3, letterboxed, crisp with even rows: nearest sampling up to the integer
  // multiple of the picture at or above the output size, then linear down to the output. When
  // the output is an exact multiple the first step alone does it.
  void show() override {
    if (picture_ == nullptr) return;
    if ((SDL_GetWindowFlags(window_) & (SDL_WINDOW_HIDDEN | SDL_WINDOW_MINIMIZED)) != 0) return;
    // A window made larger than the screen from outside after the backend last read the
    // window's events: a GL on the CPU fills all of the window at the swap, and fails on
    // 32767 x 32767. Its size now, from the X server itself, rather than the last one SDL read;
    // nothing is drawn until the backend's pump has taken the window back. Such a GL asks the
    // server for the window's size once more as it starts drawing a picture and keeps it until
    // the swap, and a size made between the two questions still failed (one resize in a few
    // dozen). There the server takes no other client's requests from our question until the
    // GL has asked its own, which a clear of one pixel that the picture then covers makes it do
    // at once: about 0.2 ms a present.
    std::optional<ServerGrab> grab;
    if (on_cpu_) grab.emplace(window_);
    int now_w = 0;
    int now_h = 0;
    if (server_window_size(window_, &now_w, &now_h)) {
      const SDL_Point largest = largest_window_size();
      if (now_w > largest.x || now_h > largest.y) return;
    }
    int ow = 0;
    int oh = 0;
    if (SDL_GetRendererOutputSize(renderer_, &ow, &oh) != 0 || ow <= 0 || oh <= 0) return;
    const SDL_Rect dst = letterbox_rect(ow, oh);
    if (grab) {
      const SDL_Rect covered{dst.x, dst.y, 1, 1};
      SDL_RenderSetClipRect(renderer_, &covered);
      SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
      SDL_RenderClear(renderer_);
      SDL_RenderFlush(renderer_);
      SDL_RenderSetClipRect(renderer_, nullptr);
      grab.reset();
    }
    SDL_Texture* source = picture_;
    const bool exact = dst.w % picture_w_ == 0 && dst.h % picture_h_ == 0;
    if (!exact && targets_) {
      const int tw = ceil_div(dst.w, picture_w_) * picture_w_;
      const int th = ceil_div(dst.h, picture_h_) * picture_h_;
      if (tw <= max_texture_w_ && th <= max_texture_h_ && ensure_target(tw, th) &&
          SDL_SetRenderTarget(renderer_, target_) == 0) {
        SDL_RenderCopy(renderer_, picture_, nullptr, nullptr);
        SDL_SetRenderTarget(renderer_, nullptr);
        source = target_;
      }
    }
    // Black bars where the window is not 4:3.
    if (dst.w != ow || dst.h != oh) {
      SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
      SDL_RenderClear(renderer_);
    }
    SDL_RenderCopy(renderer_, source, nullptr, &dst);
    SDL_RenderPresent(renderer_);
  }

  // Every texture is gone: the picture made anew, for the next refresh to fill.
  void device_reset() override {
    if (target_ != nullptr) SDL_DestroyTexture(target_);
    target_ = nullptr;
    if (picture_ != nullptr) new_picture(picture_w_, picture_h_);
  }

 private:
  bool ensure_target(int w, int h) {
    if (target_ != nullptr && target_w_ == w && target_h_ == h) return true;
    if (target_ != nullptr) SDL_DestroyTexture(target_);
    target_ =
        SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, w, h);
    if (target_ == nullptr) return false;
    SDL_SetTextureScaleMode(target_, SDL_ScaleModeLinear);
    target_w_ = w;
    target_h_ = h;
    return true;
  }

  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_;
  bool on_cpu_;  // the GL rasterises on the CPU
  SDL_Texture* picture_ = nullptr;
  SDL_Texture* target_ = nullptr;
  int picture_w_ = 0, picture_h_ = 0;
  int target_w_ = 0, target_h_ = 0;
  bool targets_ = false;
  int max_texture_w_ = 0, max_texture_h_ = 0;
};

}  // namespace

// Vsync where the renderer offers it; the pacer rebases when a blocked present makes real time
// run more than a refresh ahead, so it never holds emulated time back for long.
SDL_Renderer* create_renderer(SDL_Window* window) {
  SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_PRESENTVSYNC);
  if (renderer == nullptr) renderer = SDL_CreateRenderer(window, -1, 0);
  return renderer;
}

// Its context is current right after it has been made.
bool gl_renders_on_cpu(SDL_Renderer* renderer) {
  SDL_RendererInfo info{};
  if (SDL_GetRendererInfo(renderer, &info) != 0 || info.name == nullptr ||
      std::string_view(info.name).substr(0, 6) != "opengl") {
    return false;
  }
  using GetString = const GLubyte*(GLAPIENTRY*)(GLenum);
  auto get_string = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
  if (get_string == nullptr) return false;
  const GLubyte* name = get_string(GL_RENDERER);
  if (name == nullptr) return false;
  const std::string_view gl = reinterpret_cast<const char*>(name);
  for (std::string_view soft : {"llvmpipe", "softpipe", "Software Rasterizer", "swrast"}) {
    if (gl.find(soft) != std::string_view::npos) return true;
  }
  return false;
}

std::unique_ptr<PresentPath> make_gpu_path(SDL_Renderer* renderer) {
  return std::make_unique<GpuPath>(renderer, gl_renders_on_cpu(renderer));
}

}  // namespace qv::sdl
