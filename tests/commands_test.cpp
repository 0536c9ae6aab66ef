// The key commands: what each key does to the effect state, its limits and tones, the black
// replay, the page counters, the scroll and the extended keys.

#include "effects/commands.h"

#include <algorithm>
#include <array>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "effects/bursts.h"
#include "effects/effects.h"
#include "platform/core/emulated_time.h"
#include "shell/shell.h"
#include "support/commands_fixture.h"

namespace qv::test {
namespace {

// Table-driven: start_loop runs before each case, then one field is set by hand, one key is run,
// and that field and the number of tones are compared. Other fields are not looked at here.
TEST_F(CommandsTest, SimpleCommandsChangeTheirValueWithinTheirLimits) {
  struct Case {
    const char* name;
    char key;
    // A pointer to member lets one table cover different int16_t fields; it is read and written
    // below as s.*k.field. A value outside EffectState, such as zmode, cannot be named this way
    // and has its own test.
    int16_t EffectState::*field;
    int16_t before;
    int16_t after;
    bool tone;
  };
  // The tone marks a step that was cut short or refused, not the reaching of a limit: + takes dx
  // from 16380 to 16388, cut to 16383 with a tone, while ] goes from 32750 to exactly 32760 in
  // silence. The - key is silent even at its floor: dx 5 - 6 gives -1, raised to 3, and dy 4 - 3
  // gives 1, also raised to 3.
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
    // The backend is not installed afresh for each case, so tones add up over the table; the
    // difference isolates this key press.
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
    // zmode is a global, so each case sets it directly instead of relying on what the case before
    // left.
    zmode = k.before;
    const int tones_before = beeps();
    run_command(s, k.key);
    EXPECT_EQ(zmode, k.after);
    EXPECT_EQ(beeps() - tones_before, k.tone ? 1 : 0) << "warning tone";
  }
}

TEST_F(CommandsTest, WarningToneIsAShort880HzBeep) {
  // The first press finds dcolor above 1 and lowers it silently. The second, at the floor of 1,
  // sounds the tone, so the two records checked below both belong to that one press.
  run_command(s, ',');
  s.dcolor = 1;
  run_command(s, ',');
  ASSERT_EQ(hl->tones.size(), 2u);
  EXPECT_EQ(hl->tones[0].hz, 880u);
  // The end of a tone is recorded as an entry of 0 Hz, which makes one beep two entries; the gap
  // between their times is its length.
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
  // The fourth step repeats the first, which shows that fmode goes from 2 back to 0 and round
  // again. The bounds are inclusive: 1 to 15 spares entry 0, and 0 to 0 is entry 0 alone.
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
  // Odd and unequal lengths give symmetric ranges that cannot be confused: rand() % 23 - 11 lies
  // in -11..11, and rand() % 15 - 7 in -7..7.
  s.dx = 23;
  s.dy = 15;
  srand(99);
  // Declarators are initialised from left to right, so rx is the first draw and ry the second.
  // Seeding again with the same number then hands the same two draws to the command.
  const int rx = rand(), ry = rand();
  srand(99);
  run_command(s, 'C');
  EXPECT_EQ(cx, 319 + rx % 23 - 11);
  EXPECT_EQ(cy, 174 + ry % 15 - 7);
}

TEST_F(CommandsTest, CWrapsTheCentreAt16Bits) {
  s.dx = 16383;
  s.dy = 16383;
  // Each coordinate starts at an end of the 16-bit range, so a jitter outwards has to wrap: a
  // remainder of 8192 gives 32767 + 8192 - 8191 = 32768, which is stored as -32768.
  cx = 32767;
  cy = -32768;
  srand(5);
  const int rx = rand(), ry = rand();
  srand(5);
  run_command(s, 'C');
  // The expected sum is formed in int, where it cannot overflow, and then narrowed to 16 bits.
  EXPECT_EQ(cx, static_cast<int16_t>(32767 + rx % 16383 - 8191));
  EXPECT_EQ(cy, static_cast<int16_t>(-32768 + ry % 16383 - 8191));
}

// What a command can change: the effect state, the palette, both pages, the centre, the block
// copies' operation, the warning tones, the emulated time and the generator.
struct Seen {
  std::vector<int> state;
  std::array<uint8_t, 16> palette;
  std::vector<uint8_t> page0, page1;
  int16_t cx, cy, zmode;
  int beeps;
  int64_t now;
  int next_random;  // the generator's next number
};

// The names of what differs between two sightings ("" when nothing does).
std::string changes(const Seen& a, const Seen& b) {
  std::string out;
  const auto note = [&](bool differs, const char* what) {
    if (differs) out += out.empty() ? what : std::string(", ") + what;
  };
  note(a.state != b.state, "the effect state");
  note(a.palette != b.palette, "the palette");
  note(a.page0 != b.page0, "page 0");
  note(a.page1 != b.page1, "page 1");
  note(a.cx != b.cx || a.cy != b.cy, "the centre");
  note(a.zmode != b.zmode, "the copy operation");
  note(a.beeps != b.beeps, "the tones");
  note(a.now != b.now, "the emulated time");
  note(a.next_random != b.next_random, "the generator");
  return out;
}

// kCommandKeys holds exactly the characters the dispatcher acts on. Each character runs on a
// fresh start, a line drawn, with a key waiting (so that the commands that wait for one, space,
// Q, W, V and ?, end at once); what it changed is set against what was there before. With
// `draw_nothing` the start is in draw mode 0, where the digits that choose a mode change it.
class CommandKeysTest : public CommandsTest {
 protected:
  static bool is_command_key(int k) {
    return kCommandKeys.find(static_cast<char>(k)) != std::string_view::npos;
  }

  // What was there before the command, and after it.
  std::pair<Seen, Seen> run_one(int k, bool draw_nothing = false) {
    constexpr unsigned kSeed = 4321;
    hl = &headless::install();
    open_graphics(VGA, VGAMED);
    start_loop(s);
    zmode = 0;
    if (draw_nothing) s.dmode = 0;
    setcolor(5);
    line(10, 10, 200, 100);
    hl->type("6");
    srand(kSeed);
    Seen before = seen();
    srand(kSeed);
    run_command(s, static_cast<int16_t>(k));
    return {before, seen()};
  }

 private:
  // Braced initialisers run in order: the time is read before the generator is asked.
  Seen seen() {
    return Seen{.state = scalars(s),
                .palette = palette(),
                .page0 = headless::page(0),
                .page1 = headless::page(1),
                .cx = cx,
                .cy = cy,
                .zmode = zmode,
                .beeps = beeps(),
                .now = headless::now_ns(),
                .next_random = rand()};
  }
};

// Every other character, from 0 to 255 (lower case among them: the frame step upper-cases a key
// before it hands it on), changes nothing at all and leaves the waiting key waiting.
TEST_F(CommandKeysTest, CharactersWithoutACommandDoNothing) {
  for (int k = 0; k < 256; ++k) {
    if (is_command_key(k)) continue;
    SCOPED_TRACE("key code " + std::to_string(k));
    const auto [before, after] = run_one(k);
    EXPECT_EQ(changes(before, after), "") << "a key that is not in kCommandKeys changes that";
    EXPECT_TRUE(kbhit()) << "the waiting key was taken";
  }
}

// And every one of kCommandKeys changes something, from one start or the other (a mode key
// finds its own mode set at one of them): a key listed there that the dispatcher has no case for
// fails here.
TEST_F(CommandKeysTest, EveryCommandKeyDoesSomething) {
  for (char k : kCommandKeys) {
    SCOPED_TRACE(std::string("key '") + k + "'");
    const auto [before, after] = run_one(static_cast<unsigned char>(k));
    const auto [before0, after0] = run_one(static_cast<unsigned char>(k), true);
    EXPECT_NE(changes(before, after) + changes(before0, after0), "")
        << "a key of kCommandKeys changes nothing";
  }
}

// ---- Commands that run until a key is waiting ------------------------------------------------

// G seeds the generator; H seeds it again with the same seed and draws in black. With the point,
// centre, colour chance and modes as they were at G, the black walk retraces the walk drawn since
// G stroke for stroke, and a black background is black again.
TEST_F(CommandsTest, HRetracesInBlackTheWalkDrawnSinceG) {
  // The filled modes are left out: in black mode their figures keep the walk's fill colour, so a
  // replay would not turn the page black.
  for (int16_t dmode : {1, 2, 3}) {
    SCOPED_TRACE("draw mode " + std::to_string(dmode));
    start_loop(s);
    cleardevice();
    s.randmode = 0;
    s.dmode = dmode;
    run_command(s, 'G');
    // Copied after G, so that it holds the state from which the generator's replay begins; a copy
    // taken later would already include steps of the walk.
    const EffectState at_g = s;
    for (int i = 0; i < 400; ++i) frame_step(s);
    // Without this check a walk that drew nothing would pass the test for a black page below.
    ASSERT_GT(lit_pixels(0), 1000);

    // The walk has changed these values since G. The same random numbers give the same strokes
    // only from the same starting values, so they go back before H seeds the generator again.
    s.qx = at_g.qx;
    s.qy = at_g.qy;
    s.c = at_g.c;
    s.dcolor = at_g.dcolor;
    run_command(s, 'H');
    EXPECT_EQ(s.blackmode, 1);
    // The count must match the first walk's: with fewer frames, its last strokes would stay lit.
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
  // The page follows from whether pagect is odd, while tpage keeps the sign of the C++ remainder:
  // -32767 % 2 is -1, yet page 1 is used. 32767 + 1 wraps to -32768, which is even and gives page
  // 0.
  const Case cases[] = {{"0 to 1", 0, 1, 1, 1},
                        {"1 to 2", 1, 2, 0, 0},
                        {"wraps negative", 32767, -32768, 0, 0},
                        {"negative odd is page 1", -32768, -32767, 1, -1}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    s.pagect = k.pagect_before;
    // A value that no case expects, so a tpage left untouched by X would show.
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
  // Both pages get the same square of 100 x 100 pixels, so the counts below tell the cleared page
  // from the kept one.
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
  // A separate generator with the same seed predicts the draws. The ranges differ, 40 for qx and
  // 30 for qy, and the second call to next() must stay after the first to match the order in which
  // Z draws.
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
  // 350 / 14 makes 25 character rows and 480 / 16 makes 30. In the short mode the lowest row, 24,
  // reaches row 0 after 24 calls and leaves on the 25th.
  const Case cases[] = {{"640 x 350", VGAMED, 14, std::vector<int>(25, 0)},
                        {"640 x 480", VGAHI, 16, [] {
                           std::vector<int> r(30, 0);
                           // Row 25 starts in colour 26 and climbs one row per call, always just
                           // inside the shrinking rectangle, so the last call, with DH = 1, puts
                           // it in row 0. Rows 26 to 29 keep their colours 27 to 30.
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
    // The key is typed before the scroll starts, so a scroll that stopped for a key would leave
    // the wrong picture, and one that read it would fail the last check.
    hl->type("5");
    run_command(s, 'S');
    for (int y = 0; y <= MaxY; ++y) {
      // The table holds row numbers plus one, while the screen holds 16 colours: 26 is seen as 10.
      const int want = k.rows_after[y / k.cell] % 16;
      int wrong = 0;
      // Counting over the row gives one failure message for a bad row instead of up to 640.
      for (int x = 0; x <= MaxX; ++x) wrong += headless::pixel(0, x, y) != want;
      EXPECT_EQ(wrong, 0) << "pixel row " << y << " should be colour " << want;
    }
    EXPECT_TRUE(kbhit()) << "the scroll does not look at the keyboard";
  }
}

// ---- The help screen ---------------------------------------------------------------------------

TEST_F(CommandsTest, HelpIsShownInTheStartingPaletteAndThePaletteInForceComesBack) {
  // Entry 3 is changed first so that the starting palette and the one in force differ; otherwise
  // the checks could not tell which of them the help used.
  setpalette(3, 40);
  const auto in_force = palette();
  hl->type_at(300 * kMs, "2");
  run_command(s, '?');
  EXPECT_GE(headless::now_ns(), 300 * kMs) << "waits for a key";
  // By now the palette has been put back, but last_rgb still holds the colours in which the help
  // was shown. Read it before another frame is drawn.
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
  // The help leaves the key that closed it in the queue, so it is taken here.
  getch();
  EXPECT_EQ(headless::write_mode(), COPY_PUT);
  EXPECT_EQ(s.writemode, 1);
  // The kept writemode is 1 although lines are already in copy mode, so this press takes it to 0
  // with no change to the lines; the next press brings XOR back.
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
  // Codes 72, 77, 81 and 63 are the characters shown, but 115 and 122 are lower-case 's' and 'z';
  // they reach their commands because frame_step turns them into capitals.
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
    // One key press takes two frames: the first reads the 0, the second the scan code.
    hl->press(key_extended(k.scan));
    frame_step(s);
    EXPECT_EQ(s.choice, 0);
    // Q and ? run until a key is waiting, so this later key is what ends them. It must be queued
    // before the frame that starts them, or that frame would not return.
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
    // The other commands do not wait for a key, so whether the back quote has arrived by their end
    // is not tested.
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
    // Taken after the frame that read the 0, so the comparison covers just the frame that reads
    // the scan code.
    const auto before = scalars(s);
    const auto pal = palette();
    frame_step(s);
    // The code is kept as a positive number from 128 to 255; held in a signed char it would be
    // negative and this comparison would fail.
    EXPECT_EQ(s.choice, scan);
    auto after = scalars(s);
    // Element 18 of the snapshot is the frame counter, a 16-bit value that may wrap. It is checked
    // by itself, then evened out so that the rest can be compared as a whole.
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
  // The erasure needs the scatter before it in the same case, as Y replays the points that T left
  // on record.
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
      // The bounds are inclusive, so the square is 9 x 9 = 81 pixels. The block copies need
      // something lit to copy, and a gain of more than 80 pixels means at least another square's
      // worth.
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

  for (int round = 0; round < 300; ++round) {
    run_command(s, 'C');
    s.dmode = static_cast<int16_t>(round % 6);
    s.randmode = static_cast<int16_t>(round % 2);
    for (int i = 0; i < 3; ++i) frame_step(s);
    if (round % 20 == 0) {
      for (char k : kCommandKeys) {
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
