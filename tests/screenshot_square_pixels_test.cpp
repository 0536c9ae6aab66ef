// Saved pictures in square pixels: a 16-colour palette PNG of the picture's own pixels with
// their shape in pHYs, and beside it the same picture at 4:3 in square pixels, each colour
// exact, for viewers that ignore pHYs.

#include <png.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/desktop/screenshot.h"
#include "support/fixture.h"

namespace qv::test {
namespace {

// A frame whose every row differs from the others: row y has colour (y % 15) + 1 in column
// y % 640 and 0 elsewhere, through a palette of 16 unlike colours.
struct TestFrame {
  std::vector<uint8_t> pixels;
  Frame frame{};
  TestFrame(int width, int height) : pixels(static_cast<std::size_t>(width) * height, 0) {
    for (int y = 0; y < height; ++y) {
      pixels[static_cast<std::size_t>(y) * width + y % width] = static_cast<uint8_t>(y % 15 + 1);
    }
    frame.pixels = pixels.data();
    frame.width = width;
    frame.height = height;
    for (int i = 0; i < 16; ++i) frame.rgb[i] = 0x010203u * static_cast<uint32_t>(i * 16 + 1);
  }
};

// Which row of the source each row of `shaped` repeats (-1 where it is none of them).
std::vector<int> source_rows(const Frame& shaped, const Frame& source) {
  std::vector<int> rows;
  for (int y = 0; y < shaped.height; ++y) {
    int found = -1;
    for (int s = 0; s < source.height && found < 0; ++s) {
      if (std::equal(shaped.pixels + static_cast<std::size_t>(y) * shaped.width,
                     shaped.pixels + static_cast<std::size_t>(y + 1) * shaped.width,
                     source.pixels + static_cast<std::size_t>(s) * source.width)) {
        found = s;
      }
    }
    rows.push_back(found);
  }
  return rows;
}

TEST(Screenshot, AtFourByThreeEachRowIsShownOnceOrTwiceInOrder) {
  TestFrame tall(640, 350);
  std::vector<uint8_t> storage;
  const Frame shaped = desktop::at_four_by_three(tall.frame, &storage);
  ASSERT_EQ(shaped.width, 640);
  ASSERT_EQ(shaped.height, 480);
  const std::vector<int> rows = source_rows(shaped, tall.frame);
  std::vector<int> shown(350, 0);
  for (int y = 0; y < 480; ++y) {
    ASSERT_GE(rows[y], 0) << "row " << y << " is no row of the picture";
    // The nearest: row y's middle (y + 0.5) * 350 / 480 lies within the row it repeats.
    const double middle = (y + 0.5) * 350.0 / 480.0;
    EXPECT_LE(rows[y], middle) << y;
    EXPECT_GT(rows[y] + 1, middle) << y;
    ++shown[rows[y]];
  }
  for (int s = 0; s < 350; ++s) {
    EXPECT_TRUE(shown[s] == 1 || shown[s] == 2) << "row " << s << " shown " << shown[s] << " times";
  }
  for (int i = 0; i < 16; ++i) EXPECT_EQ(shaped.rgb[i], tall.frame.rgb[i]) << "colour " << i;

  TestFrame square(640, 480);
  const Frame same = desktop::at_four_by_three(square.frame, &storage);
  EXPECT_EQ(same.pixels, square.frame.pixels) << "square pixels already: the picture itself";
  EXPECT_EQ(same.height, 480);
}

struct ReadPng {
  png_uint_32 width = 0, height = 0;
  int depth = 0, colour_type = 0;
  int palette_size = 0;
  std::vector<uint32_t> palette;
  png_uint_32 per_x = 0, per_y = 0;
  std::vector<uint8_t> pixels;  // one colour number each
};

ReadPng read_png(std::FILE* f) {
  ReadPng r;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  png_init_io(png, f);
  png_read_info(png, info);
  png_get_IHDR(png, info, &r.width, &r.height, &r.depth, &r.colour_type, nullptr, nullptr, nullptr);
  png_colorp palette = nullptr;
  png_get_PLTE(png, info, &palette, &r.palette_size);
  for (int i = 0; i < r.palette_size; ++i) {
    r.palette.push_back(static_cast<uint32_t>(palette[i].red) << 16 |
                        static_cast<uint32_t>(palette[i].green) << 8 | palette[i].blue);
  }
  int unit = 0;
  png_get_pHYs(png, info, &r.per_x, &r.per_y, &unit);
  png_set_packing(png);
  r.pixels.resize(static_cast<std::size_t>(r.width) * r.height);
  std::vector<png_bytep> rows(r.height);
  for (png_uint_32 y = 0; y < r.height; ++y) rows[y] = r.pixels.data() + y * r.width;
  png_read_image(png, rows.data());
  png_destroy_read_struct(&png, &info, nullptr);
  return r;
}

// Both files are palette PNGs of the 16 colours as shown: the picture's own pixels with the
// pixels' shape, and the 4:3 one with square pixels, its colour numbers those of the picture.
TEST(Screenshot, BothPicturesAreSixteenColourPalettePngsWithTheirShape) {
  TestFrame tall(640, 350);
  std::vector<uint8_t> storage;
  struct Case {
    const char* name;
    Frame frame;
    png_uint_32 height, per_x, per_y;
  };
  const Case cases[] = {
      {"its own pixels", tall.frame, 350, 48, 35},
      {"at 4:3", desktop::at_four_by_three(tall.frame, &storage), 480, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::FILE* f = std::tmpfile();
    std::string why;
    ASSERT_TRUE(desktop::write_png(c.frame, f, &why)) << why;
    std::rewind(f);
    const ReadPng png = read_png(f);
    std::fclose(f);
    EXPECT_EQ(png.width, 640u);
    EXPECT_EQ(png.height, c.height);
    EXPECT_EQ(png.colour_type, PNG_COLOR_TYPE_PALETTE);
    EXPECT_EQ(png.depth, 4);
    EXPECT_EQ(png.palette, std::vector<uint32_t>(c.frame.rgb, c.frame.rgb + 16));
    EXPECT_EQ(png.per_x, c.per_x);
    EXPECT_EQ(png.per_y, c.per_y);
    EXPECT_TRUE(std::equal(png.pixels.begin(), png.pixels.end(), c.frame.pixels))
        << "the colour numbers as they are";
  }
}

}  // namespace
}  // namespace qv::test
