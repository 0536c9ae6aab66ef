// The choice of drawing path, made once when the window is made.

#include "platform/sdl/present_path.h"

#include <algorithm>
#include <filesystem>
#include <string>
#include <system_error>

#include "platform/core/stats.h"
#include "platform/picture/scaler.h"
#include "platform/sdl/window_system.h"

namespace qv::sdl {
namespace {

// Whether the machine has a GPU that GL could draw with: a DRM device node, or the device of
// NVIDIA's own driver. On Windows the window's framebuffer is drawn by the system alone, with
// or without a GPU driver, while a renderer needs a working one: the software path is taken
// unless the user names a renderer. Elsewhere nothing is known, so a GPU is assumed.
bool gpu_device_present() {
#if defined(_WIN32)
  return false;
#elif defined(__linux__)
  std::error_code ec;
  if (std::filesystem::exists("/dev/nvidia0", ec)) return true;
  for (const auto& entry : std::filesystem::directory_iterator("/dev/dri", ec)) {
    const std::string name = entry.path().filename().string();
    if (name.rfind("card", 0) == 0 || name.rfind("renderD", 0) == 0) return true;
  }
  return false;
#else
  return true;
#endif
}

}  // namespace

SDL_Window* create_window(const char* title, int w, int h, Uint32 flags,
                          std::unique_ptr<PresentPath>* path) {
  // A GL that rasterises on the CPU (Mesa's llvmpipe without a GPU, under Xvfb, in many
  // virtual machines) spends several times the CPU that our own scaling needs for the same
  // picture, drawn straight into the window's framebuffer: a whole 640 x 350 frame twice over,
  // through the texture and the render target. That path is taken there, also when the user
  // names a GL renderer (a user who names one wants the GPU, and there is none), as it is when
  // the user names SDL's software renderer. With no GPU device at all any GL would be such a
  // one, so none is tried unless the user named it: trying costs some 70 MB of its libraries
  // and 50 ms of start-up.
  const char* named = SDL_GetHint(SDL_HINT_RENDER_DRIVER);
  const bool user_named_renderer = named != nullptr;
  SDL_Window* window =
      SDL_CreateWindow(title, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h, flags);
  if (window == nullptr) return nullptr;
  // SDL makes a window framebuffer only in a pixel format it knows, which that of a screen of
  // 30 bits per pixel is not: there only a GL renderer can draw, even one on the CPU.
  const bool framebuffer = SDL_GetWindowPixelFormat(window) != SDL_PIXELFORMAT_UNKNOWN;
  const bool software = framebuffer && (user_named_renderer ? SDL_strcasecmp(named, "software") == 0
                                                            : !gpu_device_present());
  SDL_Renderer* renderer = nullptr;
  if (!software) renderer = create_renderer(window);
  if (renderer != nullptr && framebuffer && gl_renders_on_cpu(renderer)) {
    SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
    renderer = nullptr;
    window = SDL_CreateWindow(title, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h, flags);
  }
  if (window == nullptr) return nullptr;
  // Without a renderer the window's own framebuffer still shows the picture.
  *path = renderer != nullptr ? make_gpu_path(renderer) : make_software_path();
  stats::drawing_path(renderer != nullptr ? "gpu" : "software");
  return window;
}

namespace {

// The usable area of the first display: the screen less what panels keep for themselves (all
// of it without a window manager); false where nothing is known of it.
bool usable_area(SDL_Rect* usable) {
  return SDL_GetDisplayUsableBounds(0, usable) == 0 && usable->w > 0 && usable->h > 0;
}

}  // namespace

SDL_Point first_window_size(int first_width, int first_height) {
  constexpr int kDefaultWidth = 1280;
  constexpr int kDefaultHeight = 960;
  SDL_Rect usable{};
  const bool known = usable_area(&usable);
  if (first_width > 0) {
    if (!known) return SDL_Point{first_width, first_height};
    return SDL_Point{std::min(first_width, usable.w), std::min(first_height, usable.h)};
  }
  if (known && (usable.w < kDefaultWidth || usable.h < kDefaultHeight)) {
    const FrameRect fit = picture::letterbox(usable.w, usable.h);
    return SDL_Point{fit.w, fit.h};
  }
  return SDL_Point{kDefaultWidth, kDefaultHeight};
}

namespace {

// Where a window of w x h goes on the usable area with the frame `f` around it: cut to the room
// beside the frame where it is larger (to the largest 4:3 size when keep_4_3, else each side on
// its own), the frame centred. A window is placed by its frame's outer corner: the window
// manager puts the window inside it, below the title bar.
SDL_Rect fit(const SDL_Rect& usable, const FrameExtents& f, int w, int h, bool keep_4_3) {
  const int room_w = std::max(usable.w - f.left - f.right, 1);
  const int room_h = std::max(usable.h - f.top - f.bottom, 1);
  if (w > room_w || h > room_h) {
    if (keep_4_3) {
      const FrameRect box = picture::letterbox(room_w, room_h);
      w = box.w;
      h = box.h;
    } else {
      w = std::min(w, room_w);
      h = std::min(h, room_h);
    }
  }
  return SDL_Rect{usable.x + (room_w - w) / 2, usable.y + (room_h - h) / 2, w, h};
}

}  // namespace

bool place_on_screen(SDL_Window* window, bool keep_4_3) {
  SDL_Rect usable{};
  if (!usable_area(&usable)) return true;
  FrameExtents frame{};
  const FrameAnswer answer = ask_frame_extents(window, &frame);
  int w = 0;
  int h = 0;
  SDL_GetWindowSize(window, &w, &h);
  const SDL_Rect to = fit(usable, frame, w, h, keep_4_3);
  if (to.w != w || to.h != h) SDL_SetWindowSize(window, to.w, to.h);
  int at_x = 0;
  int at_y = 0;
  SDL_GetWindowPosition(window, &at_x, &at_y);
  const SDL_Point p = position_of_frame_at(frame, to.x, to.y);
  if (at_x != p.x || at_y != p.y) SDL_SetWindowPosition(window, p.x, p.y);
  return answer != FrameAnswer::kLate;
}

bool settle_on_screen(SDL_Window* window, bool keep_4_3) {
  FrameExtents frame{};
  if (!frame_extents_now(window, &frame)) return false;
  SDL_Rect usable{};
  SDL_Rect at{};
  if (!usable_area(&usable) || !server_window_place(window, &at)) return true;
  const SDL_Rect outer{at.x - frame.left, at.y - frame.top, at.w + frame.left + frame.right,
                       at.h + frame.top + frame.bottom};
  SDL_Rect inside{};
  if (SDL_IntersectRect(&outer, &usable, &inside) == SDL_TRUE && inside.w == outer.w &&
      inside.h == outer.h) {
    return true;
  }
  const SDL_Rect to = fit(usable, frame, at.w, at.h, keep_4_3);
  move_frame(window, to.x, to.y, to.w, to.h);
  return true;
}

// Without a window manager nothing else holds a window to the screen, and one far larger
// (8192 x 8192 is 256 MB of pixels) costs memory and time for nothing seen.
SDL_Point largest_window_size() {
  SDL_Rect screen{};
  for (int i = 0; i < SDL_GetNumVideoDisplays(); ++i) {
    SDL_Rect r{};
    if (SDL_GetDisplayBounds(i, &r) == 0) SDL_UnionRect(&screen, &r, &screen);
  }
  if (screen.w <= 0 || screen.h <= 0) return SDL_Point{kMaxSide, kMaxSide};
  return SDL_Point{std::min(screen.w, kMaxSide), std::min(screen.h, kMaxSide)};
}

}  // namespace qv::sdl
