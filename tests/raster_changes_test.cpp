// Presenting only what changed: after random sequences of figures, page switches, palette
// changes, scrolls and window resizes, the window's picture kept up from the changed
// rectangles alone is the picture a full present of the same state gives, pixel for pixel.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "platform/console.h"
#include "platform/core/emulated_time.h"
#include "platform/graphics.h"
#include "platform/picture/frame_argb.h"
#include "platform/picture/scaler.h"
#include "platform/raster/raster.h"
#include "support/fixture.h"

namespace qv::test {
namespace {

struct Size {
  const char* name;
  int w, h;
};

// The output a full present of this frame gives: bars, and the whole page scaled.
std::vector<uint32_t> full_present(const Frame& f, int ow, int oh) {
  std::vector<uint32_t> argb(static_cast<std::size_t>(f.width) * f.height);
  picture::frame_to_argb(f, argb.data(), f.width * 4);
  picture::Scaler s;
  s.configure(f.width, f.height, ow, oh);
  std::vector<uint32_t> out(static_cast<std::size_t>(ow) * oh, 0x12345678u);
  s.paint_bars(out.data(), ow);
  s.scale(argb.data(), f.width, out.data(), ow, s.picture());
  return out;
}

// Whether every pixel that differs between two frames lies in one of the changed rectangles.
bool covered(const std::vector<uint8_t>& before, const Frame& f, std::string* where) {
  if (f.changed == nullptr) return true;
  for (int y = 0; y < f.height; ++y) {
    for (int x = 0; x < f.width; ++x) {
      const std::size_t i = static_cast<std::size_t>(y) * f.width + x;
      if (before[i] == f.pixels[i]) continue;
      bool in = false;
      for (int k = 0; k < f.changed_count && !in; ++k) {
        const FrameRect& r = f.changed[k];
        in = x >= r.x && x < r.x + r.w && y >= r.y && y < r.y + r.h;
      }
      if (!in) {
        *where = "(" + std::to_string(x) + ", " + std::to_string(y) + ")";
        return false;
      }
    }
  }
  return true;
}

class PresentTest : public HeadlessTest {
 protected:
  // One random sequence in a mode, starting in a window of `start` and resized now and then to
  // one of `sizes`.
  void run(int16_t mode, const Size& start, const std::vector<Size>& sizes, unsigned seed);
};

void PresentTest::run(int16_t mode, const Size& start, const std::vector<Size>& sizes,
                      unsigned seed) {
  const std::string label = std::string(mode == VGAHI ? "640x480" : "640x350") + " from " +
                            start.name + ", seed " + std::to_string(seed);
  Size size = start;
  std::vector<uint32_t> window(static_cast<std::size_t>(size.w) * size.h);
  picture::SoftwarePicture picture;
  picture.set_output(window.data(), size.w, size.w, size.h);
  // The same frames through a packed output, as the window's shared image takes them: each
  // present's rectangles, one after another in `packed`, are put into `packed_window` where
  // they belong, as the X server puts them; the whole output where the picture says so. Its
  // room is a fraction of the window's now and then, so that rectangles overrun it.
  picture::SoftwarePicture packed_picture;
  packed_picture.set_packed_output(size.w, size.h);
  std::vector<uint32_t> packed_window(window.size(), 0x12345678u);
  std::vector<uint32_t> packed(window.size());
  std::size_t room = packed.size();
  std::vector<std::size_t> at;
  std::vector<FrameRect> packed_sent;
  bool packed_whole = true;  // the whole output is due at the next present
  std::mt19937 room_rng(seed);
  auto pick_room = [&] {
    return std::uniform_int_distribution<int>(0, 4)(room_rng) == 0 ? packed.size() / 8
                                                                   : packed.size();
  };
  std::vector<uint8_t> shown;  // the page at the previous present
  std::vector<FrameRect> sent;
  bool attached = true;  // whether the picture has an output
  int presents = 0;
  int partial = 0;
  std::string failure;
  hl->on_present = [&](const Frame& f) {
    if (!failure.empty()) return;
    std::string where;
    if (shown.size() == static_cast<std::size_t>(f.width) * f.height &&
        !covered(shown, f, &where)) {
      failure = "pixel " + where + " changed outside the changed rectangles";
    }
    shown.assign(f.pixels, f.pixels + static_cast<std::size_t>(f.width) * f.height);
    picture.present(f, &sent);
    ++presents;
    if (f.changed != nullptr) ++partial;
    if (failure.empty() && attached && window != full_present(f, size.w, size.h)) {
      failure = "window differs from a full present after present " + std::to_string(presents);
    }
    if (!packed_picture.present_packed(f, packed.data(), room, &packed_sent, &at) || packed_whole) {
      packed_picture.paint_whole(packed_window.data(), size.w);
      packed_whole = false;
    } else {
      for (std::size_t i = 0; i < packed_sent.size(); ++i) {
        const FrameRect& r = packed_sent[i];
        if (at[i] + static_cast<std::size_t>(r.w) * r.h > room || r.x < 0 || r.y < 0 ||
            r.x + r.w > size.w || r.y + r.h > size.h) {
          failure = "a packed rectangle outside its room or the window";
          return;
        }
        for (int y = 0; y < r.h; ++y) {
          const uint32_t* from = packed.data() + at[i] + static_cast<std::size_t>(y) * r.w;
          std::copy(from, from + r.w,
                    packed_window.begin() + static_cast<std::ptrdiff_t>(r.y + y) * size.w + r.x);
        }
      }
    }
    if (failure.empty() && attached && packed_window != full_present(f, size.w, size.h)) {
      failure =
          "packed window differs from a full present after present " + std::to_string(presents);
    }
    room = pick_room();
  };
  int16_t driver = VGA;
  int16_t m = mode;
  initgraph(&driver, &m, "");
  ASSERT_EQ(graphresult(), grOk) << label;

  std::mt19937 rng(seed);
  auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  const int mx = getmaxx();
  const int my = getmaxy();
  // Coordinates mostly on the screen, some off it.
  auto cx = [&] { return pick(-60, mx + 60); };
  auto cy = [&] { return pick(-60, my + 60); };
  std::vector<uint8_t> image;
  for (int step = 0; step < 1500 && failure.empty(); ++step) {
    setcolor(pick(0, 15));
    switch (pick(0, 19)) {
      case 0:
      case 1:
      case 2:
        line(cx(), cy(), cx(), cy());
        break;
      case 3:
        rectangle(cx(), cy(), cx(), cy());
        break;
      case 4:
        circle(cx(), cy(), pick(0, 120));
        break;
      case 5:
        arc(cx(), cy(), pick(0, 360), pick(0, 360), pick(0, 120));
        break;
      case 6:
        setfillstyle(SOLID_FILL, pick(0, 15));
        fillellipse(cx(), cy(), pick(0, 90), pick(0, 90));
        break;
      case 7:
        setfillstyle(SOLID_FILL, pick(0, 15));
        bar(cx(), cy(), cx(), cy());
        break;
      case 8:
        // Now and then a scatter of points all over, as the pixel bursts make.
        for (int n = pick(0, 9) == 0 ? 300 : 1; n > 0; --n) putpixel(cx(), cy(), pick(0, 15));
        break;
      case 9: {
        const int x = pick(0, mx - 40);
        const int y = pick(0, my - 30);
        const int r = x + pick(0, 39);
        const int b = y + pick(0, 29);
        image.resize(imagesize(x, y, r, b));
        getimage(x, y, r, b, image.data());
        putimage(pick(0, mx - 40), pick(0, my), image.data(), pick(0, 4));
        break;
      }
      case 10:
        outtextxy(cx(), cy(), "Quorvane");
        break;
      case 11:
        setwritemode(pick(0, 1));
        break;
      case 12:
        if (pick(0, 3) == 0) {
          setviewport(0, 0, mx, my, 1);
        } else {
          const int l = pick(0, mx - 1);
          const int t = pick(0, my - 1);
          setviewport(l, t, pick(l, mx), pick(t, my), pick(0, 1));
        }
        break;
      case 13:
        if (pick(0, 5) == 0) clearviewport();
        if (pick(0, 20) == 0) cleardevice();
        break;
      case 14:
        setactivepage(pick(0, 1));
        if (pick(0, 3) == 0) setvisualpage(pick(0, 1));
        break;
      case 15:
        setpalette(pick(0, 15), pick(0, 63));
        break;
      case 16:
        raster::scroll_cells(pick(0, 10), pick(0, 40), pick(10, 30), pick(40, 79), pick(0, 3),
                             pick(0, 15));
        break;
      case 17:
        if (pick(0, 8) != 0) break;
        if (attached && pick(0, 3) == 0) {
          // No framebuffer for a while (a window too large to draw): frames still count.
          picture.set_output(nullptr, 0, 0, 0);
          attached = false;
          break;
        }
        size = sizes[static_cast<std::size_t>(pick(0, static_cast<int>(sizes.size()) - 1))];
        window.assign(static_cast<std::size_t>(size.w) * size.h, 0);
        picture.set_output(window.data(), size.w, size.w, size.h);
        attached = true;
        packed_picture.set_packed_output(size.w, size.h);
        packed_window.assign(window.size(), 0x12345678u);
        packed.assign(window.size(), 0);
        room = packed.size();
        packed_whole = true;
        break;
      default:
        delay(static_cast<uint16_t>(pick(0, 40)));
        break;
    }
  }
  delay(20);
  EXPECT_EQ(failure, "") << label;
  EXPECT_GT(partial, 20) << label << ": too few presents of changed rectangles to show anything";
  closegraph();
}

TEST_F(PresentTest, IncrementalPresentsEqualAFullPresent) {
  const std::vector<Size> sizes = {{"1280x960 (exact multiple)", 1280, 960},
                                   {"1282x962 (just over one)", 1282, 962},
                                   {"1283x960 (exact, rows off 16-byte bounds)", 1283, 960},
                                   {"1920x1080 (full screen)", 1920, 1080},
                                   {"7x5 (tiny)", 7, 5},
                                   {"800x600", 800, 600}};
  unsigned seed = 1;
  for (int16_t mode : {VGAMED, VGAHI}) {
    for (const Size& start : sizes) run(mode, start, sizes, seed++);
  }
}

// The rectangles of the last present, as "x,y wxh" joined by spaces; "whole" when the whole
// frame changed.
std::string last_changed(const headless::Headless& h) {
  if (h.last_changed.empty()) return "whole";
  std::string out;
  for (const FrameRect& r : h.last_changed) {
    if (!out.empty()) out += " ";
    out += std::to_string(r.x) + "," + std::to_string(r.y) + " " + std::to_string(r.w) + "x" +
           std::to_string(r.h);
  }
  return out;
}

// What a present carries: the blocks of 8 x 8 pixels a figure changed, neighbours merged where
// their box is less work than they are apart, the whole frame after a palette change or a page
// switch, nothing for the page not shown, and no present at all when
// what was drawn is gone again by the refresh.
TEST_F(PresentTest, ChangedRectanglesFollowTheDrawing) {
  open_graphics(VGA, VGAHI);
  delay(20);
  // From (10, 20) to (30, 25) the line steps down a row every four columns: rows 20..23 over
  // columns 10..24 (the tie at 24 stays on row 23), rows 24 and 25 over 25..30.
  line(10, 20, 30, 25);
  delay(20);
  // Its blocks 8,16 24x8 and 24,24 8x8 are neighbours: one box costs less than two.
  EXPECT_EQ(last_changed(*hl), "8,16 24x16");
  // Two points far apart stay two rectangles: their box would be most of the screen.
  putpixel(3, 3, 9);
  putpixel(630, 470, 9);
  delay(20);
  EXPECT_EQ(last_changed(*hl), "0,0 8x8 624,464 8x8");
  int presented = hl->frames_presented;
  setactivepage(1);
  bar(0, 0, 100, 100);
  delay(20);
  EXPECT_EQ(hl->frames_presented, presented) << "drawing on the hidden page presents nothing";
  setvisualpage(1);
  delay(20);
  EXPECT_EQ(last_changed(*hl), "whole") << "a page switch";
  setpalette(3, 9);
  delay(20);
  EXPECT_EQ(last_changed(*hl), "whole") << "a palette change";
  // Blocks in adjacent rows with the same span come as one rectangle.
  bar(600, 300, 639, 479);
  delay(20);
  EXPECT_EQ(last_changed(*hl), "600,296 40x184");
  // Points scattered all over come as each row of blocks from its first to its last changed
  // block, not as a rectangle per point.
  for (int i = 0; i < 400; ++i) putpixel((i * 37) % 640, (i * 53) % 480, 15);
  delay(20);
  EXPECT_LE(hl->last_changed.size(), 60u);
  setwritemode(XOR_PUT);
  presented = hl->frames_presented;
  line(100, 100, 200, 150);
  line(100, 100, 200, 150);
  delay(20);
  EXPECT_EQ(hl->frames_presented, presented) << "a line drawn and erased in XOR presents nothing";
}

// After a refresh of short lines strewn about four mirrored places, as the walk draws them, no two
// rectangles handed on would cost less as their one bounding box: each costs its pixels and
// 256 more (the cost the merging weighs), so near neighbours at any distance, above, below or
// beside, have been merged.
TEST_F(PresentTest, NoTwoRectanglesHandedOnCostLessMerged) {
  int16_t driver = VGA;
  int16_t mode = VGAHI;
  initgraph(&driver, &mode, "");
  ASSERT_EQ(graphresult(), grOk);
  std::mt19937 rng(7);
  auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  auto area = [](const FrameRect& r) { return int64_t{r.w} * r.h; };
  for (int refresh = 0; refresh < 40; ++refresh) {
    const int cx = pick(60, 259);
    const int cy = pick(60, 179);
    for (int i = 0; i < 25; ++i) {
      const int x = cx + pick(-60, 60);
      const int y = cy + pick(-60, 60);
      const int nx = x + pick(-6, 6);
      const int ny = y + pick(-6, 6);
      setcolor(pick(1, 15));
      line(x, y, nx, ny);
      line(639 - x, y, 639 - nx, ny);
      line(x, 479 - y, nx, 479 - ny);
      line(639 - x, 479 - y, 639 - nx, 479 - ny);
    }
    delay(20);
    const std::vector<FrameRect>& rects = hl->last_changed;
    for (std::size_t i = 0; i < rects.size(); ++i) {
      for (std::size_t j = i + 1; j < rects.size(); ++j) {
        const FrameRect& a = rects[i];
        const FrameRect& b = rects[j];
        const int x0 = std::min(a.x, b.x);
        const int y0 = std::min(a.y, b.y);
        const FrameRect box{x0, y0, std::max(a.x + a.w, b.x + b.w) - x0,
                            std::max(a.y + a.h, b.y + b.h) - y0};
        EXPECT_GT(area(box), area(a) + area(b) + 256)
            << "refresh " << refresh << ": " << last_changed(*hl);
      }
    }
  }
  closegraph();
}

// A large rectangle (a big figure's, past the size that is scaled two blocks at a time and
// written with streaming stores) starting and ending at any column and any row comes out as
// the whole picture has it: the odd block at either end, the pixels before the first whole
// cache line and after the last.
TEST(ScalerRectangles, ALargeRectangleAnywhereScalesAsTheWholePictureDoes) {
  const Size sizes[] = {
      {"1282x962", 1282, 962}, {"1283x960", 1283, 960}, {"1920x1080", 1920, 1080}};
  std::mt19937 rng(9);
  std::vector<uint32_t> page(640 * 480);
  uint32_t c = 0xFF000000u;
  for (auto& p : page) {
    if (rng() % 5 == 0) c = 0xFF000000u | (rng() & 0xFFFFFFu);
    p = c;
  }
  for (const Size& size : sizes) {
    picture::Scaler s;
    s.configure(640, 480, size.w, size.h);
    const FrameRect pic = s.picture();
    std::vector<uint32_t> whole(static_cast<std::size_t>(size.w) * size.h);
    s.paint_bars(whole.data(), size.w);
    s.scale(page.data(), 640, whole.data(), size.w, pic);
    for (int k = 0; k < 12; ++k) {
      const int left = static_cast<int>(rng() % 40);
      const int right = static_cast<int>(rng() % 40);
      const int top = static_cast<int>(rng() % 30);
      const FrameRect o{pic.x + left, pic.y + top, pic.w - left - right, pic.h / 2 + top};
      std::vector<uint32_t> got = whole;
      for (int y = o.y; y < o.y + o.h; ++y) {
        std::fill_n(got.begin() + static_cast<std::ptrdiff_t>(y) * size.w + o.x, o.w, 0x12345678u);
      }
      s.scale(page.data(), 640, got.data(), size.w, o);
      EXPECT_TRUE(got == whole) << size.name << ": rectangle " << o.x << "," << o.y << " " << o.w
                                << "x" << o.h;
    }
  }
}

}  // namespace
}  // namespace qv::test
