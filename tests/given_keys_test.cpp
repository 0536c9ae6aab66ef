// Keys given in advance: their moments read and written exactly, and their way into the queue:
// those of the start before the program first looks, each later one at the first refresh at or
// after its moment counted from the picture's opening, in order, waiting for room when the
// queue is full.

#include "platform/core/given_keys.h"

#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/emulated_time.h"
#include "support/fixture.h"
#include "support/whole_run.h"

namespace qv::test {
namespace {

constexpr int64_t kMs = 1'000'000;

TEST(GivenKeys, SecondsAreReadToTheNanosecond) {
  struct Case {
    const char* text;
    bool ok;
    int64_t ns;
  };
  const Case cases[] = {
      {"0", true, 0},
      {"5", true, 5 * kSecond},
      {"12.5", true, 12'500 * kMs},
      {"0.1", true, 100 * kMs},  // exactly, not 0.1 in binary times a billion
      {"5.", true, 5 * kSecond},
      {".25", true, 250 * kMs},
      {"007.010", true, 7'010 * kMs},
      {"1.000000001", true, kSecond + 1},
      {"1.0000000001", true, kSecond + 1},  // beyond the nanosecond: the next one
      {"1.0000000000", true, kSecond},
      {"604800", true, given_keys::kLatestNs},
      {"604800.0", true, given_keys::kLatestNs},
      {"", false, 0},
      {".", false, 0},
      {"-1", false, 0},
      {"+1", false, 0},
      {" 1", false, 0},
      {"1 ", false, 0},
      {"1e3", false, 0},
      {"inf", false, 0},
      {"nan", false, 0},
      {"0x10", false, 0},
      {"1.2.3", false, 0},
      {"1,5", false, 0},
      {"604800.000000001", false, 0},
      {"604801", false, 0},
      {"99999999999999999999999", false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    int64_t ns = -1;
    EXPECT_EQ(given_keys::parse_seconds(c.text, &ns), c.ok);
    if (c.ok) {
      EXPECT_EQ(ns, c.ns);
    }
  }
}

// The moment with the fewest decimals in a span, written so that it reads back the same.
TEST(GivenKeys, TheShortestMomentInASpanReadsBackExactly) {
  struct Case {
    int64_t after, up_to;
    const char* want;
  };
  const Case cases[] = {
      {4'990 * kMs, 5'010 * kMs, "5"},
      {5'000 * kMs, 5'016 * kMs, "5.01"},  // 5 itself is not in the span
      {5'016 * kMs, 5'033 * kMs, "5.02"},
      {1'234'567'890, 1'234'567'891, "1.234567891"},
      {-20 * kMs, 16 * kMs, "0"},
      {0, 16 * kMs, "0.01"},
      {0, 1, "0.000000001"},
      {59 * kSecond + 990 * kMs, 60 * kSecond + 5 * kMs, "60"},
  };
  for (const Case& c : cases) {
    const int64_t at = given_keys::shortest_moment(c.after, c.up_to);
    const std::string text = given_keys::seconds_text(at);
    EXPECT_EQ(text, c.want) << c.after << " .. " << c.up_to;
    EXPECT_GT(at, c.after);
    EXPECT_LE(at, c.up_to);
    int64_t back = -1;
    EXPECT_TRUE(given_keys::parse_seconds(text, &back));
    EXPECT_EQ(back, at) << text;
  }
}

TEST(GivenKeys, SecondsThenKeysOrOneExtendedKeyByItsCode) {
  struct Case {
    const char* text;
    int64_t after;
    std::vector<Keystroke> keys;
  };
  given_keys::TimedKeys before{{7, key_char('x')}};
  const Case cases[] = {
      {"5:q", 5 * kSecond, {key_char('q')}},
      {"0.5:1 \x1b", 500 * kMs, {key_char('1'), key_char(' '), key_char(27)}},
      {"2::#", 2 * kSecond, {key_char(':'), key_char('#')}},  // the first mark splits
      {"3#72", 3 * kSecond, {key_extended(72)}},
      {"0#255", 0, {key_extended(255)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    given_keys::TimedKeys got = before;
    std::string want;
    ASSERT_TRUE(given_keys::parse_timed(c.text, &got, &want)) << want;
    given_keys::TimedKeys expected = before;  // added after what was there
    for (const Keystroke k : c.keys) expected.push_back({c.after, k});
    EXPECT_EQ(got, expected);
  }
}

class GivenKeysTest : public HeadlessTest {
 protected:
  // The keys in the queue now, as getch would give them, without taking them out of it.
  static std::string queued() {
    KeyQueue copy = keyboard();
    std::string out;
    while (!copy.empty()) out += static_cast<char>(copy.take());
    return out;
  }
};

// The keys of the start are in the queue before the program first looks, and so are those
// given for the opening itself, after them.
TEST_F(GivenKeysTest, KeysOfTheStartAreThereAtTheOpening) {
  given_keys::give("12", timed({"0:3", "1:4"}));
  EXPECT_EQ(queued(), "") << "nothing before the picture opens";
  open_graphics();
  EXPECT_EQ(queued(), "123");
}

// Moments count from the opening, however long the start took (the tone of the detection takes
// 100 ms), and keys come at the first refresh at or after their moment, in the order of their
// moments, those of one moment in the order given.
TEST_F(GivenKeysTest, EachKeyComesAtTheFirstRefreshAtOrAfterItsMomentInOrder) {
  given_keys::give("", timed({"1.5:c", "0.25:a", "1.5:d", "1:b"}));
  delay(100);
  const int64_t opened = headless::now_ns();
  open_graphics();
  EXPECT_EQ(given_keys::opened_ns(), opened);
  std::string got;
  std::vector<int64_t> when;
  while (got.size() < 4) {
    delay(1);
    while (kbhit()) {
      got += static_cast<char>(getch());
      when.push_back(headless::now_ns() - opened);
    }
    ASSERT_LT(headless::now_ns(), 3 * kSecond) << "keys missing: " << got;
  }
  EXPECT_EQ(got, "abcd");
  const int64_t moments[] = {250 * kMs, 1000 * kMs, 1500 * kMs, 1500 * kMs};
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_GE(when[i], moments[i]) << got[i] << " came early";
    EXPECT_LT(when[i], moments[i] + emu::kRefresh + 2 * kMs) << got[i] << " came late";
  }
}

// Given more keys than the queue holds, the rest wait for room and go in as it empties, none
// dropped and no warning sounded; those given later wait behind them.
TEST_F(GivenKeysTest, KeysThatFindTheQueueFullWaitForRoom) {
  const std::string many = "abcdefghijklmnopqrstuvwxyz";
  given_keys::give(many, timed({"0.01:!"}));
  open_graphics();
  EXPECT_EQ(queued(), many.substr(0, 15));
  delay(100);
  std::string got;
  for (int refreshes = 0; got.size() < many.size() + 1; ++refreshes) {
    ASSERT_LT(refreshes, 10);
    while (kbhit()) got += static_cast<char>(getch());
    delay(17);
  }
  EXPECT_EQ(got, many + "!");
  EXPECT_TRUE(hl->tones.empty()) << "no warning for keys given in advance";
  EXPECT_TRUE(given_keys::still_to_type().empty());
}

// What is still to be typed, each with its moment: the keys waiting for room and those not due.
TEST_F(GivenKeysTest, StillToTypeTellsWhatHasNotGoneInYet) {
  given_keys::give(std::string(17, 'a'), timed({"2:b", "3#72"}));
  open_graphics();
  const given_keys::TimedKeys left = given_keys::still_to_type();
  const given_keys::TimedKeys want = {{0, key_char('a')},  // two of the start's wait for room
                                      {0, key_char('a')},
                                      {2 * kSecond, key_char('b')},
                                      {3 * kSecond, key_extended(72)}};
  EXPECT_EQ(left, want);
}

}  // namespace
}  // namespace qv::test
