// The present's palette conversion: every pixel through the palette, opaque, rows at the
// texture's pitch, by the fast path and by the portable one alike.

#include "platform/picture/frame_argb.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace qv::picture {
namespace {

struct Case {
  const char* name;
  int width, height, pitch_pixels;
};

TEST(FrameArgb, EveryPixelGoesThroughThePaletteAtThePitch) {
  // Odd widths leave a pair half empty and a 16-pixel block short, and eight pixels over a
  // 16-pixel block go as a half block; a wide pitch leaves a gap after each row that must stay
  // untouched.
  const Case cases[] = {{"640 x 350", 640, 350, 640},
                        {"640 x 480", 640, 480, 640},
                        {"odd width", 37, 5, 37},
                        {"eight wide", 8, 4, 8},
                        {"a block, a half block and five", 29, 3, 29},
                        {"one pixel", 1, 1, 1},
                        {"wide pitch", 21, 3, 32}};
  Frame f{};
  for (int i = 0; i < 16; ++i) f.rgb[i] = 0x010203u * static_cast<uint32_t>(i) + 0x402000u;
  for (const Case& c : cases) {
    // Colour numbers with high bits set: only the low four count.
    std::vector<uint8_t> page(static_cast<std::size_t>(c.width) * c.height);
    for (std::size_t i = 0; i < page.size(); ++i) page[i] = static_cast<uint8_t>(i * 7 + i / 5);
    f.pixels = page.data();
    f.width = c.width;
    f.height = c.height;
    for (auto convert : {&frame_to_argb, &frame_to_argb_portable}) {
      const uint32_t untouched = 0xDEADBEEF;
      std::vector<uint32_t> out(static_cast<std::size_t>(c.pitch_pixels) * c.height, untouched);
      convert(f, out.data(), c.pitch_pixels * 4);
      for (int y = 0; y < c.height; ++y) {
        for (int x = 0; x < c.pitch_pixels; ++x) {
          const uint32_t got = out[static_cast<std::size_t>(y) * c.pitch_pixels + x];
          const uint32_t want =
              x < c.width
                  ? 0xFF000000u | f.rgb[page[static_cast<std::size_t>(y) * c.width + x] & 15]
                  : untouched;
          ASSERT_EQ(got, want) << c.name << (convert == &frame_to_argb ? " fast" : " portable")
                               << " path, pixel (" << x << ", " << y << ")";
        }
      }
    }
  }
}

}  // namespace
}  // namespace qv::picture
