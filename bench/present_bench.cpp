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
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "effects/effects.h"
#include "platform/core/backend.h"
#include "platform/graphics.h"
#include "platform/headless/headless.h"
#include "platform/picture/frame_argb.h"
#include "platform/picture/scaler.h"
#include "platform/raster/raster.h"
#include "ratio_report.h"
#include "shell/shell.h"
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
      picture::frame_to_argb(f, texture.data(), width * 4);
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
    picture::SoftwarePicture p;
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

// Refreshes of the real walk in a draw mode: the program's frame step on the headless backend,
// each present taken into the window's picture at ow x oh as the window's image shared with the
// X server takes it (its changed rectangles one after another, each with its rows side by side).
// An item is one refresh, the drawing of its frames included; "src px" counts the changed page
// pixels a refresh carries.
void register_walk(int16_t mode, int dmode, const char* name, int ow, int oh) {
  const std::string kind = std::string("walk ") + name + " " +
                           (mode == VGAHI ? "640x480" : "640x350") + " to " + std::to_string(ow) +
                           "x" + std::to_string(oh);
  benchmark::RegisterBenchmark(
      (kind + "/ours").c_str(), [mode, dmode, ow, oh](benchmark::State& st) {
        headless::Headless& h = headless::install();
        h.time_limit_ns = std::numeric_limits<int64_t>::max();
        h.keep_frames = false;
        std::vector<uint32_t> image(static_cast<std::size_t>(ow) * oh);
        picture::SoftwarePicture p;
        p.set_packed_output(ow, oh);
        std::vector<FrameRect> sent;
        std::vector<std::size_t> at;
        int64_t presents = 0;
        int64_t changed = 0;
        int64_t out = 0;
        int64_t rects = 0;
        h.on_present = [&](const Frame& f) {
          if (!p.present_packed(f, image.data(), image.size(), &sent, &at)) {
            p.paint_whole(image.data(), ow);
            sent.assign(1, FrameRect{0, 0, ow, oh});
          }
          ++presents;
          rects += static_cast<int64_t>(sent.size());
          for (const FrameRect& r : sent) out += int64_t{r.w} * r.h;
          if (f.changed == nullptr) return;
          for (int i = 0; i < f.changed_count; ++i)
            changed += int64_t{f.changed[i].w} * f.changed[i].h;
        };
        int16_t driver = VGA;
        int16_t m = mode;
        initgraph(&driver, &m, "");
        take_screen();
        EffectState s;
        start_loop(s);
        s.dmode = static_cast<int16_t>(dmode);
        // The walk under way, past the first whole present.
        while (presents < 30) frame_step(s);
        presents = 0;
        changed = 0;
        out = 0;
        rects = 0;
        for (auto _ : st) {
          const int64_t before = presents;
          while (presents == before) frame_step(s);
        }
        st.SetItemsProcessed(st.iterations());
        st.counters["src px"] = static_cast<double>(changed) / static_cast<double>(presents);
        st.counters["out px"] = static_cast<double>(out) / static_cast<double>(presents);
        st.counters["rects"] = static_cast<double>(rects) / static_cast<double>(presents);
        h.on_present = nullptr;
        closegraph();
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
  for (const auto& size : {std::pair{1280, 960}, std::pair{1282, 962}, std::pair{1440, 1080}}) {
    register_walk(qv::VGAHI, 1, "lines", size.first, size.second);
    register_walk(qv::VGAMED, 1, "lines", size.first, size.second);
    register_walk(qv::VGAHI, 3, "arcs", size.first, size.second);
  }
  // At most three memcpys of the frame: at least a third of memcpy's rate.
  return run_with_summary(argc, argv,
                          {{"rgb_memcpy", 1.0 / 3.0, "<= 3 memcpys of the page's frame", "convert"},
                           {"rgb_memcpy", 1.0 / 3.0, "<= 3 memcpys of the window's frame",
                            "whole present 640x350 to 1280x960"},
                           {"rgb_memcpy", 1.0 / 3.0, "<= 3 memcpys of the window's frame",
                            "whole present 640x480 to 1280x960"}});
}
