// Where the window puts its 4:3 picture: the largest 4:3 rectangle that fits, centred, with the
// odd pixel of an odd bar on the right or at the bottom. Both drawing paths place the picture
// so; the expected rectangles are worked out by hand, not by the function under test.

#include "platform/picture/scaler.h"

#include <gtest/gtest.h>

#include <string>

namespace qv::test {
namespace {

TEST(Letterbox, TheLargest4To3RectangleCentredWithTheOddPixelRightOrBelow) {
  struct Case {
    const char* name;
    int w, h;
    FrameRect want;
  };
  const Case cases[] = {
      {"exactly 4:3", 1280, 960, {0, 0, 1280, 960}},
      {"wide, even bars", 1200, 600, {200, 0, 800, 600}},
      {"wide, odd bars: 170 left, 171 right", 1365, 768, {170, 0, 1024, 768}},
      {"tall, even bars", 1280, 1024, {0, 32, 1280, 960}},
      {"tall, odd bars: 1 above, 2 below", 1280, 963, {0, 1, 1280, 960}},
      // 1282 x 3 / 4 is 961.5: the height is truncated and the pixel left over goes below.
      {"just over 4:3, one row to spare", 1282, 962, {0, 0, 1282, 961}},
      {"full HD", 1920, 1080, {240, 0, 1440, 1080}},
      {"tiny and tall", 7, 8, {0, 1, 7, 5}},
      {"tiny and wide, odd bars", 9, 3, {2, 0, 4, 3}},
  };
  for (const Case& k : cases) {
    const FrameRect got = picture::letterbox(k.w, k.h);
    const auto show = [](const FrameRect& r) {
      return std::to_string(r.x) + ", " + std::to_string(r.y) + ", " + std::to_string(r.w) + " x " +
             std::to_string(r.h);
    };
    EXPECT_EQ(show(got), show(k.want)) << k.name << " (" << k.w << " x " << k.h << ")";
  }
}

}  // namespace
}  // namespace qv::test
