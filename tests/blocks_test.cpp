// Whole-pixel scaling (picture/blocks.h) and the recording formats' own arithmetic
// (record/format.h): the shapes, the frames and the GIF's delays.

#include "platform/picture/blocks.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/record/format.h"

namespace qv::test {
namespace {

// 640 x 350 stretched to 640 x 480 by whole rows: every source row shows once or twice, in
// order, none left out; enlarged, every pixel a block.
TEST(BlockScaler, RowsAreRepeatedNeverMixed) {
  struct Case {
    const char* name;
    int h, factor;
    bool four_thirds;
    int out_w, out_h;
  };
  const Case cases[] = {
      {"350 to 4:3", 350, 1, true, 640, 480},
      {"350 to 4:3, twice", 350, 2, true, 1280, 960},
      {"480 as it is", 480, 1, false, 640, 480},
      {"480 three times", 480, 3, false, 1920, 1440},
      {"350 kept, four times", 350, 4, false, 2560, 1400},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    picture::BlockScaler b;
    b.configure(640, c.h, c.factor, c.four_thirds);
    ASSERT_EQ(b.output_width(), c.out_w);
    ASSERT_EQ(b.output_height(), c.out_h);
    std::vector<int> shown(static_cast<std::size_t>(c.h), 0);
    for (int y = 0; y < b.output_height(); ++y) {
      if (y > 0) {
        ASSERT_LE(b.source_row(y - 1), b.source_row(y));
      }
      ++shown[static_cast<std::size_t>(b.source_row(y))];
    }
    const int most = (c.out_h + c.h - 1) / c.h;
    for (int r = 0; r < c.h; ++r) {
      ASSERT_GE(shown[static_cast<std::size_t>(r)], c.out_h / c.h) << "row " << r;
      ASSERT_LE(shown[static_cast<std::size_t>(r)], most) << "row " << r;
    }
    for (int x = 0; x < b.output_width(); ++x) ASSERT_EQ(b.source_column(x), x / c.factor);
    // The colour numbers through a table, each output pixel the one source pixel it maps to.
    std::vector<uint8_t> src(static_cast<std::size_t>(640) * c.h);
    for (std::size_t i = 0; i < src.size(); ++i) src[i] = static_cast<uint8_t>(i * 7 % 16);
    uint8_t lut[16];
    for (int i = 0; i < 16; ++i) lut[i] = static_cast<uint8_t>(63 - i);
    std::vector<uint8_t> out(static_cast<std::size_t>(c.out_w) * c.out_h);
    b.scale(src.data(), 640, out.data(), c.out_w, lut);
    for (int y = 0; y < c.out_h; y += 37) {
      for (int x = 0; x < c.out_w; x += 13) {
        ASSERT_EQ(out[static_cast<std::size_t>(y) * c.out_w + x],
                  lut[src[static_cast<std::size_t>(b.source_row(y)) * 640 + b.source_column(x)]]);
      }
    }
  }
}

TEST(RecordFormat, ShapesFramesAndDelays) {
  // A 640 x 350 pixel in a video: 35 wide for 48 tall; in a GIF, rows stretched instead.
  const record::Format& mp4 = *record::format_for("a.mp4", 1);
  const record::Geometry v = record::geometry_for(mp4, 640, 350, 2);
  EXPECT_EQ(v.width, 1280);
  EXPECT_EQ(v.height, 700);
  EXPECT_EQ(v.sar_num * 48, v.sar_den * 35);
  const record::Geometry g = record::geometry_for(*record::format_for("a.gif", 1), 640, 350, 1);
  EXPECT_TRUE(g.four_thirds);
  EXPECT_EQ(g.height, 480);
  EXPECT_EQ(g.sar_num, g.sar_den);
  // 30 frames a second in whole hundredths: 3, 3, 4, again and again.
  const int64_t starts[] = {0, 3, 6, 10, 13, 16, 20};
  for (int64_t n = 0; n < 7; ++n) EXPECT_EQ(record::gif_start_cs(n), starts[n]) << n;
  EXPECT_EQ(record::gif_start_cs(30), 100) << "a second is 30 frames";
  // Refreshes, to the nearest, at least one.
  EXPECT_EQ(record::refreshes_in(30), 1800);
  EXPECT_EQ(record::refreshes_in(0.001), 1);
  EXPECT_EQ(record::refreshes_in(2.5), 150);
  EXPECT_EQ(record::refreshes_in(0), 0);
}

}  // namespace
}  // namespace qv::test
