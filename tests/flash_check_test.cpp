// The flash check on made sequences: how many flashes a second it finds, which areas count,
// which changes are not flashes, red flashes apart from general ones, and where and when it
// says the worst second was.

#include "platform/flash/flash_check.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace qv::flash {
namespace {

constexpr uint32_t kBlack = 0x000000;
constexpr uint32_t kWhite = 0xffffff;

// A small picture shown as the whole of a 1024 x 768 screen: the field is 21 x 16 of its pixels
// and more than 85.25 of them must flash.
constexpr int kW = 64, kH = 48;

// The colour of each pixel in each frame.
using Picture = std::function<uint32_t(int64_t frame, int x, int y)>;

Report check(const Picture& picture, double seconds, Settings settings = {}) {
  if (settings.width == 0) {
    settings.width = kW;
    settings.height = kH;
  }
  Checker checker(settings);
  std::vector<uint32_t> frame(static_cast<std::size_t>(settings.width) * settings.height);
  const auto frames = static_cast<int64_t>(std::llround(seconds * settings.refresh_hz));
  for (int64_t f = 0; f < frames; ++f) {
    for (int y = 0; y < settings.height; ++y) {
      for (int x = 0; x < settings.width; ++x) {
        frame[static_cast<std::size_t>(y) * settings.width + x] = picture(f, x, y);
      }
    }
    checker.add_frame(frame.data(), settings.width);
  }
  return checker.report();
}

// Light in the first half of each period, dark in the second, at `hz` periods a second of
// frames at `rate`.
bool light_phase(int64_t frame, double hz, double rate = 60) {
  const double t = static_cast<double>(frame) / rate * hz;
  return t - std::floor(t) < 0.5;
}

// A rectangle that alternates between two colours at `hz`, on a still background.
Picture square(int x0, int y0, int w, int h, double hz, uint32_t on = kWhite, uint32_t off = kBlack,
               uint32_t background = kBlack) {
  return [=](int64_t f, int x, int y) {
    if (x < x0 || x >= x0 + w || y < y0 || y >= y0 + h) return background;
    return light_phase(f, hz) ? on : off;
  };
}

TEST(FlashCheck, CountsFlashesASecondOverTheWholePicture) {
  struct Case {
    double hz;
    double flashes;
    bool over;
  };
  const Case cases[] = {{2, 2, false}, {3, 3, false}, {4, 4, true}, {10, 10, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.hz) + " flashes a second");
    const Report r = check(square(0, 0, kW, kH, c.hz), 3);
    EXPECT_DOUBLE_EQ(r.general.flashes(), c.flashes);
    EXPECT_EQ(r.over_limit(), c.over);
    EXPECT_EQ(over_limit(r).empty(), !c.over);
    EXPECT_EQ(r.red.transitions, 0) << "black and white hold no red";
  }
}

// At 30 frames a second the same flashing counts the same, a second being 30 frames.
TEST(FlashCheck, ASecondIsAsManyFramesAsTheRefreshRateShows) {
  Settings s;
  s.width = kW;
  s.height = kH;
  s.refresh_hz = 30;
  const Report r =
      check([](int64_t f, int, int) { return light_phase(f, 4, 30) ? kWhite : kBlack; }, 3, s);
  EXPECT_DOUBLE_EQ(r.general.flashes(), 4);
}

TEST(FlashCheck, AreasFlashTogetherOnlyWhenMoreThanAQuarterOfAField) {
  struct Case {
    const char* name;
    Picture picture;
    double flashes;
  };
  const Case cases[] = {
      {"9 x 9, under the limit of 85.25 pixels", square(20, 20, 9, 9, 10), 0},
      {"10 x 10, over it", square(20, 20, 10, 10, 10), 10},
      {"two of 7 x 7 within one field, over it together",
       [](int64_t f, int x, int y) {
         return square(10, 10, 7, 7, 10)(f, x, y) | square(22, 10, 7, 7, 10)(f, x, y);
       },
       10},
      {"two of 7 x 7 farther apart than a field, each under it",
       [](int64_t f, int x, int y) {
         return square(0, 0, 7, 7, 10)(f, x, y) | square(56, 40, 7, 7, 10)(f, x, y);
       },
       0},
      {"a thin line the field's whole width, under it", square(0, 20, kW, 1, 10), 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_DOUBLE_EQ(check(c.picture, 2).general.flashes(), c.flashes);
  }
}

// The same small square counts when the picture is shown larger: the field is then a smaller
// part of it.
TEST(FlashCheck, APictureShownLargerIsCheckedMoreStrictly) {
  Settings large;
  large.width = kW;
  large.height = kH;
  large.shown_width = 2048;
  large.shown_height = 1536;
  Checker checker(large);
  EXPECT_EQ(checker.field().w, 11);
  EXPECT_EQ(checker.field().h, 8);
  EXPECT_NEAR(checker.area_limit(), 21.3, 0.1);
  EXPECT_DOUBLE_EQ(check(square(20, 20, 6, 6, 10), 2).general.flashes(), 0);
  EXPECT_DOUBLE_EQ(check(square(20, 20, 6, 6, 10), 2, large).general.flashes(), 10);
}

TEST(FlashCheck, SlowFadesAndSmallOrBrightChangesAreNotFlashes) {
  struct Case {
    const char* name;
    Picture picture;
    int most_transitions;  // in any second
  };
  // Up from black to white in 2 s and down again in 2 s, over and over.
  const Picture slow_fade = [](int64_t f, int, int) {
    const int64_t phase = f % 240;
    const auto v = static_cast<uint32_t>(255 * (phase < 120 ? phase : 240 - phase) / 120);
    return v << 16 | v << 8 | v;
  };
  // The same, each way in 3 frames: ten times a second.
  const Picture fast_fade = [](int64_t f, int, int) {
    const int64_t phase = f % 6;
    const auto v = static_cast<uint32_t>(255 * (phase < 3 ? phase : 6 - phase) / 3);
    return v << 16 | v << 8 | v;
  };
  // Up from black in five steps of at least 0.1 in luminance, 6 frames each, then black again:
  // one transition up and one down every 36 frames, however many steps it climbs.
  const Picture staircase = [](int64_t f, int, int) {
    static constexpr uint32_t kSteps[] = {0x000000, 0x5c5c5c, 0x808080,
                                          0xa0a0a0, 0xbcbcbc, 0xd5d5d5};
    return kSteps[(f / 6) % 6];
  };
  const Case cases[] = {
      {"a slow fade makes one transition each way", slow_fade, 1},
      {"a staircase that only climbs", staircase, 4},
      {"a fade of three frames each way flashes", fast_fade, 20},
      {"grey steps of 0.05 in luminance at 30 a second",
       [](int64_t f, int, int) { return light_phase(f, 15) ? 0x777777u : 0x6a6a6au; }, 0},
      {"white and light grey: the darker is not below 0.8",
       [](int64_t f, int, int) { return light_phase(f, 10) ? kWhite : 0xeeeeeeu; }, 0},
      {"a still picture", [](int64_t, int x, int) { return x < 32 ? kWhite : kBlack; }, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(check(c.picture, 6).general.transitions, c.most_transitions);
  }
}

TEST(FlashCheck, RedFlashesAreThoseOfSaturatedRed) {
  struct Case {
    const char* name;
    uint32_t on, off;
    double general, red;
  };
  const Case cases[] = {
      // Luminance 0.086 and 0.019: no general flash; redness 129 and 29.
      {"saturated red against dark red", 0xaa0000, 0x550000, 0, 5},
      {"dark red against black", 0x550000, kBlack, 0, 5},
      {"bright red against black: both kinds", 0xff0000, kBlack, 5, 5},
      {"dark red against a little darker red: a change of 10", 0x550000, 0x440000, 0, 0},
      {"pink, whose red share is 0.7, against black: general only", 0xff8080, kBlack, 5, 0},
      {"red with a touch of blue, share 0.82, against black", 0xaa0055, kBlack, 0, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Report r = check(square(0, 0, kW, kH, 5, c.on, c.off), 3);
    EXPECT_DOUBLE_EQ(r.general.flashes(), c.general);
    EXPECT_DOUBLE_EQ(r.red.flashes(), c.red);
    if (c.general == 0 && c.red > 0) {
      EXPECT_EQ(over_limit(r),
                "flashes more than 3 times a second: 5 red flashes in the second from 0.02 s");
    }
  }
}

// A burst of 10 flashes a second from 2 s to 4 s at the bottom right of an otherwise still
// picture: the worst second is the first to hold 20 transitions, frames 118 to 177, and its
// field holds the square.
TEST(FlashCheck, SaysWhereAndWhenTheWorstSecondWas) {
  const Picture burst = [](int64_t f, int x, int y) {
    if (f < 120 || f >= 240) return kBlack;
    return square(44, 30, 12, 12, 10)(f, x, y);
  };
  const Report r = check(burst, 6);
  EXPECT_EQ(r.frames, 360);
  EXPECT_EQ(r.general.first_frame, 118);
  const Area& a = r.general.area;
  EXPECT_LE(a.x, 44);
  EXPECT_GE(a.x + a.w, 56);
  EXPECT_LE(a.y, 30);
  EXPECT_GE(a.y + a.h, 42);
  EXPECT_EQ(over_limit(r),
            "flashes more than 3 times a second: 10 general flashes in the second from 1.97 s");
  EXPECT_EQ(describe(r),
            "general flashes: 10 flashes (20 transitions) in the second from 1.97 s, "
            "in the area 21x16 at (" +
                std::to_string(a.x) + ", " + std::to_string(a.y) + ")\nred flashes: none\n");
}

// A picture held for more refreshes counts as the same frame given again and again.
TEST(FlashCheck, ARepeatedFrameIsTheFrameGivenAgain) {
  Settings s;
  s.width = kW;
  s.height = kH;
  Checker repeated(s), given(s);
  std::vector<uint32_t> white(kW * kH, kWhite), black(kW * kH, kBlack);
  for (int i = 0; i < 12; ++i) {
    const std::vector<uint32_t>& frame = i % 2 ? white : black;
    repeated.add_frame(frame.data(), kW);
    repeated.repeat_frame(4);
    for (int k = 0; k < 5; ++k) given.add_frame(frame.data(), kW);
  }
  EXPECT_EQ(repeated.report().general.transitions, given.report().general.transitions);
  EXPECT_EQ(repeated.report().general.transitions, 11) << "a change every 5 frames";
  EXPECT_EQ(repeated.report().frames, given.report().frames);
}

// Rows of a frame may lie farther apart than its width, as in a larger buffer.
TEST(FlashCheck, TakesRowsAStrideApart) {
  Settings s;
  s.width = kW;
  s.height = kH;
  Checker checker(s);
  constexpr int kStride = kW + 16;
  std::vector<uint32_t> frame(kStride * kH);
  for (int f = 0; f < 60; ++f) {
    for (int y = 0; y < kH; ++y) {
      for (int x = 0; x < kStride; ++x) {
        // Only the picture's own columns flash; those past its width stay white.
        frame[y * kStride + x] = x >= kW || f % 6 < 3 ? kWhite : kBlack;
      }
    }
    checker.add_frame(frame.data(), kStride);
  }
  EXPECT_EQ(checker.report().general.transitions, 19);
}

TEST(FlashCheck, RefusesSizesAndRatesItCannotTake) {
  struct Case {
    const char* name;
    Settings s;
  };
  const Case cases[] = {
      {"no width", {0, 48, 60, 1024, 768}},
      {"negative height", {64, -1, 60, 1024, 768}},
      {"wider than 4096", {4097, 48, 60, 1024, 768}},
      {"a rate of 0", {64, 48, 0, 1024, 768}},
      {"a rate that is not a number", {64, 48, std::nan(""), 1024, 768}},
      {"a rate above 480", {64, 48, 481, 1024, 768}},
      {"shown at no size", {64, 48, 60, 0, 768}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_THROW(Checker{c.s}, std::invalid_argument);
  }
}

}  // namespace
}  // namespace qv::flash
