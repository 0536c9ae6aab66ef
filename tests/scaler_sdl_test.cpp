// The software path's scaler against the look it replaces: SDL's own software renderer scaling
// the page nearest up to the integer multiple through a render target, then linear down into
// the letterboxed window. Run on a plain surface, so no display is needed. Every channel of
// every pixel, bars included, must agree within 1.

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <random>
#include <vector>

#include "platform/picture/scaler.h"

namespace qv::sdl {
namespace {

// The window's picture as SDL's software renderer made it: into a surface of the window
// surface's usual format (32-bit RGB without alpha).
std::vector<uint32_t> sdl_picture(const std::vector<uint32_t>& page, int sw, int sh, int ow,
                                  int oh) {
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, ow, oh, 32, SDL_PIXELFORMAT_RGB888);
  SDL_Renderer* r = SDL_CreateSoftwareRenderer(surface);
  SDL_Texture* picture =
      SDL_CreateTexture(r, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, sw, sh);
  SDL_SetTextureScaleMode(picture, SDL_ScaleModeNearest);
  SDL_UpdateTexture(picture, nullptr, page.data(), sw * 4);
  const FrameRect box = picture::letterbox(ow, oh);
  const SDL_Rect dst{box.x, box.y, box.w, box.h};
  SDL_Texture* source = picture;
  SDL_Texture* target = nullptr;
  if (dst.w % sw != 0 || dst.h % sh != 0) {
    const int tw = (dst.w + sw - 1) / sw * sw;
    const int th = (dst.h + sh - 1) / sh * sh;
    target = SDL_CreateTexture(r, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, tw, th);
    SDL_SetTextureScaleMode(target, SDL_ScaleModeLinear);
    SDL_SetRenderTarget(r, target);
    SDL_RenderCopy(r, picture, nullptr, nullptr);
    SDL_SetRenderTarget(r, nullptr);
    source = target;
  }
  SDL_SetRenderDrawColor(r, 0, 0, 0, 255);
  SDL_RenderClear(r);
  SDL_RenderCopy(r, source, nullptr, &dst);
  SDL_RenderPresent(r);
  std::vector<uint32_t> out(static_cast<std::size_t>(ow) * oh);
  for (int y = 0; y < oh; ++y) {
    const auto* row =
        reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(surface->pixels) +
                                          static_cast<std::ptrdiff_t>(y) * surface->pitch);
    for (int x = 0; x < ow; ++x) out[static_cast<std::size_t>(y) * ow + x] = row[x];
  }
  if (target != nullptr) SDL_DestroyTexture(target);
  SDL_DestroyTexture(picture);
  SDL_DestroyRenderer(r);
  SDL_FreeSurface(surface);
  return out;
}

TEST(ScalerLook, AgreesWithTheRenderersScalingWithinOnePerChannel) {
  struct Size {
    int w, h;
  };
  // Exact multiples, just over one, common windows and full screens, not 4:3, smaller than the
  // page, and tiny.
  const Size sizes[] = {{1280, 960},  {1282, 962},  {800, 600}, {1600, 1200},
                        {1920, 1080}, {1920, 1440}, {700, 525}, {640, 480},
                        {1024, 768},  {333, 222},   {100, 75},  {7, 5}};
  std::mt19937 rng(7);
  for (int sh : {350, 480}) {
    const int sw = 640;
    // Runs of one colour broken at random, as figures leave them, so that edges of every kind
    // go through the filter.
    std::vector<uint32_t> page(static_cast<std::size_t>(sw) * sh);
    uint32_t c = 0xFF000000u;
    for (auto& p : page) {
      if (rng() % 6 == 0) c = 0xFF000000u | (rng() & 0xFFFFFFu);
      p = c;
    }
    for (const Size& s : sizes) {
      const std::vector<uint32_t> want = sdl_picture(page, sw, sh, s.w, s.h);
      picture::Scaler scaler;
      scaler.configure(sw, sh, s.w, s.h);
      std::vector<uint32_t> got(want.size(), 0x12345678u);
      scaler.paint_bars(got.data(), s.w);
      scaler.scale(page.data(), sw, got.data(), s.w, scaler.picture());
      int worst = 0;
      int wx = 0, wy = 0;
      for (int y = 0; y < s.h; ++y) {
        for (int x = 0; x < s.w; ++x) {
          const std::size_t i = static_cast<std::size_t>(y) * s.w + x;
          for (int shift = 0; shift < 24; shift += 8) {
            const int d = std::abs(static_cast<int>((want[i] >> shift) & 255) -
                                   static_cast<int>((got[i] >> shift) & 255));
            if (d > worst) {
              worst = d;
              wx = x;
              wy = y;
            }
          }
        }
      }
      EXPECT_LE(worst, 1) << "640x" << sh << " in " << s.w << "x" << s.h << ": off by " << worst
                          << " at (" << wx << ", " << wy << ")";
    }
  }
}

}  // namespace
}  // namespace qv::sdl
