// present_bench.cpp: the CPU side of one present, for a 640 x 350 and a 640 x 480 page, against
// a plain memcpy of the 32-bit frame it produces.
//
// "convert" is the palette conversion alone (the backend's own function) into a buffer of the
// page's size, against a memcpy of that page's 32-bit frame. "whole present" is the window's
// picture on the path taken wherever no GPU renders: a whole frame (after a palette change or a
// page switch) converted and scaled by our scaler into a window's framebuffer, here a buffer of
// ours, against a memcpy of that window's 32-bit frame; at 1280 x 960 it must cost at most
// three. "walk refresh" is what a refresh of the lines walk changes: a few figures at each of
// the walk's four images, converted, scaled and handed on. Sending the rectangles to the X
// server and the server's own work are not here: scripts/measure measures the whole under Xvfb.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/backend.h"
#include "platform/raster/raster.h"
#include "platform/sdl/frame_argb.h"
#include "platform/sdl/scaler.h"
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

// The yardstick of a present: one memcpy of a 32-bit frame of width x height.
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

// The window's picture on the software path (our scaler into the window's framebuffer, here a
// buffer of ours), presenting a whole frame, as after a palette change or a page switch, to a
// window of ow x oh.
void register_whole(int height, int ow, int oh) {
  const std::string kind = "whole present 640x" + std::to_string(height) + " to " +
                           std::to_string(ow) + "x" + std::to_string(oh);
  benchmark::RegisterBenchmark((kind + "/ours").c_str(), [height, ow, oh](benchmark::State& st) {
    const auto page = picture(640, height);
    const Frame f = frame_of(page, 640, height);
    std::vector<uint32_t> window(static_cast<std::size_t>(ow) * oh);
    sdl::SoftwarePicture p;
    p.set_output(window.data(), ow, ow, oh);
    std::vector<FrameRect> sent;
    p.present(f, &sent);
    for (auto _ : st) {
      p.present(f, &sent);
      benchmark::ClobberMemory();
    }
    st.SetItemsProcessed(st.iterations());
  });
  register_rgb_memcpy(kind, ow, oh);
}

// A refresh of the walk: the tiles around a few figures at each of its four images, boxes of
// 64 x 64 pixels a quarter of the screen from the centre.
void register_walk_refresh(int height, int ow, int oh) {
  const std::string kind = "walk refresh 640x" + std::to_string(height) + " to " +
                           std::to_string(ow) + "x" + std::to_string(oh);
  benchmark::RegisterBenchmark((kind + "/ours").c_str(), [height, ow, oh](benchmark::State& st) {
    const auto page = picture(640, height);
    Frame f = frame_of(page, 640, height);
    std::vector<uint32_t> window(static_cast<std::size_t>(ow) * oh);
    sdl::SoftwarePicture p;
    p.set_output(window.data(), ow, ow, oh);
    std::vector<FrameRect> sent;
    p.present(f, &sent);
    const int cx = 319;
    const int cy = height / 2 - 1;
    const FrameRect changed[] = {{cx + 144, cy + 64, 64, 64},
                                 {cx - 208, cy + 64, 64, 64},
                                 {cx + 144, cy - 128, 64, 64},
                                 {cx - 208, cy - 128, 64, 64}};
    f.changed = changed;
    f.changed_count = 4;
    for (auto _ : st) {
      p.present(f, &sent);
      benchmark::ClobberMemory();
    }
    st.SetItemsProcessed(st.iterations());
  });
  register_rgb_memcpy(kind, ow, oh);
}

}  // namespace
}  // namespace qv::bench

int main(int argc, char** argv) {
  using namespace qv::bench;
  register_page(640, 350);
  register_page(640, 480);
  // The window at start-up, just over it, and full screen on a 1920 x 1080 display.
  for (int height : {350, 480}) {
    register_whole(height, 1280, 960);
    register_whole(height, 1282, 962);
    register_whole(height, 1920, 1080);
  }
  register_walk_refresh(350, 1280, 960);
  register_walk_refresh(480, 1280, 960);
  // At most three memcpys of the frame: at least a third of memcpy's rate.
  return run_with_summary(argc, argv,
                          {{"rgb_memcpy", 1.0 / 3.0, "<= 3 memcpys of the page's frame", "convert"},
                           {"rgb_memcpy", 1.0 / 3.0, "<= 3 memcpys of the window's frame",
                            "whole present 640x350 to 1280x960"},
                           {"rgb_memcpy", 1.0 / 3.0, "<= 3 memcpys of the window's frame",
                            "whole present 640x480 to 1280x960"}});
}
