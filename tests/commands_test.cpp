// The key commands: what each key does to the effect state, its limits and tones, the commands
// that wait for a key, the black replay, the page counters, the scroll and the extended keys.

#include "effects/commands.h"

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "effects/bursts.h"
#include "effects/effects.h"
#include "platform/core/emulated_time.h"
#include "shell/shell.h"
#include "support/fixture.h"

namespace qv::test {
namespace {

constexpr int64_t kMs = 1'000'000;

class CommandsTest : public HeadlessTest {
 protected:
  void SetUp() override {
    HeadlessTest::SetUp();
    open_graphics(VGA, VGAMED);
    start_loop(s);
    zmode = 0;
  }

  // Warning tones sounded so far (each Beep starts one 880 Hz tone).
  int beeps() const {
    return static_cast<int>(
        std::count_if(hl->tones.begin(), hl->tones.end(),
                      [](const headless::ToneEvent& t) { return t.hz == 880; }));
  }

  std::array<uint8_t, 16> palette() const {
    std::array<uint8_t, 16> p{};
    for (int i = 0; i < 16; ++i) p[i] = headless::palette_entry(i);
    return p;
  }

  EffectState s;
};

// Every scalar of the effect state, for "nothing changed" comparisons.
std::vector<int> scalars(const EffectState& s) {
  return {s.dx,         s.dy,        s.c,     s.writemode, s.dmode,     s.dcolor,   s.automode,
          s.flashstart, s.flashstop, s.fmode, s.flowstep,  s.flashtime, s.randmode, s.seed,
          s.blackmode,  s.pagect,    s.tpage, s.flipmode,  s.count,     s.wmcount,  s.blkcount,
          s.qx,         s.qy,        s.x,     s.y,         s.ddd,       s.start,    s.stop};
}

TEST_F(CommandsTest, SimpleCommandsChangeTheirValueWithinTheirLimits) {
  struct Case {
    const char* name;
    char key;
    int16_t EffectState::*field;
    int16_t before;
    int16_t after;
    bool tone;
  };
  const Case cases[] = {
      {"back quote draws nothing", '`', &EffectState::dmode, 1, 0, false},
      {"1 lines", '1', &EffectState::dmode, 0, 1, false},
      {"2 circles", '2', &EffectState::dmode, 1, 2, false},
      {"3 arcs", '3', &EffectState::dmode, 1, 3, false},
      {"4 filled circles", '4', &EffectState::dmode, 1, 4, false},
      {"5 filled ellipses", '5', &EffectState::dmode, 1, 5, false},
      {"+ lengthens dx by 8", '+', &EffectState::dx, 22, 30, false},
      {"+ lengthens dy by 4", '+', &EffectState::dy, 14, 18, false},
      {"+ stops dx at 16383", '+', &EffectState::dx, 16380, 16383, true},
      {"+ keeps dx at 16383", '+', &EffectState::dx, 16383, 16383, true},
      {"+ stops dy at 16383", '+', &EffectState::dy, 16381, 16383, true},
      {"- shortens dx by 6", '-', &EffectState::dx, 22, 16, false},
      {"- shortens dy by 3", '-', &EffectState::dy, 14, 11, false},
      {"- at dx 5 gives 3", '-', &EffectState::dx, 5, 3, false},
      {"- at dy 4 gives 3", '-', &EffectState::dy, 4, 3, false},
      {"- at dx 3 keeps 3", '-', &EffectState::dx, 3, 3, false},
      {", lowers dcolor", ',', &EffectState::dcolor, 12, 11, false},
      {", at dcolor 1 keeps 1", ',', &EffectState::dcolor, 1, 1, true},
      {". raises dcolor", '.', &EffectState::dcolor, 12, 13, false},
      {". at dcolor 32767 keeps it", '.', &EffectState::dcolor, 32767, 32767, true},
      {"9 lowers flowstep", '9', &EffectState::flowstep, 2, 1, false},
      {"9 at flowstep 1 keeps 1", '9', &EffectState::flowstep, 1, 1, true},
      {"0 raises flowstep", '0', &EffectState::flowstep, 1, 2, false},
      {"[ shortens the pause", '[', &EffectState::flashtime, 20, 10, false},
      {"[ at 0 keeps 0", '[', &EffectState::flashtime, 0, 0, true},
      {"] lengthens the pause", ']', &EffectState::flashtime, 0, 10, false},
      {"] reaches 32760", ']', &EffectState::flashtime, 32750, 32760, false},
      {"] at 32760 keeps it", ']', &EffectState::flashtime, 32760, 32760, true},
      {"A turns automatic mode on", 'A', &EffectState::automode, 0, 1, false},
      {"A turns automatic mode off", 'A', &EffectState::automode, 1, 0, false},
      {"D turns the page switch on", 'D', &EffectState::flipmode, 0, 1, false},
      {"D turns the page switch off", 'D', &EffectState::flipmode, 1, 0, false},
      {"R fixes the step bound", 'R', &EffectState::randmode, 1, 0, false},
      {"R frees the step bound", 'R', &EffectState::randmode, 0, 1, false},
      {"M chooses XOR", 'M', &EffectState::writemode, 0, 1, false},
      {"M chooses copy", 'M', &EffectState::writemode, 1, 0, false},
      {"H turns black drawing off", 'H', &EffectState::blackmode, 1, 0, false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    start_loop(s);
    s.*k.field = k.before;
    const int tones_before = beeps();
    run_command(s, k.key);
    EXPECT_EQ(s.*k.field, k.after);
    EXPECT_EQ(beeps() - tones_before, k.tone ? 1 : 0) << "warning tone";
  }
}

TEST_F(CommandsTest, BlockCopyOperationStaysWithinCopyToInvertedCopy) {
  struct Case {
    const char* name;
    char key;
    int16_t before;
    int16_t after;
    bool tone;
  };
  const Case cases[] = {{"O lowers", 'O', 3, 2, false},
                        {"O at 0 keeps 0", 'O', 0, 0, true},
                        {"P raises", 'P', 0, 1, false},
                        {"P at 4 keeps 4", 'P', 4, 4, true}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    zmode = k.before;
    const int tones_before = beeps();
    run_command(s, k.key);
    EXPECT_EQ(zmode, k.after);
    EXPECT_EQ(beeps() - tones_before, k.tone ? 1 : 0) << "warning tone";
  }
}

TEST_F(CommandsTest, WarningToneIsAShort880HzBeep) {
  run_command(s, ',');
  s.dcolor = 1;
  run_command(s, ',');
  ASSERT_EQ(hl->tones.size(), 2u);
  EXPECT_EQ(hl->tones[0].hz, 880u);
  EXPECT_EQ(hl->tones[1].hz, 0u);
  EXPECT_EQ(hl->tones[1].at_ns - hl->tones[0].at_ns, 100 * kMs);
}

TEST_F(CommandsTest, MSetsTheLineWriteMode) {
  run_command(s, 'M');
  EXPECT_EQ(headless::write_mode(), XOR_PUT);
  run_command(s, 'M');
  EXPECT_EQ(headless::write_mode(), COPY_PUT);
}

TEST_F(CommandsTest, FCyclesThePaletteEntriesTheVibratesChange) {
  struct Step {
    int16_t fmode, flashstart, flashstop;
  };
  const Step steps[] = {{1, 1, 15}, {2, 0, 0}, {0, 0, 15}, {1, 1, 15}};
  for (const Step& st : steps) {
    run_command(s, 'F');
    EXPECT_EQ(s.fmode, st.fmode);
    EXPECT_EQ(s.flashstart, st.flashstart) << "fmode " << st.fmode;
    EXPECT_EQ(s.flashstop, st.flashstop) << "fmode " << st.fmode;
  }
}

TEST_F(CommandsTest, BRestoresTheStartingPalette) {
  const auto start = palette();
  setpalette(0, 9);
  setpalette(7, 44);
  run_command(s, 'B');
  EXPECT_EQ(palette(), start);
}

// C moves the centre by rand() % dx - dx / 2, then by rand() % dy - dy / 2.
TEST_F(CommandsTest, CJittersTheCentreByUpToHalfTheDrawLength) {
  s.dx = 23;
  s.dy = 15;
  srand(99);
  const int rx = rand(), ry = rand();
  srand(99);
  run_command(s, 'C');
  EXPECT_EQ(cx, 319 + rx % 23 - 11);
  EXPECT_EQ(cy, 174 + ry % 15 - 7);
}

TEST_F(CommandsTest, CWrapsTheCentreAt16Bits) {
  s.dx = 16383;
  s.dy = 16383;
  cx = 32767;
  cy = -32768;
  srand(5);
  const int rx = rand(), ry = rand();
  srand(5);
  run_command(s, 'C');
  EXPECT_EQ(cx, static_cast<int16_t>(32767 + rx % 16383 - 8191));
  EXPECT_EQ(cy, static_cast<int16_t>(-32768 + ry % 16383 - 8191));
}

TEST_F(CommandsTest, CharactersWithoutACommandDoNothing) {
  const char keys[] = {'=', '<', '>', 'E', 'K', 'L', 'N', '6', '7', '8', 'a', '\r', 0};
  for (char k : keys) {
    SCOPED_TRACE(std::string("key code ") + std::to_string(static_cast<unsigned char>(k)));
    setcolor(5);
    line(10, 10, 200, 100);
    const auto state = scalars(s);
    const auto pal = palette();
    const auto page0 = headless::page(0);
    const int16_t ccx = cx, ccy = cy, z = zmode;
    const int tones_before = beeps();
    run_command(s, k);
    EXPECT_EQ(scalars(s), state);
    EXPECT_EQ(palette(), pal);
    EXPECT_EQ(headless::page(0), page0);
    EXPECT_EQ(cx, ccx);
    EXPECT_EQ(cy, ccy);
    EXPECT_EQ(zmode, z);
    EXPECT_EQ(beeps(), tones_before);
  }
}

// ---- Commands that run until a key is waiting ------------------------------------------------

TEST_F(CommandsTest, AWaitingKeyEndsTheLoopingCommandsBeforeTheirFirstPass) {
  for (char k : {' ', 'Q', 'W', 'V'}) {
    SCOPED_TRACE(std::string("command ") + k);
    start_loop(s);
    const auto pal = palette();
    const int visual = headless::visual_page();
    hl->type(std::string{k} + "4");
    frame_step(s);
    EXPECT_EQ(s.choice, k);
    EXPECT_EQ(palette(), pal) << "no palette pass";
    EXPECT_EQ(headless::visual_page(), visual) << "no page flip";
    EXPECT_EQ(s.tpage, 0);
    ASSERT_TRUE(kbhit()) << "the key that ended it is not taken";
    frame_step(s);
    EXPECT_EQ(s.choice, '4');
    EXPECT_EQ(s.dmode, 4) << "the waiting key is the next frame's command";
  }
}

TEST_F(CommandsTest, LoopingCommandsRunUntilAKeyArrives) {
  struct Case {
    char key;
    bool palette_moves;
    bool page_flickers;
  };
  const Case cases[] = {
      {' ', false, false}, {'Q', true, false}, {'W', true, false}, {'V', false, true}};
  for (const Case& k : cases) {
    SCOPED_TRACE(std::string("command ") + k.key);
    hl = &headless::install();
    open_graphics(VGA, VGAMED);
    start_loop(s);
    const auto pal = palette();
    const int64_t t0 = headless::now_ns();
    const int presents0 = hl->frames_presented;
    hl->type_at(t0 + 500 * kMs, "x");
    run_command(s, k.key);
    const int64_t took = headless::now_ns() - t0;
    EXPECT_GE(took, 500 * kMs) << "ran until the key came";
    EXPECT_LT(took, 700 * kMs) << "and no longer";
    ASSERT_TRUE(kbhit()) << "the key is left for the next frame";
    EXPECT_EQ(getch(), 'x');
    EXPECT_EQ(palette() != pal, k.palette_moves);
    if (k.palette_moves) {
      EXPECT_GT(hl->frames_presented - presents0, 20) << "the window kept showing the vibrate";
    }
    if (k.page_flickers) {
      // 500 ms of flips 50 to 89 ms apart; tpage counts them and is not reduced.
      EXPECT_GE(s.tpage, 5);
      EXPECT_LE(s.tpage, 10);
      EXPECT_EQ(headless::active_page(), 0) << "V changes only the shown page";
      EXPECT_EQ(headless::visual_page(), s.tpage % 2);
    } else {
      EXPECT_EQ(s.tpage, 0);
    }
  }
}

// Each flip waits rand() % 40 + 50 ms, then shows the next page; the page drawn on stays.
TEST_F(CommandsTest, FlickerPausesFromTheGeneratorAndLeavesTheActivePage) {
  for (int active : {0, 1}) {
    SCOPED_TRACE("active page " + std::to_string(active));
    hl = &headless::install();
    open_graphics(VGA, VGAMED);
    start_loop(s);
    setactivepage(active);
    constexpr unsigned kSeed = 8086;
    srand(kSeed);
    const int64_t t0 = headless::now_ns();
    hl->type_at(t0 + 400 * kMs, "x");
    run_command(s, 'V');
    const int64_t took = headless::now_ns() - t0;
    EXPECT_EQ(headless::active_page(), active);
    // The pauses the generator gives, up to the one in which the key came.
    Generator g{kSeed};
    int64_t paused = 0, before_last = 0;
    for (int i = 0; i < s.tpage; ++i) {
      before_last = paused;
      paused += (g.next() % 40 + 50) * kMs;
    }
    EXPECT_GE(took, paused) << s.tpage << " flips";
    EXPECT_LT(took - paused, kMs) << s.tpage << " flips: nothing but the pauses takes time";
    EXPECT_LT(before_last, 400 * kMs + 17 * kMs) << "a flip too many";
    EXPECT_GE(paused, 400 * kMs) << "the key came during the last pause";
  }
}

// G takes its replay seed as rand() % 30000 and seeds the generator with it.
TEST_F(CommandsTest, GSeedsTheGeneratorWithAReplaySeedBelow30000) {
  // Generator states whose next number is above 30000, and between 3000 and 30000.
  const unsigned states[] = {87, 12};
  for (unsigned state : states) {
    Generator g{state};
    const int drawn = g.next();
    SCOPED_TRACE("draws " + std::to_string(drawn));
    srand(state);
    run_command(s, 'G');
    EXPECT_EQ(s.seed, drawn % 30000);
    Generator replay{static_cast<uint32_t>(drawn % 30000)};
    EXPECT_EQ(rand(), replay.next()) << "not seeded with the replay seed";
  }
}

TEST_F(CommandsTest, EscDuringALoopingCommandEndsItAndThenTheProgram) {
  for (char k : {' ', 'Q', 'W', 'V'}) {
    SCOPED_TRACE(std::string("command ") + k);
    hl = &headless::install();
    open_graphics(VGA, VGAMED);
    hl->type(std::string{k});
    hl->type_at(300 * kMs, "\x1b");
    animate();
    EXPECT_GE(headless::now_ns(), 300 * kMs);
    EXPECT_FALSE(kbhit()) << "Esc was taken by the frame after the command";
  }
}

TEST_F(CommandsTest, VibratesChangeOnlyTheEntriesChosenWithF) {
  struct Case {
    const char* name;
    int presses_of_f;
    int first, last;
  };
  const Case cases[] = {{"entries 1..15", 1, 1, 15}, {"entry 0 only", 2, 0, 0}};
  for (char key : {'Q', 'W'}) {
    for (const Case& k : cases) {
      SCOPED_TRACE(std::string(1, key) + " with " + k.name);
      start_loop(s);
      setallpalette(&s.defaultpal);
      for (int i = 0; i < k.presses_of_f; ++i) run_command(s, 'F');
      s.flowstep = 3;
      const auto pal = palette();
      hl->type_at(headless::now_ns() + 200 * kMs, "x");
      run_command(s, key);
      getch();
      const auto now = palette();
      for (int i = 0; i < 16; ++i) {
        if (i < k.first || i > k.last) {
          EXPECT_EQ(now[i], pal[i]) << "entry " << i << " is left alone";
        } else {
          EXPECT_LT(now[i], MaxColors) << "entry " << i << " takes a vibrate colour";
        }
      }
    }
  }
}

// With a long pause the flowing vibrate makes one pass per pause; a key ending it after the
// first pass shows where y started.
TEST_F(CommandsTest, FlowingVibrateStartsAgainFromZero) {
  s.flashtime = 1000;
  s.flowstep = 3;
  hl->type_at(1500 * kMs, "Q");
  run_command(s, 'Q');  // passes with y = 0 and y = 3, then the key
  for (int i = 0; i < 16; ++i) EXPECT_EQ(headless::palette_entry(i), (3 + i) % 15) << i;

  hl->type_at(headless::now_ns() + 20 * kMs, "x");
  frame_step(s);  // one frame drawn, then Q again
  EXPECT_EQ(s.choice, 'Q');
  for (int i = 0; i < 16; ++i) EXPECT_EQ(headless::palette_entry(i), i % 15) << i;
}

// The vibrates test for a key before each pass only, and each pass ends with its whole pause: a
// key that comes during a pause waits for it. A quit request does not wait: it ends the program
// at the first refresh after it, in the middle of the longest pause.
TEST_F(CommandsTest, AVibratePauseRunsWholeForAKeyButNotForAQuitRequest) {
  for (char key : {'Q', 'W'}) {
    SCOPED_TRACE(std::string("command ") + key);
    hl = &headless::install();
    open_graphics(VGA, VGAMED);
    start_loop(s);
    s.flowstep = 20000;
    s.flashtime = 1000;
    int64_t t0 = headless::now_ns();
    hl->type_at(t0 + 2500 * kMs, "x");
    run_command(s, key);
    // Passes at 0, 1 and 2 s, each a keyboard poll, 16 palette entries and 1000 ms; then the
    // poll that finds the key.
    constexpr int64_t kPass = emu::kCallKbhit + 16 * emu::kCallPalette + 1000 * kMs;
    EXPECT_EQ(headless::now_ns() - t0, 3 * kPass + emu::kCallKbhit);
    EXPECT_TRUE(kbhit()) << "the key is left for the next frame";

    hl = &headless::install();
    open_graphics(VGA, VGAMED);
    start_loop(s);
    s.flashtime = 32760;
    t0 = headless::now_ns();
    hl->quit_at_ns = t0 + 2000 * kMs;
    EXPECT_THROW(run_command(s, key), QuitRequest);
    EXPECT_GE(headless::now_ns(), t0 + 2000 * kMs);
    EXPECT_LT(headless::now_ns(), t0 + 2000 * kMs + emu::kRefresh) << "ended within a refresh";
  }
}

// y + i is a 16-bit sum: past 32767 it turns negative, the remainder too, and a negative
// hardware colour leaves the entry as it was.
TEST_F(CommandsTest, FlowingVibratePastTheWrapOfItsSumLeavesEntriesAlone) {
  s.flashtime = 1000;
  s.flowstep = 32767;
  hl->type_at(1500 * kMs, "x");
  run_command(s, 'Q');  // passes with y = 0 and y = 32767
  for (int i = 0; i < 16; ++i) {
    // The second pass: 32767 % 15 is 7 for entry 0; for entry 9 the sum is -32760, which
    // leaves 0; every other sum leaves a negative remainder.
    const int want = i == 0 ? 7 : i == 9 ? 0 : i % 15;
    EXPECT_EQ(headless::palette_entry(i), want) << "entry " << i;
  }
}

// ---- Black drawing and its replay --------------------------------------------------------------

// G seeds the generator; H seeds it again with the same seed and draws in black. With the point,
// centre, colour chance and modes as they were at G, the black walk retraces the walk drawn since
// G stroke for stroke, and a black background is black again.
TEST_F(CommandsTest, HRetracesInBlackTheWalkDrawnSinceG) {
  for (int16_t dmode : {1, 2, 3}) {
    SCOPED_TRACE("draw mode " + std::to_string(dmode));
    start_loop(s);
    cleardevice();
    s.randmode = 0;
    s.dmode = dmode;
    run_command(s, 'G');
    const EffectState at_g = s;
    for (int i = 0; i < 400; ++i) frame_step(s);
    ASSERT_GT(lit_pixels(0), 1000);

    s.qx = at_g.qx;
    s.qy = at_g.qy;
    s.c = at_g.c;
    s.dcolor = at_g.dcolor;
    run_command(s, 'H');
    EXPECT_EQ(s.blackmode, 1);
    for (int i = 0; i < 400; ++i) frame_step(s);
    EXPECT_EQ(lit_pixels(0), 0) << "the walk since G is drawn over in black";
    run_command(s, 'H');
    EXPECT_EQ(s.blackmode, 0);
  }
}

// ---- Pages, clear, scroll ---------------------------------------------------------------------

TEST_F(CommandsTest, XCountsPagesAndShowsThePageItDrawsOn) {
  struct Case {
    const char* name;
    int16_t pagect_before;
    int16_t pagect_after;
    int page;
    int16_t tpage;
  };
  const Case cases[] = {{"0 to 1", 0, 1, 1, 1},
                        {"1 to 2", 1, 2, 0, 0},
                        {"wraps negative", 32767, -32768, 0, 0},
                        {"negative odd is page 1", -32768, -32767, 1, -1}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    s.pagect = k.pagect_before;
    s.tpage = 7;
    run_command(s, 'X');
    EXPECT_EQ(s.pagect, k.pagect_after);
    EXPECT_EQ(s.tpage, k.tpage);
    EXPECT_EQ(headless::active_page(), k.page);
    EXPECT_EQ(headless::visual_page(), k.page);
  }
}

TEST_F(CommandsTest, ZSwitchesPageClearsItAndPutsTheWalkBackInTheMiddle) {
  setcolor(3);
  setactivepage(1);
  bar(0, 0, 99, 99);
  setactivepage(0);
  bar(0, 0, 99, 99);
  s.count = 999;
  s.dx = 40;
  s.dy = 30;
  cx = 100;
  cy = 50;
  srand(555);
  run_command(s, 'Z');
  EXPECT_EQ(s.pagect, 1);
  EXPECT_EQ(s.tpage, 1);
  EXPECT_EQ(headless::active_page(), 1);
  EXPECT_EQ(headless::visual_page(), 1);
  EXPECT_EQ(lit_pixels(1), 0) << "the page switched to is cleared";
  EXPECT_EQ(lit_pixels(0), 100 * 100) << "the other page keeps its picture";
  EXPECT_EQ(s.count, 0);
  EXPECT_EQ(cx, 319);
  EXPECT_EQ(cy, 174);
  Generator g{555};
  const int qx = g.next() % 40;
  EXPECT_EQ(s.qx, qx) << "qx is drawn first";
  EXPECT_EQ(s.qy, g.next() % 30);
}

// Each of the 25 calls moves rows 0..DH up by one character row, DH counting down from 25, so
// every row of a 350-line screen leaves through the top. On a 480-line screen row 25 follows
// them up to row 0 and rows 26..29, outside the rectangle, stay.
TEST_F(CommandsTest, ScrollSlidesTheShownPictureOutThroughTheTop) {
  struct Case {
    const char* name;
    int16_t mode;
    int cell;                     // character cell height
    std::vector<int> rows_after;  // colour of each character row afterwards
  };
  const Case cases[] = {{"640 x 350", VGAMED, 14, std::vector<int>(25, 0)},
                        {"640 x 480", VGAHI, 16, [] {
                           std::vector<int> r(30, 0);
                           r[0] = 26;
                           for (int i = 26; i < 30; ++i) r[i] = i + 1;
                           return r;
                         }()}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    hl = &headless::install();
    open_graphics(VGA, k.mode);
    start_loop(s);
    // Character row i in colour (i + 1) mod 16, the same number the table above expects.
    for (int row = 0; row * k.cell <= MaxY; ++row) {
      setfillstyle(SOLID_FILL, row + 1);
      bar(0, row * k.cell, MaxX, row * k.cell + k.cell - 1);
    }
    hl->type("5");
    run_command(s, 'S');
    for (int y = 0; y <= MaxY; ++y) {
      const int want = k.rows_after[y / k.cell] % 16;
      int wrong = 0;
      for (int x = 0; x <= MaxX; ++x) wrong += headless::pixel(0, x, y) != want;
      EXPECT_EQ(wrong, 0) << "pixel row " << y << " should be colour " << want;
    }
    EXPECT_TRUE(kbhit()) << "the scroll does not look at the keyboard";
  }
}

// ---- The help screen ---------------------------------------------------------------------------

TEST_F(CommandsTest, HelpIsShownInTheStartingPaletteAndThePaletteInForceComesBack) {
  setpalette(3, 40);
  const auto in_force = palette();
  hl->type_at(300 * kMs, "2");
  run_command(s, '?');
  EXPECT_GE(headless::now_ns(), 300 * kMs) << "waits for a key";
  EXPECT_EQ(hl->last_rgb[3], 0x00AAAAu) << "shown in the starting palette (entry 3 is cyan)";
  EXPECT_EQ(palette(), in_force);
  ASSERT_TRUE(kbhit());
  frame_step(s);
  EXPECT_EQ(s.dmode, 2) << "the key that closed the help is the next command";
}

// Closing the help window puts lines back in copy mode; M goes on from the kept writemode.
TEST_F(CommandsTest, MAfterHelpTogglesFromTheKeptWriteMode) {
  run_command(s, 'M');
  ASSERT_EQ(headless::write_mode(), XOR_PUT);
  hl->type("x");
  run_command(s, '?');
  getch();
  EXPECT_EQ(headless::write_mode(), COPY_PUT);
  EXPECT_EQ(s.writemode, 1);
  run_command(s, 'M');
  EXPECT_EQ(s.writemode, 0);
  EXPECT_EQ(headless::write_mode(), COPY_PUT);
  run_command(s, 'M');
  EXPECT_EQ(headless::write_mode(), XOR_PUT);
}

// ---- Extended keys -----------------------------------------------------------------------------

// An extended key is a 0, which does nothing, then its scan code as a character.
TEST_F(CommandsTest, ExtendedKeysActAsTheCharacterOfTheirScanCode) {
  struct Case {
    const char* name;
    uint8_t scan;
    char acts_as;
  };
  const Case cases[] = {{"cursor up", 72, 'H'}, {"cursor right", 77, 'M'}, {"page down", 81, 'Q'},
                        {"F5", 63, '?'},        {"ctrl+left", 115, 'S'},   {"alt+3", 122, 'Z'}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    hl = &headless::install();
    open_graphics(VGA, VGAMED);
    start_loop(s);
    setfillstyle(SOLID_FILL, 9);
    bar(0, 0, 99, 99);
    setpalette(3, 40);
    const auto pal = palette();
    hl->press(key_extended(k.scan));
    frame_step(s);
    EXPECT_EQ(s.choice, 0);
    hl->type_at(headless::now_ns() + 200 * kMs, "`");
    frame_step(s);
    EXPECT_EQ(s.choice, k.acts_as);
    switch (k.acts_as) {
      case 'H':
        EXPECT_EQ(s.blackmode, 1);
        break;
      case 'M':
        EXPECT_EQ(s.writemode, 1);
        break;
      case 'Q':
        EXPECT_NE(palette(), pal) << "the palette flowed";
        break;
      case '?':
        EXPECT_EQ(hl->last_rgb[3], 0x00AAAAu) << "help shown in the starting palette";
        EXPECT_EQ(palette(), pal);
        break;
      case 'S':
        EXPECT_EQ(lit_pixels(0), 0) << "scrolled away";
        break;
      case 'Z':
        EXPECT_EQ(s.pagect, 1);
        EXPECT_EQ(s.count, 0);
        EXPECT_EQ(lit_pixels(1), 0);
        break;
    }
    if (k.acts_as == 'Q' || k.acts_as == '?') {
      EXPECT_TRUE(kbhit()) << "the key is left waiting";
    }
  }
}

TEST_F(CommandsTest, ScanCodesFrom128UpDoNothing) {
  for (uint8_t scan : {133, 134, 200, 255}) {
    SCOPED_TRACE("scan code " + std::to_string(scan));
    hl->press(key_extended(scan));
    s.dmode = 0;  // no walk, so a frame changes nothing but the counter
    frame_step(s);
    const auto before = scalars(s);
    const auto pal = palette();
    frame_step(s);
    EXPECT_EQ(s.choice, scan);
    auto after = scalars(s);
    EXPECT_EQ(s.count, static_cast<uint16_t>(before[18] + 1));
    after[18] = before[18];
    EXPECT_EQ(after, before);
    EXPECT_EQ(palette(), pal);
  }
}

// ---- The burst keys ---------------------------------------------------------------------------

TEST_F(CommandsTest, BurstKeysSetOffTheirEffectsAboutTheCentre) {
  struct Case {
    const char* name;
    std::string keys;
    bool centre_square;  // a square is drawn at the centre first, for the block copies
    bool lit_after;
  };
  const Case cases[] = {{"T scatters pixels", "T", false, true},
                        {"Y erases the scatter", "TY", false, false},
                        {"I copies the centre square", "I", true, true},
                        {"U draws a diamond", "U", false, true},
                        {"J wipes the screen with diamonds", "J", false, true}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    cleardevice();
    int lit_before = 0;
    if (k.centre_square) {
      setfillstyle(SOLID_FILL, 6);
      bar(cx - 4, cy - 4, cx + 4, cy + 4);
      lit_before = lit_pixels(0);
    }
    for (char key : k.keys) run_command(s, key);
    if (k.lit_after) {
      EXPECT_GT(lit_pixels(0), lit_before + 80) << "the effect drew";
    } else {
      EXPECT_EQ(lit_pixels(0), 0) << "nothing left";
    }
  }
}

// ---- Robustness
// ----------------------------------------------------------------------------------

// Thousands of presses of + and ., hundreds of C, then every key, with frames drawn in every
// mode between: nothing divides by zero, overflows or crashes (the sanitizer build checks).
TEST_F(CommandsTest, LongPressesAndAWanderingCentreBreakNothing) {
  hl->time_limit_ns = int64_t{20000} * 1'000'000'000;
  for (int i = 0; i < 5000; ++i) run_command(s, '+');
  EXPECT_EQ(s.dx, 16383);
  EXPECT_EQ(s.dy, 16383);
  for (int i = 0; i < 33000; ++i) run_command(s, '.');
  EXPECT_EQ(s.dcolor, 32767);
  for (int i = 0; i < 3300; ++i) run_command(s, ']');
  EXPECT_EQ(s.flashtime, 32760);
  s.flashtime = 0;

  const std::string every_key = "`12345+-,.90[]ABCDFGHIJMOPQRSTUVWXYZ? ";
  for (int round = 0; round < 300; ++round) {
    run_command(s, 'C');
    s.dmode = static_cast<int16_t>(round % 6);
    s.randmode = static_cast<int16_t>(round % 2);
    for (int i = 0; i < 3; ++i) frame_step(s);
    if (round % 20 == 0) {
      for (char k : every_key) {
        // Each command that waits for a key finds one waiting and ends at once.
        hl->type(std::string{k} + "6");
        frame_step(s);
        frame_step(s);
      }
    }
  }
  EXPECT_GT(s.dx, 0);
  EXPECT_GT(s.dy, 0);
  EXPECT_GT(s.dcolor, 0);
}

}  // namespace
}  // namespace qv::test
