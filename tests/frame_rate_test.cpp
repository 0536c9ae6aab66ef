// The screensaver's frame rate (--fps): the figures of each whole second, and their label.

#include "platform/saver/frame_rate.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qv::test {
namespace {

using saver::draw_label;
using saver::FrameRate;
using Lines = std::vector<std::string>;

TEST(FrameRate, EachWholeSecondGivesItsPicturesAndLoad) {
  FrameRate rate;
  EXPECT_FALSE(rate.tick(10.0, 5.0)) << "the first tick only starts the count";
  EXPECT_TRUE(rate.lines().empty()) << "no figures before a second has passed";
  for (int i = 0; i < 60; ++i) rate.shown();
  EXPECT_FALSE(rate.tick(10.9, 5.01)) << "not yet a second";
  EXPECT_TRUE(rate.tick(11.0, 5.02));
  EXPECT_EQ(rate.lines(), (Lines{"FPS: 60.0", "Load: 2.0%"}));

  for (int i = 0; i < 60; ++i) rate.shown();
  EXPECT_FALSE(rate.tick(12.0, 5.04)) << "the same figures: the label stays as it is";

  // A frozen picture shows nothing for a second and a half.
  EXPECT_TRUE(rate.tick(13.5, 5.04));
  EXPECT_EQ(rate.lines(), (Lines{"FPS: 0.0", "Load: 0.0%"}));
}

TEST(FrameRate, TheLabelIsWhiteTextOnABlackBox) {
  EXPECT_EQ(draw_label({}, 2).width, 0) << "no lines, no label";

  // '!' is lit in columns 3 and 4 of rows 0 to 4 and row 6 of its cell.
  const saver::Label one = draw_label({"!"}, 2);
  ASSERT_EQ(one.width, 8 * 2 + 2 * 2);
  ASSERT_EQ(one.height, 8 * 2 + 2 * 2);
  const auto at = [&one](int x, int y) { return one.pixels[y * one.width + x]; };
  EXPECT_EQ(at(2 + 3 * 2, 2), 0xFFFFFFFFU) << "the stroke's top left, after the margin";
  EXPECT_EQ(at(2 + 4 * 2 + 1, 2 + 4 * 2 + 1), 0xFFFFFFFFU) << "the stroke's bottom right";
  EXPECT_EQ(at(2 + 3 * 2, 2 + 5 * 2), 0xFF000000U) << "the gap above the dot";
  EXPECT_EQ(at(0, 0), 0xFF000000U) << "the margin";

  // The longest figures fit the window's corner at the size a 1280 x 960 window gives them.
  const saver::Label widest = draw_label({"FPS: 1000.0", "Load: 100.0%"}, 960 / 480);
  EXPECT_LE(widest.width, 200);
  EXPECT_LE(widest.height, 60);
}

}  // namespace
}  // namespace qv::test
