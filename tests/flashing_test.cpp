// The pacing of the changes that may flash, with flashing reduced: the gap between two, the
// budget of a second, the waits, and nothing at all without the setting.

#include "common/flashing.h"

#include "platform/core/emulated_time.h"
#include "support/fixture.h"

namespace qv::test {
namespace {

constexpr int64_t kMs = 1'000'000;

class FlashingTest : public HeadlessTest {
 protected:
  void SetUp() override {
    HeadlessTest::SetUp();
    open_graphics();
  }
  // Emulated milliseconds since this test's start.
  static int64_t ms() { return headless::now_ns() / kMs; }
};

TEST_F(FlashingTest, WithoutTheSettingNothingWaitsOrPolls) {
  for (int i = 0; i < 20; ++i) flash_came(kTwoFlashChanges);
  const int64_t t0 = headless::now_ns();
  hl->type("x");
  EXPECT_TRUE(flash_may_come(kTwoFlashChanges));
  wait_for_flash_gap(kTwoFlashChanges);
  EXPECT_TRUE(wait_for_flash_gap_or_key());
  EXPECT_EQ(headless::now_ns(), t0) << "no time taken, not even a keyboard poll";
}

TEST_F(FlashingTest, ChangesComeAGapApart) {
  reduce_flashing = true;
  EXPECT_TRUE(flash_may_come()) << "the first may come at once";
  flash_came();
  const int64_t first = ms();
  EXPECT_FALSE(flash_may_come());
  wait_for_flash_gap();
  EXPECT_EQ(ms(), first + kFlashGapMs);
  EXPECT_TRUE(flash_may_come());
}

// A change of two and three of one fill the budget of a second: the next waits, past its gap,
// until the first has left the second.
TEST_F(FlashingTest, TheChangesOfASecondKeepToTheBudget) {
  reduce_flashing = true;
  const int64_t first = ms();
  flash_came(kTwoFlashChanges);
  for (int i = 0; i < 3; ++i) {
    wait_for_flash_gap();
    flash_came();
  }
  EXPECT_EQ(ms(), first + 3 * kFlashGapMs) << "the gap alone held them back";
  wait_for_flash_gap();
  EXPECT_EQ(ms(), first + kFlashSecondMs) << "the budget, not the gap";
  flash_came();
  // Two fit once the next has left: one has, and the one after it leaves at first + 1017 + 204.
  wait_for_flash_gap(kTwoFlashChanges);
  EXPECT_EQ(ms(), first + kFlashGapMs + kFlashSecondMs);
}

TEST_F(FlashingTest, AWaitingKeyEndsTheWaitOfTheLoopingCommands) {
  reduce_flashing = true;
  flash_came();
  const int64_t t0 = ms();
  hl->type_at(headless::now_ns() + 50 * kMs, "q");
  EXPECT_FALSE(wait_for_flash_gap_or_key());
  EXPECT_GE(ms() - t0, 50);
  EXPECT_LT(ms() - t0, 70) << "ended by the key, not the gap";
  ASSERT_TRUE(kbhit()) << "the key is left for the next frame";
  getch();
  EXPECT_TRUE(wait_for_flash_gap_or_key());
  EXPECT_EQ(ms(), t0 + kFlashGapMs);
}

// A new run on the same platform starts its clock at 0 again: what came in the last run does
// not hold back the first change of this one.
TEST_F(FlashingTest, ANewRunForgetsTheLastRunsChanges) {
  reduce_flashing = true;
  delay(5000);
  flash_came(kTwoFlashChanges);
  hl = &headless::install();
  open_graphics();
  EXPECT_TRUE(flash_may_come(kTwoFlashChanges));
}

}  // namespace
}  // namespace qv::test
