// present_bench.cpp: the CPU side of one present, for a 640 x 350 and a 640 x 480 page, against
// a plain memcpy of the RGB frame it produces (width x height x 4 bytes).
//
// The window backend turns the visible page into 32-bit pixels through the palette, straight
// into the streaming texture it has locked, and leaves the upload and the scaling to the
// renderer. "convert" is exactly that conversion (the backend's own function) into a buffer of
// the texture's size. "window present" is the backend's whole present on SDL's offscreen video
// driver, so with no display at all, in the renderer the backend picks there (SDL's software
// renderer on a machine without a GPU): conversion, upload and the scaling to its 1280 x 960
// window; there the renderer's scaling, not our code, sets the cost, so it carries no goal. On a
// real display the scaling is the GPU's (or, under Xvfb, Mesa's); scripts/measure measures that
// whole.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/backend.h"
#include "platform/raster/raster.h"
#include "platform/sdl/frame_argb.h"
#include "platform/sdl/sdl_backend.h"
#include "ratio_report.h"
#include "walk_figures.h"

namespace qv::bench {
namespace {

// A page with the walk's kind of content: runs of one colour broken up at random.
std::vector<uint8_t> picture(int width, int height) {
  std::vector<uint8_t> page(static_cast<std::size_t>(width) * height);
  Generator r(5);
  uint8_t c = 0;
  for (auto& p : page) {
    if (r.next() % 8 == 0) c = static_cast<uint8_t>(r.next() % 16);
    p = c;
  }
  return page;
}

Frame frame_of(const std::vector<uint8_t>& page, int width, int height) {
  Frame f{};
  f.pixels = page.data();
  f.width = width;
  f.height = height;
  for (int i = 0; i < 16; ++i) f.rgb[i] = raster::hardware_rgb(raster::kDefaultPalette[i]);
  return f;
}

// The yardstick of a present: one memcpy of the 32-bit frame it produces.
void register_rgb_memcpy(const std::string& kind, int width, int height) {
  benchmark::RegisterBenchmark((kind + "/rgb_memcpy").c_str(),
                               [width, height](benchmark::State& st) {
                                 const std::size_t n = static_cast<std::size_t>(width) * height;
                                 std::vector<uint32_t> rgb(n, 0xFF5555FFu);
                                 std::vector<uint32_t> texture(n);
                                 for (auto _ : st) {
                                   std::memcpy(texture.data(), rgb.data(), n * 4);
                                   benchmark::ClobberMemory();
                                 }
                                 st.SetItemsProcessed(st.iterations());
                               });
}

void register_page(int width, int height) {
  const std::string kind = "convert 640x" + std::to_string(height);
  benchmark::RegisterBenchmark((kind + "/ours").c_str(), [width, height](benchmark::State& st) {
    const auto page = picture(width, height);
    const Frame f = frame_of(page, width, height);
    std::vector<uint32_t> texture(page.size());
    for (auto _ : st) {
      sdl::frame_to_argb(f, texture.data(), width * 4);
      benchmark::ClobberMemory();
    }
    st.SetItemsProcessed(st.iterations());
  });
  register_rgb_memcpy(kind, width, height);
}

// The backend's whole present, when SDL's offscreen driver can open its window here.
void register_window(int width, int height) {
  const std::string kind = "window present 640x" + std::to_string(height);
  benchmark::RegisterBenchmark((kind + "/ours").c_str(), [width, height](benchmark::State& st) {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    std::unique_ptr<Backend> b = make_sdl_backend();
    std::string why;
    if (!b->open(width, height, &why)) {
      st.SkipWithError(("no offscreen window: " + why).c_str());
      return;
    }
    const auto page = picture(width, height);
    const Frame f = frame_of(page, width, height);
    for (auto _ : st) b->present(f);
    st.SetItemsProcessed(st.iterations());
    b->close();
  });
  register_rgb_memcpy(kind, width, height);
}

}  // namespace
}  // namespace qv::bench

int main(int argc, char** argv) {
  using namespace qv::bench;
  register_page(640, 350);
  register_page(640, 480);
  register_window(640, 350);
  register_window(640, 480);
  // At most three memcpys of the frame: at least a third of memcpy's rate.
  return run_with_summary(argc, argv,
                          {{"rgb_memcpy", 1.0 / 3.0, "<= 3 memcpys of the frame", "convert"}});
}
