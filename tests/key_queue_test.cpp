// A full type-ahead queue: the keystroke that finds it full is dropped with a short warning
// tone, at most one a second, over the program's own tone; an Esc is never dropped but takes
// the newest queued keystroke's place.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/emulated_time.h"
#include "platform/core/speaker.h"
#include "support/fixture.h"

namespace qv::test {
namespace {

constexpr int64_t kMs = 1'000'000;
constexpr Keystroke kEsc = key_char(27);

// getch's view of what a queue holds, emptying it.
std::string drain(KeyQueue& q) {
  std::string out;
  while (!q.empty()) {
    const int c = q.take();
    out += c == 27 ? std::string("<esc>") : c == 0 ? std::string("<0>") : std::string(1, c);
  }
  return out;
}

TEST(KeyQueue, ATypedKeyFindingItFullIsDroppedButEscTakesTheNewestPlace) {
  const std::string fifteen = "abcdefghijklmno";
  struct Case {
    const char* name;
    std::string before;  // pushed first
    std::vector<Keystroke> typed;
    std::string want;
    bool dropped;
  };
  const Case cases[] = {
      {"room left: Esc goes last", "abc", {kEsc}, "abc<esc>", false},
      {"full: a character is dropped", fifteen, {key_char('x')}, fifteen, true},
      {"full: an extended key is dropped", fifteen, {key_extended(72)}, fifteen, true},
      {"full: Esc takes the newest key's place", fifteen, {kEsc}, "abcdefghijklmn<esc>", true},
      {"full: keys then Esc",
       fifteen,
       {key_char('x'), kEsc, key_char('y')},
       "abcdefghijklmn<esc>",
       true},
      {"full: Esc twice", fifteen, {kEsc, kEsc}, "abcdefghijklmn<esc>", true},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    KeyQueue q;
    for (char ch : k.before) ASSERT_TRUE(q.push(key_char(static_cast<uint8_t>(ch))));
    for (Keystroke t : k.typed) q.type(t);
    EXPECT_EQ(q.take_dropped(), k.dropped);
    EXPECT_FALSE(q.take_dropped()) << "a drop is told once";
    EXPECT_EQ(drain(q), k.want);
  }

  // A scripted push into a full queue fails and is no drop; an extended key whose scan code is
  // still to come is out of the queue already, and Esc takes the place of the newest one in it.
  KeyQueue q;
  q.push(key_extended(72));
  EXPECT_EQ(q.take(), 0);
  for (char ch : fifteen) q.push(key_char(static_cast<uint8_t>(ch)));
  EXPECT_FALSE(q.push(key_char('x')));
  EXPECT_FALSE(q.take_dropped());
  q.type(kEsc);
  EXPECT_EQ(q.take(), 72);
  EXPECT_EQ(drain(q), "abcdefghijklmn<esc>");
}

class KeyboardTest : public HeadlessTest {
 protected:
  void SetUp() override {
    HeadlessTest::SetUp();
    open_graphics(VGA, VGAHI);
  }
  void fill_queue() {
    for (int i = 0; i < KeyQueue::kCapacity; ++i) hl->press(key_char('a'));
  }
  // The tone changes from the index on, as (emulated time since `from`, hz).
  std::vector<std::pair<int64_t, unsigned>> tones_since(std::size_t index, int64_t from) {
    std::vector<std::pair<int64_t, unsigned>> out;
    for (std::size_t i = index; i < hl->tones.size(); ++i) {
      out.emplace_back(hl->tones[i].at_ns - from, hl->tones[i].hz);
    }
    return out;
  }
};

// A key held down while the program draws and reads no keys: once the queue is full, one short
// warning a second, not one per repeat.
TEST_F(KeyboardTest, AHeldKeyWarnsOnceASecondWhileTheQueueIsFull) {
  const int64_t t0 = headless::now_ns();
  for (int i = 0; i < 75; ++i) hl->user_press_at(t0 + i * 40 * kMs, key_char('j'));  // 3 s
  delay(4000);
  EXPECT_EQ(keyboard().size(), KeyQueue::kCapacity);
  const auto tones = tones_since(0, t0);
  ASSERT_EQ(tones.size(), 6u) << "three warnings, each on and off";
  const int64_t sixteenth = 15 * 40 * kMs;
  EXPECT_GE(tones[0].first, sixteenth) << "no warning before a key found the queue full";
  EXPECT_LT(tones[0].first, sixteenth + emu::kRefresh) << "the warning comes with the key";
  for (std::size_t i = 0; i < tones.size(); i += 2) {
    SCOPED_TRACE("warning " + std::to_string(i / 2));
    EXPECT_EQ(tones[i].second, speaker::kWarningHz);
    EXPECT_EQ(tones[i + 1].second, 0u) << "silence again after it";
    EXPECT_EQ(tones[i + 1].first - tones[i].first, speaker::kWarningNs);
    if (i > 0) {
      const int64_t gap = tones[i].first - tones[i - 2].first;
      EXPECT_GE(gap, speaker::kWarningGapNs) << "at most one a second";
      EXPECT_LT(gap, speaker::kWarningGapNs + 40 * kMs + emu::kRefresh)
          << "the first key dropped after the second is up warns";
    }
  }
}

// The warning sounds over the program's tone and gives it back; what the program does with its
// tone meanwhile wins at once.
TEST_F(KeyboardTest, TheWarningGivesTheProgramsToneBack) {
  constexpr int64_t kLength = speaker::kWarningNs;
  struct Case {
    const char* name;
    unsigned program_hz;  // sounding before the key is dropped
    void (*during)();     // what the program does once the warning sounds
    // The tone changes from the warning on: (time since it began, hz); time -1: not fixed.
    std::vector<std::pair<int64_t, unsigned>> want;
  };
  const Case cases[] = {
      {"program silent", 0, [] { delay(500); }, {{0, speaker::kWarningHz}, {kLength, 0}}},
      {"program's tone sounding",
       880,
       [] { delay(500); },
       {{0, speaker::kWarningHz}, {kLength, 880}}},
      {"program stops its tone during the warning",
       880,
       [] {
         delay(20);
         nosound();
         delay(500);
       },
       {{0, speaker::kWarningHz}, {-1, 0}}},
      {"program starts a tone during the warning",
       0,
       [] {
         delay(20);
         sound(440);
         delay(500);
       },
       {{0, speaker::kWarningHz}, {-1, 440}}},
      // With the queue drained the program waits for a key, which it would do asleep until an
      // event: the warning still ends on time.
      {"program waits for a key meanwhile",
       0,
       [] {
         while (kbhit()) getch();
         EXPECT_EQ(getch(), 'k');
       },
       {{0, speaker::kWarningHz}, {kLength, 0}}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    hl = &headless::install();
    open_graphics(VGA, VGAHI);
    if (k.program_hz != 0) sound(k.program_hz);
    fill_queue();
    const std::size_t before = hl->tones.size();
    hl->user_press_at(headless::now_ns() + 100 * kMs, key_char('x'));
    while (hl->tones.size() == before) delay(1);
    const int64_t start = hl->tones[before].at_ns;
    hl->press_at(start + kSecond, key_char('k'));
    k.during();
    const auto got = tones_since(before, start);
    ASSERT_EQ(got.size(), k.want.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(got[i].second, k.want[i].second) << "tone change " << i;
      if (k.want[i].first >= 0) {
        EXPECT_EQ(got[i].first, k.want[i].first) << "tone change " << i;
      }
    }
    if (k.want.back().first < 0) {
      EXPECT_LT(got.back().first, kLength) << "the program's change comes at once";
    }
  }
}

}  // namespace
}  // namespace qv::test
