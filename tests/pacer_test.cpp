// The pacer: it presents the picture at each display refresh of emulated time, only when it
// changed, delivers keys and keeps emulated time with real time. Emulated time is deterministic
// on the headless backend, so the figures below are exact properties of the program.

#include "platform/core/pacer.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "effects/bursts.h"
#include "effects/commands.h"
#include "effects/effects.h"
#include "platform/core/emulated_time.h"
#include "shell/shell.h"
#include "support/fixture.h"
#include "support/jittery_clock.h"
#include "support/whole_run.h"

namespace qv::test {
namespace {

constexpr int64_t kMs = 1'000'000;

int lit_pixels_of(const std::vector<uint8_t>& frame) {
  return static_cast<int>(
      std::count_if(frame.begin(), frame.end(), [](uint8_t v) { return v != 0; }));
}

class PacerTest : public HeadlessTest {};

TEST_F(PacerTest, PresentsOnlyWhenThePictureOrPaletteChanged) {
  open_graphics(VGA, VGAHI);
  delay(1000);
  EXPECT_EQ(hl->frames_presented, 1) << "the new screen once, then nothing while it stays";

  struct Step {
    const char* name;
    void (*act)();
    int want_new_presents;
  };
  const Step steps[] = {
      {"a pixel on the shown page", [] { putpixel(5, 5, 4); }, 1},
      {"the same pixel again, which changes nothing", [] { putpixel(5, 5, 4); }, 0},
      {"a line on the hidden page",
       [] {
         setactivepage(1);
         line(0, 0, 100, 100);
         setactivepage(0);
       },
       0},
      {"a palette entry set to its own colour", [] { setpalette(3, 3); }, 0},
      {"a palette entry changed", [] { setpalette(3, 9); }, 1},
      {"the background set to what it is", [] { setbkcolor(0); }, 0},
      {"the other page shown", [] { setvisualpage(1); }, 1},
      {"the same page shown again", [] { setvisualpage(1); }, 0},
      {"settings only",
       [] {
         setcolor(7);
         setfillstyle(SOLID_FILL, 3);
         setwritemode(XOR_PUT);
       },
       0},
      {"a scroll",
       [] {
         REGS in{}, out{};
         in.h.ah = 6;
         in.h.al = 1;
         in.h.dh = 24;
         in.h.dl = 79;
         int86(0x10, &in, &out);
       },
       1},
  };
  for (const Step& k : steps) {
    SCOPED_TRACE(k.name);
    const int before = hl->frames_presented;
    k.act();
    delay(200);
    EXPECT_EQ(hl->frames_presented - before, k.want_new_presents);
  }
}

// A backend whose picture is not seen (a page behind another tab) is given nothing while
// drawing goes on; asked for the whole picture when seen again, it gets all that was drawn.
TEST_F(PacerTest, NothingIsPresentedWhileThePictureIsNotSeen) {
  open_graphics(VGA, VGAHI);
  delay(100);
  const int before = hl->frames_presented;
  hl->showing = false;
  for (int i = 0; i < 20; ++i) {
    putpixel(10 + i, 20, 14);
    delay(20);
  }
  EXPECT_EQ(hl->frames_presented, before);
  hl->showing = true;
  request_whole_present();
  delay(20);
  EXPECT_EQ(hl->frames_presented, before + 1);
  EXPECT_TRUE(hl->last_changed.empty()) << "the whole frame";
  for (int i = 0; i < 20; ++i) EXPECT_EQ(hl->last_frame[20 * 640 + 10 + i], 14) << i;
  putpixel(300, 300, 2);
  delay(20);
  EXPECT_EQ(hl->frames_presented, before + 2);
  ASSERT_EQ(hl->last_changed.size(), 1u) << "and then only what changes, as before";
  EXPECT_EQ(hl->last_changed[0].x, 296);
}

// What a present shows: the visible page through the palette as EGA colours, rgbRGB with the
// low three bits at two thirds and the high three at one third.
TEST_F(PacerTest, PresentShowsTheVisiblePageThroughThePalette) {
  open_graphics(VGA, VGAMED);
  setpalette(3, 9);  // 001 001: blue at two thirds and at one third
  setactivepage(1);
  putpixel(7, 8, 3);
  setvisualpage(1);
  delay(20);
  ASSERT_EQ(hl->last_frame.size(), 640u * 350u);
  EXPECT_EQ(hl->last_frame[8 * 640 + 7], 3);
  EXPECT_EQ(hl->last_rgb[3], 0x0000FFu);
  EXPECT_EQ(hl->last_rgb[6], 0xAA5500u) << "entry 6 is hardware colour 20, brown";
  EXPECT_EQ(hl->last_rgb[15], 0xFFFFFFu);
  EXPECT_EQ(hl->last_rgb[0], 0x000000u);

  // Every hardware colour: bits 2, 1, 0 are red, green, blue at two thirds (0xAA), bits 5, 4, 3
  // the same at one third (0x55).
  for (int hw = 0; hw < 64; ++hw) {
    const auto channel = [hw](int bit) {
      return ((hw >> bit) & 1) * 0xAAu + ((hw >> (bit + 3)) & 1) * 0x55u;
    };
    const uint32_t want = channel(2) << 16 | channel(1) << 8 | channel(0);
    setpalette(3, hw);
    delay(20);
    EXPECT_EQ(hl->last_rgb[3], want) << "hardware colour " << hw;
  }
}

TEST_F(PacerTest, AtMostOnePresentPerRefresh) {
  open_graphics(VGA, VGAHI);
  const int before = hl->frames_presented;
  const int64_t t0 = headless::now_ns();
  for (int i = 0; headless::now_ns() - t0 < kSecond; ++i) putpixel(i % 640, 0, i % 15 + 1);
  const int presents = hl->frames_presented - before;
  EXPECT_LE(presents, 61);
  EXPECT_GE(presents, 59);
  // One call that spans several refreshes presents once, after it: never inside it.
  std::vector<uint8_t> image(imagesize(0, 0, 639, 479));
  putpixel(2, 2, 5);
  const int before_call = hl->frames_presented;
  const int64_t t1 = headless::now_ns();
  getimage(0, 0, 639, 479, image.data());
  ASSERT_GT(headless::now_ns() - t1, emu::kRefresh) << "the call spans a refresh";
  EXPECT_LE(hl->frames_presented - before_call, 1);
}

TEST_F(PacerTest, ScriptedKeysArriveAtTheRefreshAfterTheirTime) {
  open_graphics(VGA, VGAHI);
  const int64_t at = 333 * kMs + 12'345;  // not on a refresh boundary
  hl->press_at(at, key_char('k'));
  while (!kbhit()) {
    ASSERT_LT(headless::now_ns(), at + emu::kRefresh) << "the key is late";
    putpixel(1, 1, 2);
  }
  EXPECT_GE(headless::now_ns(), at) << "the key came early";
  EXPECT_EQ(getch(), 'k');
}

TEST_F(PacerTest, ToneAndClockFollowEmulatedTime) {
  open_graphics(VGA, VGAHI);
  const long t_start = time(nullptr);
  const int64_t t0 = headless::now_ns();
  sound(880);
  delay(100);
  nosound();
  ASSERT_EQ(hl->tones.size(), 2u);
  EXPECT_EQ(hl->tones[0].hz, 880u);
  EXPECT_EQ(hl->tones[1].hz, 0u);
  EXPECT_EQ(hl->tones[1].at_ns - hl->tones[0].at_ns, 100 * kMs);
  EXPECT_EQ(hl->tones[0].at_ns, t0);
  delay(2000);
  long stored = 0;
  EXPECT_EQ(time(&stored), t_start + 2);
  EXPECT_EQ(stored, t_start + 2);
}

TEST_F(PacerTest, WaitingForAKeyThatNeverComesEndsTheTest) {
  open_graphics(VGA, VGAHI);
  hl->time_limit_ns = 5 * kSecond;
  EXPECT_THROW(getch(), headless::TimeLimitReached);
}

// Installs a fresh backend of type B, with graphics open in VGA 640 x 480.
template <class B>
B& open_on() {
  platform_reset();
  auto owned = std::make_unique<B>();
  B& b = *owned;
  install_backend(std::move(owned));
  int16_t driver = VGA, mode = VGAHI;
  initgraph(&driver, &mode, "");
  EXPECT_EQ(graphresult(), grOk);
  return b;
}

// A backend whose real clock the test moves: the pacer sleeps until real time has caught up
// with emulated time, and after a stall it carries on rather than racing to catch up.
class SteppedClock : public headless::Headless {
 public:
  double real = 100.0;
  double stall_at_present = 0.0;  // real seconds a present takes
  std::vector<double> waits;
  // Until the first stall, real time `origin` stands for emulated time 0: a picture of emulated
  // time e belongs to real time origin + e.
  double origin = real;
  bool present_came_early = false;
  double now() override { return real; }
  void wait_until(double moment) override {
    waits.push_back(moment);
    real = std::max(real, moment);
  }
  void present(const Frame& f) override {
    if (stall_at_present == 0.0 && real + 1e-9 < origin + headless::now_ns() * 1e-9) {
      present_came_early = true;
    }
    Headless::present(f);
    real += stall_at_present;
  }
};

TEST_F(PacerTest, PacerKeepsEmulatedTimeWithRealTime) {
  SteppedClock& b = open_on<SteppedClock>();

  const double real0 = b.real;
  delay(1000);
  EXPECT_NEAR(b.real - real0, 1.0, 1.5 / 60) << "one emulated second took one real second";
  EXPECT_GE(b.waits.size(), 59u);
  EXPECT_FALSE(b.present_came_early) << "a picture is shown once its moment has come";

  // A present that blocks for half a second: emulated time does not race to catch up; the
  // refreshes after it are paced from the moment it ended.
  b.stall_at_present = 0.5;
  putpixel(1, 1, 1);
  delay(20);
  b.stall_at_present = 0.0;
  const double after_stall = b.real;
  b.waits.clear();
  delay(100);
  EXPECT_NEAR(b.real - after_stall, 0.1, 1.5 / 60);
  ASSERT_GE(b.waits.size(), 5u);
  for (std::size_t i = 1; i < b.waits.size(); ++i) {
    EXPECT_NEAR(b.waits[i] - b.waits[i - 1], 1.0 / 60, 1e-6) << "one refresh between sleeps";
  }
}

// The screensaver's speed: a real second holds `speed` emulated seconds, the pictures are still
// shown once a real refresh, and they are the pictures of the program's own pace, only sooner
// or later. At speed 1 nothing differs from the program's own pace.
TEST_F(PacerTest, SpeedScalesEmulatedTimeAgainstRealTime) {
  struct Case {
    const char* name;
    double speed;
  };
  const Case cases[] = {{"the program's own pace", 1.0},
                        {"twice as fast", 2.0},
                        {"a tenth", 0.1},
                        {"ten times", 10.0},
                        {"not a whole number", 2.5}};
  std::vector<uint8_t> own_pace_picture;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SteppedClock& b = open_on<SteppedClock>();
    pacer::set_speed(c.speed);
    const double real0 = b.real;
    const int presents0 = b.frames_presented;
    // Drawing all the time, so that every refresh has a picture to show.
    srand(7);
    const int64_t emu0 = headless::now_ns();
    while (headless::now_ns() - emu0 < 2 * kSecond) {
      line(rand() % 640, rand() % 480, rand() % 640, rand() % 480);
    }
    const double real_s = b.real - real0;
    EXPECT_NEAR(real_s, 2.0 / c.speed, 1.5 / 60) << "two emulated seconds in real time";
    EXPECT_NEAR(b.frames_presented - presents0, real_s * 60, 2) << "a picture a real refresh";
    if (own_pace_picture.empty()) {
      own_pace_picture = headless::page(0);
    } else {
      EXPECT_EQ(headless::page(0), own_pace_picture) << "the same picture at any speed";
    }
  }
}

// A real clock and a key that comes at a real moment, waking the backend's event wait.
class KeyAtRealMoment : public headless::Headless {
 public:
  double real = 50.0;
  double key_at = 1e9;
  int sleeps = 0;       // paced sleeps to the next refresh
  int event_waits = 0;  // sleeps until an event
  double now() override { return real; }
  void wait_until(double moment) override {
    ++sleeps;
    real = std::max(real, moment);
  }
  double wait_for_event(double moment) override {
    ++event_waits;
    real = std::max(real, std::min(moment, key_at));
    return real;
  }
  void pump(KeyQueue& keys) override {
    Headless::pump(keys);
    if (real >= key_at) {
      keys.push(key_char('k'));
      key_at = 1e9;
    }
  }
};

// While the program only waits for a key (getch, or a loop of keyboard polls such as the help
// window's or a frozen picture's), the pacer sleeps until the key's event instead of waking at
// every refresh, and emulated time has caught up with real time when it wakes. Drawing is paced
// refresh by refresh, with no such sleep.
TEST_F(PacerTest, WaitingForAKeySleepsUntilItsEvent) {
  struct Case {
    const char* name;
    void (*wait)();
  };
  const Case cases[] = {
      {"getch", [] { EXPECT_EQ(getch(), 'k'); }},
      {"keyboard polls",
       [] {
         while (!kbhit()) {
         }
         EXPECT_EQ(getch(), 'k');
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    KeyAtRealMoment& b = open_on<KeyAtRealMoment>();
    putpixel(1, 1, 1);
    delay(100);  // paced, refresh by refresh
    EXPECT_EQ(b.event_waits, 0) << "delay is not waiting for a key";

    const long t0 = time(nullptr);
    const int64_t emu0 = headless::now_ns();
    const double real0 = b.real;
    b.key_at = real0 + 3.0;
    b.sleeps = 0;
    c.wait();
    EXPECT_NEAR(b.real - real0, 3.0, 1e-9) << "woken by the key, not before";
    EXPECT_LE(b.sleeps + b.event_waits, 3 * 5 + 2) << "at most five wakeups a second";
    EXPECT_GE(b.event_waits, 3 * 4 - 1) << "no sleep longer than a quarter of a second";
    EXPECT_NEAR(static_cast<double>(headless::now_ns() - emu0) * 1e-9, 3.0, 2.0 / 60)
        << "emulated time caught up with real time";
    EXPECT_EQ(time(nullptr), t0 + 3) << "the clock reads the right time";

    b.event_waits = 0;
    const int64_t t1 = headless::now_ns();
    while (headless::now_ns() - t1 < kSecond / 2) putpixel(2, 2, 3);
    EXPECT_EQ(b.event_waits, 0) << "drawing never sleeps until an event";
  }
}

// ---- Keys given in advance: the same pictures whatever the machine's timing -------------------

// The same options on the headless backend and on a machine whose sleeps end late, presents take
// a while and the pointer's events wake the pacer now and then: the same picture at the end, and
// the run ends at the same emulated moment (by an Esc given for its moment).
void expect_same_on_a_busy_machine(const RunSettings& settings) {
  const RunEnd exact = run_whole(std::make_unique<headless::Headless>(), settings);
  for (unsigned jitter_seed : {1u, 2u, 3u}) {
    SCOPED_TRACE("busy machine " + std::to_string(jitter_seed));
    const RunEnd busy = run_whole(std::make_unique<JitteryClock>(jitter_seed), settings);
    EXPECT_EQ(busy.ended_ns, exact.ended_ns);
    EXPECT_EQ(busy.rgb, exact.rgb) << "the palette";
    EXPECT_TRUE(busy.frame == exact.frame) << "the picture";
  }
}

// More keys than the queue takes while the program only waits (draw mode `): the keys still to
// be typed go in at each refresh as the queue empties, never after a sleep of real time.
TEST_F(PacerTest, KeysStillToBeTypedGoInAtEachRefreshWhileTheProgramWaits) {
  RunSettings settings;
  settings.answer = 2;
  settings.keys = "`" + std::string(300, '=') + "1T" + std::string(30, '=') + " ";
  settings.at = timed({"3:\x1b"});
  expect_same_on_a_busy_machine(settings);

  // 334 keys at 15 a refresh, and the scatter's half second or so: frozen within 1.5 s.
  const RunEnd late = run_whole(std::make_unique<headless::Headless>(), settings);
  settings.at = timed({"1.5:\x1b"});
  const RunEnd early = run_whole(std::make_unique<headless::Headless>(), settings);
  EXPECT_TRUE(early.frame == late.frame) << "the picture froze by 1.5 s";
  EXPECT_GT(lit_pixels_of(early.frame), 2000) << "after the scatter of T";
}

// Keys given for moments while the picture is frozen and while nothing is drawn (where each
// frame counts, and the automatic palette follows the count): each comes at its refresh.
TEST_F(PacerTest, KeysGivenForMomentsComeAtTheirRefreshWhateverTheSleepsTook) {
  struct Case {
    const char* name;
    std::string keys;
    std::vector<std::string> at;
  };
  const Case cases[] = {
      {"frozen, then arcs, frozen again", "1 ", {"5:3", "6.5: ", "8:\x1b"}},
      {"drawing nothing, then the automatic palette", "1`", {"2:a", "2.7:1", "3.1: ", "4:\x1b"}},
      {"the help window, closed by a key given for later", "", {"1.25:4", "2.5: ", "3:\x1b"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RunSettings settings;
    settings.keys = c.keys;
    settings.at = timed(c.at);
    expect_same_on_a_busy_machine(settings);
  }
}

// The first picture after a key given for 5 s that ends a frozen picture is presented at the
// refresh after the one at or after 5 s, on every machine.
TEST_F(PacerTest, AKeyGivenForAMomentIsTypedAtTheFirstRefreshAtOrAfterIt) {
  for (bool busy : {false, true}) {
    SCOPED_TRACE(busy ? "busy machine" : "headless");
    std::vector<int64_t> presents;
    std::unique_ptr<headless::Headless> b;
    if (busy) {
      b = std::make_unique<JitteryClock>(5);
    } else {
      b = std::make_unique<headless::Headless>();
    }
    b->on_present = [&presents](const Frame&) { presents.push_back(headless::now_ns()); };
    RunSettings settings;
    settings.keys = "1 ";
    settings.at = timed({"5:2", "6:\x1b"});
    run_whole(std::move(b), settings);
    const auto after =
        std::find_if(presents.begin(), presents.end(), [](int64_t t) { return t > kSecond; });
    ASSERT_NE(after, presents.end()) << "drawing again after the freeze";
    const int64_t typed = (5 * kSecond + emu::kRefresh - 1) / emu::kRefresh * emu::kRefresh;
    EXPECT_EQ(*after / emu::kRefresh, typed / emu::kRefresh + 1)
        << "presented at the refresh after the key";
  }
}

// ---- Keys given in advance at a speed other than the program's own ---------------------------

// The moments of keys given in advance are emulated time: at any speed each comes at the refresh
// (of that speed) at or after its moment, and the pictures are the same on a busy machine.
TEST_F(PacerTest, AtAnySpeedAKeyGivenForAMomentComesAtItsRefreshOnEveryMachine) {
  for (const double speed : {0.5, 2.0, 2.5, 10.0}) {
    SCOPED_TRACE("speed " + std::to_string(speed));
    RunSettings settings;
    settings.speed = speed;
    settings.keys = "1 ";
    settings.at = timed({"5:3", "6.5: ", "8:\x1b"});
    expect_same_on_a_busy_machine(settings);

    std::vector<int64_t> presents;
    auto b = std::make_unique<headless::Headless>();
    b->on_present = [&presents](const Frame&) { presents.push_back(headless::now_ns()); };
    run_whole(std::move(b), settings);
    const auto after =
        std::find_if(presents.begin(), presents.end(), [](int64_t t) { return t > kSecond; });
    ASSERT_NE(after, presents.end()) << "drawing again after the freeze";
    const int64_t refresh = std::llround(static_cast<double>(emu::kRefresh) * speed);
    const int64_t typed = (5 * kSecond + refresh - 1) / refresh * refresh;
    EXPECT_EQ(*after / refresh, typed / refresh + 1) << "presented at the refresh after the key";
  }
}

// A clock of real time that a busy machine would not disturb: sleeps end on time, presents take
// no time, and no event but the user's keys wakes a wait; the real moment of each pump is kept.
class ExactClock : public JitteryClock {
 public:
  explicit ExactClock(std::vector<double>* pumped) : pumped_(pumped) {
    max_oversleep = 0;
    max_present = 0;
    spurious_every = 1e12;
  }
  void pump(KeyQueue& keys) override {
    JitteryClock::pump(keys);
    pumped_->push_back(now());
  }

 private:
  std::vector<double>* pumped_;
};

// Keys at an emulated moment, as --at takes them.
std::string at_seconds(double seconds, const char* keys) {
  return std::to_string(seconds) + ":" + keys;
}

// Real time is emulated time over the speed, while the program draws and while it waits for
// keys given in advance: each picture is shown at its real moment, a key the user types while
// the program waits is taken at the emulated moment of its real one, and the waits still end a
// quarter of a real second on at the latest.
TEST_F(PacerTest, AtASpeedRealTimeIsEmulatedTimeOverTheSpeed) {
  for (const double speed : {0.5, 2.0, 4.0}) {
    SCOPED_TRACE("speed " + std::to_string(speed));
    // Lines, frozen; arcs from a key the user types 1 s into the run; frozen again by a key
    // given for 2 s of real time, the end by one for 3 s.
    std::vector<double> pumped;
    std::vector<std::pair<double, int64_t>> presents;  // real and emulated moments
    auto b = std::make_unique<ExactClock>(&pumped);
    ExactClock* clock = b.get();
    b->user_keys = {{1.0, key_char('3')}};
    b->on_present = [&presents, clock](const Frame&) {
      presents.emplace_back(clock->now(), headless::now_ns());
    };
    RunSettings settings;
    settings.speed = speed;
    settings.keys = "1 ";
    settings.at = timed({at_seconds(2 * speed, " "), at_seconds(3 * speed, "\x1b")});
    run_whole(std::move(b), settings);

    ASSERT_GT(presents.size(), 10U);
    const double real0 = presents.front().first;
    const int64_t emu0 = presents.front().second;
    for (const auto& [real, emu] : presents) {
      ASSERT_NEAR(real - real0, static_cast<double>(emu - emu0) * 1e-9 / speed, 1e-5)
          << "a picture of emulated moment " << emu << " shown at its real moment";
    }
    // The user's key: taken at the refresh at or after the emulated moment of its real one, and
    // drawn at the next.
    const auto arcs = std::find_if(presents.begin(), presents.end(),
                                   [real0](const auto& p) { return p.first > real0 + 0.9; });
    ASSERT_NE(arcs, presents.end());
    const int64_t refresh = std::llround(static_cast<double>(emu::kRefresh) * speed);
    const auto typed = static_cast<int64_t>(std::llround(static_cast<double>(kSecond) * speed));
    EXPECT_GE(arcs->second, typed) << "the user's key taken before its moment";
    EXPECT_LE(arcs->second, typed + 3 * refresh) << "the user's key taken late";

    // A wait begins a refresh after the last and ends at the refresh at or after a quarter of a
    // second on: at most two refreshes more.
    int quarter_waits = 0;
    for (std::size_t i = 1; i < pumped.size(); ++i) {
      const double gap = pumped[i] - pumped[i - 1];
      EXPECT_LT(gap, 0.25 + 2.0 / 60 + 1e-6) << "a wait longer than a quarter of a real second";
      if (gap > 0.25 - 1e-6) ++quarter_waits;
    }
    EXPECT_GE(quarter_waits, 5) << "while frozen, the pacer sleeps a quarter of a second a time";
  }
}

}  // namespace
}  // namespace qv::test
