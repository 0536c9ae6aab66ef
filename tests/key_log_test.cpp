// The key log: a run's keys as they went into the queue, and the keys given in advance that
// replay it. A run where a user typed at moments of a busy machine's real clock, replayed on
// the headless backend from its log alone, ends on the same picture at the same moment.

#include "platform/core/key_log.h"

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/given_keys.h"
#include "support/fixture.h"
#include "support/jittery_clock.h"
#include "support/whole_run.h"

namespace qv::test {
namespace {

using UserKeys = std::vector<std::pair<double, Keystroke>>;

// The keys of a string typed one after another from `at`, `apart` real seconds between them.
void typed(UserKeys& keys, double at, const std::string& chars, double apart = 0.002) {
  for (const char c : chars) {
    keys.emplace_back(at, key_char(static_cast<uint8_t>(c)));
    at += apart;
  }
}

// The run with the user's keys on a busy machine, and its replay from the log on the headless
// backend: the same end; and what the replay was given.
key_log::Script expect_replayed_exactly(const UserKeys& user, RunSettings settings,
                                        unsigned jitter_seed) {
  auto busy = std::make_unique<JitteryClock>(jitter_seed);
  busy->user_keys = user;
  settings.log_keys = true;
  const RunEnd original = run_whole(std::move(busy), settings);
  const key_log::Script script = key_log::replay();

  RunSettings replay;
  replay.answer = settings.answer;
  replay.seed = settings.seed;
  replay.keys = script.at_start;
  replay.at = script.timed;
  const RunEnd again = run_whole(std::make_unique<headless::Headless>(), replay);
  EXPECT_EQ(again.ended_ns, original.ended_ns);
  EXPECT_EQ(again.rgb, original.rgb) << "the palette";
  EXPECT_TRUE(again.frame == original.frame) << "the picture";
  EXPECT_EQ(again.presents, original.presents);
  // Moments of a few decimals: a link stays short.
  for (const given_keys::TimedKey& t : script.timed) {
    const std::string text = given_keys::seconds_text(t.after_ns);
    const std::size_t point = text.find('.');
    EXPECT_TRUE(point == std::string::npos || text.size() - point - 1 <= 3) << text;
  }
  return script;
}

TEST(KeyLog, ARunTypedByAUserIsReplayedExactlyFromItsLog) {
  UserKeys user;
  typed(user, 1.3, "1++++");
  typed(user, 2.0, " ");                     // frozen
  typed(user, 3.7, "3");                     // arcs, from a frozen picture
  typed(user, 4.1, "t");                     // a scatter, seeded from the clock
  typed(user, 5.0, "`");                     // nothing drawn: each frame counts
  typed(user, 6.2, "a");                     // the automatic palette follows the count
  user.emplace_back(6.9, key_extended(72));  // cursor up: H
  typed(user, 7.3, "1 ");
  typed(user, 9.0, "\x1b");
  for (unsigned seed : {1u, 2u}) {
    SCOPED_TRACE("busy machine " + std::to_string(seed));
    const key_log::Script script = expect_replayed_exactly(user, RunSettings{}, seed);
    EXPECT_EQ(script.at_start, "");
    std::string keys;
    for (const given_keys::TimedKey& t : script.timed) {
      keys += (t.key & 0xFF) != 0 ? static_cast<char>(t.key) : '^';
    }
    EXPECT_EQ(keys, "1++++ 3t`a^1 \x1b") << "every key, in order, the arrow as one keystroke";
  }
}

// Keys that found the queue full never went in, and the Esc that took the newest one's place
// put that key out: the replay has the keys as the queue had them.
TEST(KeyLog, DroppedKeysAndTheKeyAnEscPushedOutAreNotReplayed) {
  UserKeys user;
  typed(user, 1.0, "1");
  typed(user, 1.1, std::string(20, 'j') + "\x1b", 0);  // at once: in one refresh
  const key_log::Script script = expect_replayed_exactly(user, RunSettings{}, 3);
  std::string keys;
  for (const given_keys::TimedKey& t : script.timed) keys += static_cast<char>(t.key);
  EXPECT_EQ(keys, "1" + std::string(14, 'j') + "\x1b");
}

// A run that was itself given keys (a link opened): those typed at the opening stay keys of the
// start, and those still to come keep their moments.
TEST(KeyLog, KeysGivenInAdvanceAreReplayedWithTheUsersAndThoseToComeKept) {
  UserKeys user;
  typed(user, 1.5, "x");
  typed(user, 3.2, "\x1b");
  RunSettings settings;
  settings.answer = 2;
  settings.seed = 1234;
  settings.keys = "1";
  settings.at = timed({"2:3", "30:5"});
  const key_log::Script script = expect_replayed_exactly(user, settings, 4);
  EXPECT_EQ(script.at_start, "1");
  ASSERT_FALSE(script.timed.empty());
  EXPECT_EQ(script.timed.back(), (given_keys::TimedKey{30 * kSecond, key_char('5')}));
}

}  // namespace
}  // namespace qv::test
