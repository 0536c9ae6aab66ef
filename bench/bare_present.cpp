// bare_present.cpp: the floor that scripts/measure sets the program against. A bare SDL program
// that presents a whole new picture every refresh in the plainest way SDL offers: a window
// (1280 x 960 unless told otherwise) with a renderer (SDL's software renderer with framebuffer
// acceleration off, as scripts/measure runs it), a streaming 640 x 480 texture filled with a
// new frame (a plain copy), stretched over the window and presented 60 times a second,
// sleeping in between, events taken in.
//
// Usage: bare_present [seconds] [width height] (default 10 s, 1280 x 960).

#include <SDL.h>
#include <time.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

constexpr int kPictureW = 640;
constexpr int kPictureH = 480;
constexpr int64_t kRefreshNs = 1'000'000'000 / 60;

int64_t monotonic_ns() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return int64_t{ts.tv_sec} * 1'000'000'000 + ts.tv_nsec;
}

void sleep_until(int64_t ns) {
  timespec ts{};
  ts.tv_sec = static_cast<time_t>(ns / 1'000'000'000);
  ts.tv_nsec = static_cast<long>(ns % 1'000'000'000);
  while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &ts, nullptr) != 0) {
  }
}

}  // namespace

int main(int argc, char** argv) {
  const double seconds = argc > 1 ? std::atof(argv[1]) : 10.0;
  const int window_w = argc > 3 ? std::atoi(argv[2]) : 1280;
  const int window_h = argc > 3 ? std::atoi(argv[3]) : 960;
  if (window_w <= 0 || window_h <= 0) {
    std::fprintf(stderr, "bare_present: the window size must be two positive numbers\n");
    return 1;
  }
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    std::fprintf(stderr, "bare_present: %s\n", SDL_GetError());
    return 1;
  }
  SDL_Window* window = SDL_CreateWindow("bare present", SDL_WINDOWPOS_CENTERED,
                                        SDL_WINDOWPOS_CENTERED, window_w, window_h, 0);
  SDL_Renderer* renderer =
      window ? SDL_CreateRenderer(window, -1, SDL_RENDERER_PRESENTVSYNC) : nullptr;
  if (window && !renderer) renderer = SDL_CreateRenderer(window, -1, 0);
  SDL_Texture* texture = renderer
                             ? SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888,
                                                 SDL_TEXTUREACCESS_STREAMING, kPictureW, kPictureH)
                             : nullptr;
  if (texture == nullptr) {
    std::fprintf(stderr, "bare_present: %s\n", SDL_GetError());
    SDL_Quit();
    return 1;
  }
  SDL_SetTextureScaleMode(texture, SDL_ScaleModeNearest);

  // Two frames shown in turn, so that every present shows a changed picture.
  std::vector<uint32_t> frames[2];
  for (int f = 0; f < 2; ++f) {
    frames[f].resize(static_cast<std::size_t>(kPictureW) * kPictureH);
    for (std::size_t i = 0; i < frames[f].size(); ++i) {
      frames[f][i] = 0xFF000000u | static_cast<uint32_t>((i * 2654435761u) >> (f ? 8 : 12));
    }
  }

  const int64_t start = monotonic_ns();
  const int64_t end = start + static_cast<int64_t>(seconds * 1e9);
  int64_t next = start;
  long presents = 0;
  bool quit = false;
  while (!quit && next < end) {
    void* pixels = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(texture, nullptr, &pixels, &pitch) == 0) {
      const std::vector<uint32_t>& src = frames[presents & 1];
      for (int y = 0; y < kPictureH; ++y) {
        std::memcpy(static_cast<uint8_t*>(pixels) + static_cast<std::ptrdiff_t>(y) * pitch,
                    src.data() + static_cast<std::size_t>(y) * kPictureW, kPictureW * 4);
      }
      SDL_UnlockTexture(texture);
    }
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);
    SDL_RenderCopy(renderer, texture, nullptr, nullptr);
    SDL_RenderPresent(renderer);
    ++presents;
    SDL_Event e;
    while (SDL_PollEvent(&e) != 0) {
      if (e.type == SDL_QUIT) quit = true;
    }
    next += kRefreshNs;
    sleep_until(next);
  }
  std::fprintf(stderr, "bare_present: presents=%ld real_s=%.2f\n", presents,
               static_cast<double>(monotonic_ns() - start) * 1e-9);
  SDL_DestroyTexture(texture);
  SDL_DestroyRenderer(renderer);
  SDL_DestroyWindow(window);
  SDL_Quit();
  return 0;
}
