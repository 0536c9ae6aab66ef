// figures_bench.cpp: every figure kind the program draws, through graphics.h on the headless
// backend ("ours"), side by side in the same run with SDL2_gfx drawing the same figures with the
// same arguments on an SDL software renderer ("sdl2_gfx"), and bars and images also against
// memset / memcpy of the same bytes.
//
// Fair ground: both draw into a 640 x 480 buffer of one byte per pixel (square pixels, so a
// circle is the same circle on both sides). Ours is a page of colour numbers; SDL's is an 8-bit
// indexed surface whose palette holds just our 16 colours, so each colour SDL maps is found
// among 16 entries. Text is the exception: SDL2_gfx writes text by copying glyph textures, which
// SDL cannot do onto an 8-bit surface, so its text goes onto a 32-bit surface. Ours draws on page 1
// while page 0 is shown, so the pacer ticks (every call still charges its emulated time, and every
// sixtieth of an emulated second the pacer runs) but presents nothing: presenting is measured by
// present_bench. The headless backend never sleeps; its hang guard is set out of reach. The
// "tracking:" rows set the change tracking a figure does against drawing the figure.

#include <SDL2/SDL.h>
#include <SDL2/SDL2_gfxPrimitives.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <vector>

#include "platform/graphics.h"
#include "platform/headless/headless.h"
#include "platform/raster/raster.h"
#include "ratio_report.h"
#include "walk_figures.h"

namespace qv::bench {
namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 480;
constexpr int kCx = 319;
constexpr int kCy = 239;
constexpr int kSteps = 4096;  // walk steps per figure list, four images each
constexpr int kBlock = 59;    // the block copy's square: 2 * 29 + 1
constexpr int kLineColour = 14;
constexpr int kFillColour = 9;
const char* const kTextLine = "Draw filled ellipses";

// ---- Ours -------------------------------------------------------------------------------------

void open_ours() {
  headless::Headless& h = headless::install();
  h.time_limit_ns = std::numeric_limits<int64_t>::max();
  int16_t driver = VGA;
  int16_t mode = VGAHI;
  initgraph(&driver, &mode, "");
  setactivepage(1);
  setvisualpage(0);
  setcolor(kLineColour);
  setfillstyle(SOLID_FILL, kFillColour);
}

// ---- SDL2_gfx ---------------------------------------------------------------------------------

// An SDL software renderer over a 640 x 480 surface: 8-bit indexed with our 16 colours, or
// 32-bit for text, since SDL2_gfx writes text by copying glyph textures, which SDL cannot copy
// onto an 8-bit surface.
struct SdlTarget {
  SDL_Surface* surface = nullptr;
  SDL_Renderer* renderer = nullptr;

  explicit SdlTarget(int bits = 8) {
    // SDL2_gfx keeps its glyph textures across renderers: drop those of an earlier one.
    gfxPrimitivesSetFont(nullptr, 0, 0);
    if (bits == 32) {
      surface = SDL_CreateRGBSurfaceWithFormat(0, kWidth, kHeight, 32, SDL_PIXELFORMAT_ARGB8888);
      renderer = SDL_CreateSoftwareRenderer(surface);
      return;
    }
    surface = SDL_CreateRGBSurfaceWithFormat(0, kWidth, kHeight, 8, SDL_PIXELFORMAT_INDEX8);
    SDL_Palette* p = SDL_AllocPalette(16);
    SDL_Color colours[16];
    for (int i = 0; i < 16; ++i) {
      const uint32_t rgb = raster::hardware_rgb(raster::kDefaultPalette[i]);
      colours[i] = SDL_Color{static_cast<Uint8>(rgb >> 16), static_cast<Uint8>(rgb >> 8),
                             static_cast<Uint8>(rgb), 255};
    }
    SDL_SetPaletteColors(p, colours, 0, 16);
    SDL_SetSurfacePalette(surface, p);
    SDL_FreePalette(p);
    renderer = SDL_CreateSoftwareRenderer(surface);
  }
  ~SdlTarget() {
    gfxPrimitivesSetFont(nullptr, 0, 0);
    SDL_DestroyRenderer(renderer);
    SDL_FreeSurface(surface);
  }
  // Whether anything at all was drawn: a call that fails must not pass for a fast one.
  bool drawn() const {
    const auto* p = static_cast<const uint8_t*>(surface->pixels);
    const std::size_t n = static_cast<std::size_t>(surface->pitch) * surface->h;
    return std::any_of(p, p + n, [](uint8_t v) { return v != 0; });
  }
  SdlTarget(const SdlTarget&) = delete;
  SdlTarget& operator=(const SdlTarget&) = delete;
};

struct Rgb {
  Uint8 r, g, b;
};
Rgb rgb_of(int colour) {
  const uint32_t v = raster::hardware_rgb(raster::kDefaultPalette[colour]);
  return Rgb{static_cast<Uint8>(v >> 16), static_cast<Uint8>(v >> 8), static_cast<Uint8>(v)};
}
const Rgb kLineRgb = rgb_of(kLineColour);
const Rgb kFillRgb = rgb_of(kFillColour);

Sint16 s16(int v) {
  return static_cast<Sint16>(v);
}

// ---- Figure lists -----------------------------------------------------------------------------

const std::vector<WalkStep>& walk() {
  static const std::vector<WalkStep> w = default_walk(kSteps, kCx, kCy);
  return w;
}

struct Point {
  int x, y;
};

// Top-left corners where an n x n square lies wholly on the screen.
std::vector<Point> square_corners(int n, uint32_t seed) {
  Generator r(seed);
  std::vector<Point> out;
  for (int i = 0; i < kSteps; ++i) {
    out.push_back({r.next() % (kWidth - n + 1), r.next() % (kHeight - n + 1)});
  }
  return out;
}

struct Pixel {
  int x, y, colour;
};
std::vector<Pixel> scatter() {
  Generator r(7);
  std::vector<Pixel> out;
  for (int i = 0; i < kSteps * 4; ++i) {
    out.push_back({r.next() % kWidth, r.next() % kHeight, r.next() % 16});
  }
  return out;
}

// Runs draw over the list again and again, one figure per iteration.
template <class Fig, class Draw>
void each(benchmark::State& st, const std::vector<Fig>& figs, Draw&& draw) {
  std::size_t i = 0;
  for (auto _ : st) {
    draw(figs[i]);
    if (++i == figs.size()) i = 0;
  }
  st.SetItemsProcessed(st.iterations());
}

bool ours_drawn() {
  const auto& p = headless::page(1);
  return std::any_of(p.begin(), p.end(), [](uint8_t v) { return v != 0; });
}

// Ours on the headless backend, and SDL2_gfx with its queued drawing carried out at once; each
// fails the benchmark when nothing was drawn, so that a failing call cannot pass for a fast one.
template <class Fig, class Draw>
void ours(benchmark::State& st, const std::vector<Fig>& figs, Draw&& draw) {
  each(st, figs, draw);
  if (!ours_drawn()) st.SkipWithError("nothing was drawn");
}

template <class Fig, class Draw>
void sdl(benchmark::State& st, SdlTarget& t, const std::vector<Fig>& figs, Draw&& draw) {
  each(st, figs, [&](const Fig& f) { draw(f); });
  if (!t.drawn()) st.SkipWithError("nothing was drawn");
}

// The change tracking alone: what figures mark in the page's region, a hundred at a time and
// then the region taken, as a present takes it at the walk's rate of some hundred
// figures a refresh. Set against drawing the same figures, it shows what tracking adds to a
// figure.
template <class Fig, class Mark>
void tracking(benchmark::State& st, const std::vector<Fig>& figs, Mark&& mark) {
  open_ours();
  constexpr std::size_t kPerPresent = 100;
  std::size_t i = 0;
  for (auto _ : st) {
    if (i + kPerPresent > figs.size()) i = 0;
    for (std::size_t k = i; k < i + kPerPresent; ++k) mark(figs[k]);
    i += kPerPresent;
    benchmark::DoNotOptimize(raster::g_state.changed[1].empty());
    raster::g_state.changed[1].clear();
  }
  st.SetItemsProcessed(st.iterations() * static_cast<int64_t>(kPerPresent));
}

void walk_tracking() {
  const auto lines = walk_lines(walk(), kCx, kCy);
  const auto circles = walk_circles(walk(), kCx, kCy);
  const auto ellipses = walk_ellipses(walk(), kCx, kCy);
  using raster::Rect;
  // As line() marks its box, which it has worked out already to choose how to draw: a box on
  // the screen as it is, any other cut to the screen. Only the marking is timed.
  std::vector<Rect> boxes;
  for (const LineArgs& a : lines) {
    boxes.push_back(Rect{std::min(a.x0, a.x1), std::min(a.y0, a.y1), std::max(a.x0, a.x1),
                         std::max(a.y0, a.y1)});
  }
  benchmark::RegisterBenchmark("tracking: walk line/ours", [boxes](benchmark::State& st) {
    const Rect screen{0, 0, 639, 479};
    tracking(st, boxes, [&](const Rect& box) {
      if (box.left >= screen.left && box.top >= screen.top && box.right <= screen.right &&
          box.bottom <= screen.bottom) {
        raster::g_state.touched_on_screen(box);
      } else {
        raster::g_state.touched(box);
      }
    });
  });
  benchmark::RegisterBenchmark("tracking: walk line/figure", [lines](benchmark::State& st) {
    open_ours();
    ours(st, lines, [](const LineArgs& a) { line(a.x0, a.y0, a.x1, a.y1); });
  });
  benchmark::RegisterBenchmark("tracking: circle/ours", [circles](benchmark::State& st) {
    tracking(st, circles, [](const CircleArgs& a) {
      const int r = std::abs(a.r);
      raster::g_state.touched(Rect{a.x - r, a.y - r, a.x + r, a.y + r});
    });
  });
  benchmark::RegisterBenchmark("tracking: circle/figure", [circles](benchmark::State& st) {
    open_ours();
    ours(st, circles, [](const CircleArgs& a) { circle(a.x, a.y, a.r); });
  });
  benchmark::RegisterBenchmark("tracking: filled ellipse/ours", [ellipses](benchmark::State& st) {
    tracking(st, ellipses, [](const EllipseArgs& a) {
      const int rx = std::abs(a.rx);
      const int ry = std::abs(a.ry);
      raster::g_state.touched(Rect{a.x - rx, a.y - ry, a.x + rx, a.y + ry});
    });
  });
  benchmark::RegisterBenchmark("tracking: filled ellipse/figure", [ellipses](benchmark::State& st) {
    open_ours();
    ours(st, ellipses, [](const EllipseArgs& a) { fillellipse(a.x, a.y, a.rx, a.ry); });
  });
}

// ---- Registration -----------------------------------------------------------------------------

// Ours and SDL2_gfx side by side over the same figures: `our_draw(fig)` through graphics.h on the
// headless backend after `our_setup()`, `gfx_draw(renderer, fig)` on an SDL target of `bits`
// bits a pixel.
template <class Fig, class Ours, class Gfx>
void side_by_side(const std::string& kind, const std::vector<Fig>& figs, Ours our_draw,
                  Gfx gfx_draw, int bits = 8, void (*our_setup)() = nullptr) {
  benchmark::RegisterBenchmark((kind + "/ours").c_str(),
                               [figs, our_draw, our_setup](benchmark::State& st) {
                                 open_ours();
                                 if (our_setup) our_setup();
                                 ours(st, figs, our_draw);
                               });
  benchmark::RegisterBenchmark((kind + "/sdl2_gfx").c_str(),
                               [figs, gfx_draw, bits](benchmark::State& st) {
                                 SdlTarget t(bits);
                                 sdl(st, t, figs, [&](const Fig& f) { gfx_draw(t.renderer, f); });
                               });
}

// The walk's line as time a pixel: the figure's time over its average pixels, call included.
void walk_line_per_pixel() {
  const auto lines = walk_lines(walk(), kCx, kCy);
  double pixels = 0;
  for (const LineArgs& a : lines) {
    pixels += std::max(std::abs(a.x1 - a.x0), std::abs(a.y1 - a.y0)) + 1;
  }
  const double mean = pixels / static_cast<double>(lines.size());
  benchmark::RegisterBenchmark("walk line, time a pixel/ours", [lines, mean](benchmark::State& st) {
    open_ours();
    ours(st, lines, [](const LineArgs& a) { line(a.x0, a.y0, a.x1, a.y1); });
    st.counters["pixel"] =
        benchmark::Counter(static_cast<double>(st.iterations()) * mean,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    st.counters["mean_pixels"] = mean;
  });
}

void walk_figures() {
  side_by_side(
      "walk line", walk_lines(walk(), kCx, kCy),
      [](const LineArgs& a) { line(a.x0, a.y0, a.x1, a.y1); },
      [](SDL_Renderer* r, const LineArgs& a) {
        lineRGBA(r, s16(a.x0), s16(a.y0), s16(a.x1), s16(a.y1), kLineRgb.r, kLineRgb.g, kLineRgb.b,
                 255);
      });
  side_by_side(
      "circle", walk_circles(walk(), kCx, kCy), [](const CircleArgs& a) { circle(a.x, a.y, a.r); },
      [](SDL_Renderer* r, const CircleArgs& a) {
        circleRGBA(r, s16(a.x), s16(a.y), s16(std::abs(a.r)), kLineRgb.r, kLineRgb.g, kLineRgb.b,
                   255);
      });
  side_by_side(
      "arc", walk_arcs(walk(), kCx, kCy), [](const ArcArgs& a) { arc(a.x, a.y, a.a0, a.a1, a.r); },
      [](SDL_Renderer* r, const ArcArgs& a) {
        arcRGBA(r, s16(a.x), s16(a.y), s16(std::abs(a.r)), s16(a.a0), s16(a.a1), kLineRgb.r,
                kLineRgb.g, kLineRgb.b, 255);
      });
  // Ours fills the inside in the fill colour and then draws the outline in the drawing colour;
  // SDL2_gfx is given the same two calls.
  side_by_side(
      "filled ellipse", walk_ellipses(walk(), kCx, kCy),
      [](const EllipseArgs& a) { fillellipse(a.x, a.y, a.rx, a.ry); },
      [](SDL_Renderer* r, const EllipseArgs& a) {
        const Sint16 rx = s16(std::abs(a.rx));
        const Sint16 ry = s16(std::abs(a.ry));
        filledEllipseRGBA(r, s16(a.x), s16(a.y), rx, ry, kFillRgb.r, kFillRgb.g, kFillRgb.b, 255);
        ellipseRGBA(r, s16(a.x), s16(a.y), rx, ry, kLineRgb.r, kLineRgb.g, kLineRgb.b, 255);
      });
}

void pixels() {
  side_by_side(
      "putpixel", scatter(), [](const Pixel& p) { putpixel(p.x, p.y, p.colour); },
      [](SDL_Renderer* r, const Pixel& p) {
        const Rgb c = rgb_of(p.colour);
        pixelRGBA(r, s16(p.x), s16(p.y), c.r, c.g, c.b, 255);
      });
}

// Bars of the block copy's size and of the help window's size.
void bars(int w, int h, const char* kind) {
  const auto corners = square_corners(std::max(w, h), 11);
  const std::string k = kind;
  side_by_side(
      k, corners, [w, h](const Point& p) { bar(p.x, p.y, p.x + w - 1, p.y + h - 1); },
      [w, h](SDL_Renderer* r, const Point& p) {
        boxRGBA(r, s16(p.x), s16(p.y), s16(p.x + w - 1), s16(p.y + h - 1), kFillRgb.r, kFillRgb.g,
                kFillRgb.b, 255);
      });
  benchmark::RegisterBenchmark((k + "/memset").c_str(), [corners, w, h](benchmark::State& st) {
    std::vector<uint8_t> page(static_cast<std::size_t>(kWidth) * kHeight);
    each(st, corners, [&](const Point& p) {
      uint8_t* row = page.data() + static_cast<std::ptrdiff_t>(p.y) * kWidth + p.x;
      for (int y = 0; y < h; ++y, row += kWidth) std::memset(row, kFillColour, w);
      benchmark::ClobberMemory();
    });
  });
}

// A 59 x 59 block taken from a drawn picture and put back elsewhere in each operation.
void images() {
  const auto corners = square_corners(kBlock, 13);
  const struct {
    const char* kind;
    int op;
  } ops[] = {{"putimage copy", COPY_PUT},
             {"putimage xor", XOR_PUT},
             {"putimage or", OR_PUT},
             {"putimage and", AND_PUT},
             {"putimage not", NOT_PUT}};
  for (const auto& o : ops) {
    const std::string k = o.kind;
    const int op = o.op;
    benchmark::RegisterBenchmark((k + "/ours").c_str(), [corners, op](benchmark::State& st) {
      open_ours();
      for (const CircleArgs& a : walk_circles(walk(), kCx, kCy)) circle(a.x, a.y, a.r);
      std::vector<uint8_t> block(imagesize(0, 0, kBlock - 1, kBlock - 1));
      getimage(kCx - 29, kCy - 29, kCx + 29, kCy + 29, block.data());
      ours(st, corners, [&](const Point& p) { putimage(p.x, p.y, block.data(), op); });
    });
    benchmark::RegisterBenchmark((k + "/sdl_blit").c_str(), [corners](benchmark::State& st) {
      SdlTarget t;
      SDL_Surface* block =
          SDL_CreateRGBSurfaceWithFormat(0, kBlock, kBlock, 8, SDL_PIXELFORMAT_INDEX8);
      SDL_SetSurfacePalette(block, t.surface->format->palette);
      SDL_FillRect(block, nullptr, kFillColour);
      each(st, corners, [&](const Point& p) {
        SDL_Rect dst{p.x, p.y, kBlock, kBlock};
        SDL_BlitSurface(block, nullptr, t.surface, &dst);
      });
      if (!t.drawn()) st.SkipWithError("nothing was drawn");
      SDL_FreeSurface(block);
    });
    benchmark::RegisterBenchmark((k + "/memcpy").c_str(), [corners](benchmark::State& st) {
      std::vector<uint8_t> page(static_cast<std::size_t>(kWidth) * kHeight);
      std::vector<uint8_t> block(static_cast<std::size_t>(kBlock) * kBlock, 5);
      // The block's size as the copy learns it, from the image: with a size fixed at compile
      // time the compiler would put four moves in place of each row's memcpy.
      int side = kBlock;
      benchmark::DoNotOptimize(side);
      each(st, corners, [&](const Point& p) {
        uint8_t* row = page.data() + static_cast<std::ptrdiff_t>(p.y) * kWidth + p.x;
        const uint8_t* src = block.data();
        for (int y = 0; y < side; ++y, row += kWidth, src += side) std::memcpy(row, src, side);
        benchmark::ClobberMemory();
      });
    });
  }
}

// One line of the help screen in the stroked triplex font at its size there, and the same text
// in the 8 x 8 bitmap font; SDL2_gfx writes it in its own 8 x 8 font.
void text() {
  const auto corners = square_corners(200, 17);
  auto draw_line = [](const Point& p) { outtextxy(p.x, p.y, kTextLine); };
  auto gfx_line = [](SDL_Renderer* r, const Point& p) {
    stringRGBA(r, s16(p.x), s16(p.y), kTextLine, kLineRgb.r, kLineRgb.g, kLineRgb.b, 255);
  };
  side_by_side("stroked text line", corners, draw_line, gfx_line, 32, [] {
    setusercharsize(45, 100, 14, 50);
    settextstyle(TRIPLEX_FONT, HORIZ_DIR, 0);
  });
  side_by_side("bitmap text line", corners, draw_line, gfx_line, 32,
               [] { settextstyle(DEFAULT_FONT, HORIZ_DIR, 1); });
}

}  // namespace
}  // namespace qv::bench

int main(int argc, char** argv) {
  using namespace qv::bench;
  walk_figures();
  walk_tracking();
  walk_line_per_pixel();
  pixels();
  bars(8, 8, "bar 8x8");
  bars(16, 16, "bar 16x16");
  bars(kBlock, kBlock, "bar 59x59");
  bars(341, 350, "bar 341x350");
  images();
  text();
  return run_with_summary(argc, argv,
                          {{"sdl2_gfx", 10.0, ">= 10x SDL2_gfx"},
                           {"sdl_blit", 10.0, ">= 10x SDL blit"},
                           {"memset", 0.9, ">= 0.9x memset"},
                           {"memcpy", 0.9, ">= 0.9x memcpy"},
                           // At least 25 times as fast as the figure: at most 4 % of its time.
                           {"figure", 1 / 0.04, "tracking <= 4% of the figure"}});
}
