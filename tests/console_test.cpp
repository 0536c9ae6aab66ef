// Console services: the generator, the keyboard queue, the one-number input, text formatting,
// delay, memory, exit and the screen scroll.

#ifndef _WIN32
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>
#endif

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/core/emulated_time.h"
#include "platform/core/entry.h"
#include "platform/core/services.h"
#include "support/fixture.h"
#include "support/streams.h"

namespace qv::test {
namespace {

constexpr int64_t kMs = 1'000'000;

class ConsoleTest : public HeadlessTest {};

// ---- Generator --------------------------------------------------------------------------------

// Expected values worked out apart from the code: state = state * 22695477 + 1 (mod 2^32),
// result = bits 16..30 of the state.
TEST_F(ConsoleTest, GeneratorGivesBits16To30OfItsState) {
  struct Case {
    const char* name;
    bool reseed;
    unsigned seed;
    std::vector<int> want;
  };
  const Case cases[] = {
      {"at start (state 1)", false, 0, {346, 130, 10982, 1090, 11656, 7117, 17595, 6415}},
      {"after srand(1)", true, 1, {346, 130, 10982, 1090, 11656, 7117, 17595, 6415}},
      // State 0 becomes 1 at the first draw, so srand(0) gives 0 and then the start sequence.
      {"after srand(0)", true, 0, {0, 346, 130, 10982, 1090, 11656, 7117, 17595}},
      {"after srand(12345)", true, 12345, {15301, 24996, 10921, 23577, 19316}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    hl = &headless::install();
    if (k.reseed) srand(k.seed);
    std::vector<int> got;
    for (std::size_t i = 0; i < k.want.size(); ++i) got.push_back(rand());
    EXPECT_EQ(got, k.want);
  }
}

TEST_F(ConsoleTest, GeneratorRepeatsAfterTheSameSeedAndStaysInRange) {
  srand(4242);
  std::vector<int> first;
  for (int i = 0; i < 1000; ++i) first.push_back(rand());
  for (int i = 0; i < 5000; ++i) rand();
  srand(4242);
  for (int i = 0; i < 1000; ++i) ASSERT_EQ(rand(), first[i]) << "draw " << i;
  int lo = 32767, hi = 0;
  for (int i = 0; i < 200'000; ++i) {
    const int r = rand();
    lo = std::min(lo, r);
    hi = std::max(hi, r);
  }
  EXPECT_EQ(lo, 0);
  EXPECT_EQ(hi, 32767);
}

// ---- Keyboard ---------------------------------------------------------------------------------

TEST_F(ConsoleTest, KeyboardQueueHoldsFifteenKeysInOrder) {
  hl->type("abcdefghijklmnopq");  // 17 keys: the last two find the buffer full
  std::string got;
  while (kbhit()) got.push_back(static_cast<char>(getch()));
  EXPECT_EQ(got, "abcdefghijklmno");

  // The buffer is a ring: it keeps its order across many fills and drains.
  std::string typed, taken;
  for (int round = 0; round < 40; ++round) {
    for (int i = 0; i < 7; ++i) {
      const char ch = static_cast<char>('A' + (round * 7 + i) % 26);
      typed.push_back(ch);
      hl->press(key_char(static_cast<uint8_t>(ch)));
    }
    while (kbhit()) taken.push_back(static_cast<char>(getch()));
  }
  EXPECT_EQ(taken, typed);
}

TEST_F(ConsoleTest, KbhitTakesNothingAndExtendedKeysArriveAsZeroThenScanCode) {
  EXPECT_EQ(kbhit(), 0);
  hl->press(key_extended(72));  // cursor up
  hl->press(key_char('x'));
  for (int i = 0; i < 5; ++i) EXPECT_NE(kbhit(), 0) << "kbhit takes nothing";
  EXPECT_EQ(getch(), 0);
  EXPECT_NE(kbhit(), 0) << "the scan code is still to come";
  EXPECT_EQ(getch(), 72);
  EXPECT_EQ(getch(), 'x');
  EXPECT_EQ(kbhit(), 0);

  // An extended key takes one place in the buffer, like any keystroke.
  for (int i = 0; i < 15; ++i) hl->press(key_extended(static_cast<uint8_t>(59 + i % 10)));
  EXPECT_FALSE(keyboard().push(key_char('z')));
  int zeros = 0;
  while (kbhit()) zeros += getch() == 0;
  EXPECT_EQ(zeros, 15);
}

TEST_F(ConsoleTest, GetchWaitsForAKeyScriptedLater) {
  open_graphics();
  hl->press_at(250 * kMs, key_char('q'));
  EXPECT_EQ(getch(), 'q');
  EXPECT_GE(headless::now_ns(), 250 * kMs);
  EXPECT_LT(headless::now_ns(), 250 * kMs + emu::kRefresh);
}

TEST_F(ConsoleTest, ToupperMapsOnlyLowerCaseLetters) {
  struct Case {
    int in, want;
  };
  const Case cases[] = {{'a', 'A'}, {'z', 'Z'}, {'m', 'M'}, {'A', 'A'}, {'`', '`'},
                        {'{', '{'}, {'0', '0'}, {0, 0},     {72, 72},   {200, 200}};
  for (const Case& k : cases) EXPECT_EQ(toupper(k.in), k.want) << "character " << k.in;
}

// ---- The one-number input ---------------------------------------------------------------------

TEST_F(ConsoleTest, ScanfTakesOneNumberFromHostileLines) {
  struct Case {
    std::string name;
    std::string input;
    int want_result;
    int16_t want_value;  // when want_result is 1
  };
  const std::string huge(200'000, ' ');
  const std::string almost_limit(4095, ' ');  // one byte short of the longest line read
  const Case cases[] = {
      {"a number", "3\n", 1, 3},
      {"end of input", "", -1, 0},
      {"an empty line", "\n", 0, 0},
      {"a word", "abc\n", 0, 0},
      {"number then word", "  42xyz\n", 1, 42},
      {"no newline at the end", "2", 1, 2},
      {"carriage return", "1\r\n", 1, 1},
      {"negative", "-7\n", 1, -7},
      {"plus sign", "+5\n", 1, 5},
      {"sign alone", "- 5\n", 0, 0},
      {"largest", "32767\n", 1, 32767},
      {"smallest", "-32768\n", 1, -32768},
      {"one too large", "32768\n", 0, 0},
      {"one too small", "-32769\n", 0, 0},
      {"overflowing", "99999999999999999999999999\n", 0, 0},
      {"word then number", "x3\n", 0, 0},
      {"number as the last byte read", almost_limit + "2\n", 1, 2},
      {"number past the bytes read", almost_limit + " 2\n", 0, 0},
      {"very long blank line before the number", huge + "2\n", 0, 0},
      {"long run of leading zeros", std::string(4094, '0') + "3\n", 1, 3},
      {"leading zeros past the bytes read", std::string(100'000, '0') + "3\n", 1, 0},
      {"very long run of digits", std::string(100'000, '9') + "\n", 0, 0},
      {"very long tail", "1" + std::string(100'000, 'x') + "\n", 1, 1},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    int16_t value = 99;
    int result = -2;
    with_text_screen(k.input, [&] { result = scanf("%d", &value); });
    EXPECT_EQ(result, k.want_result);
    EXPECT_EQ(value, k.want_result == 1 ? k.want_value : 99) << "untouched without a number";
  }
}

TEST_F(ConsoleTest, ScanfConsumesExactlyOneLine) {
  int16_t a = 0, b = 0;
  int ra = 0, rb = 0, rc = 0;
  with_text_screen(std::string(4000, 'j') + " 7\n4\n", [&] {
    ra = scanf("%d", &a);
    rb = scanf("%d", &b);
    rc = scanf("%d", &b);
  });
  EXPECT_EQ(ra, 0) << "the junk line's number does not count";
  EXPECT_EQ(rb, 1);
  EXPECT_EQ(b, 4);
  EXPECT_EQ(rc, -1);
}

// Input whose line never ends (a device of zeros, a stream of text without line ends) is read
// up to 4 KiB and judged by that; nothing more is read.
TEST_F(ConsoleTest, ScanfStopsReadingAnEndlessLineAtFourKiB) {
  struct Case {
    std::string name;
    std::string input;
    int want_result;
    int16_t want_value;
  };
  const Case cases[] = {
      {"zero bytes", std::string(20'000, '\0'), 0, 0},
      {"a number, then no line end", "7" + std::string(20'000, 'x'), 1, 7},
      {"digits without end", std::string(20'000, '5'), 0, 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    std::FILE* in = open_input(k.input);
    std::FILE* out = std::tmpfile();
    set_text_streams(in, out);
    int16_t value = 99;
    const int result = scanf("%d", &value);
    set_text_streams(nullptr, nullptr);
    EXPECT_EQ(result, k.want_result);
    if (result == 1) {
      EXPECT_EQ(value, k.want_value);
    }
    EXPECT_EQ(std::ftell(in), 4096) << "bytes read";
    std::fclose(in);
    std::fclose(out);
  }
}

// ---- The text screen's writes ----------------------------------------------------------------

// The message for text that could not be written for this cause.
std::string unwritten_text_message(int cause) {
  return std::string("quorvane: the text could not be written to standard output (") +
         std::strerror(cause) + ")\n";
}

// The run's status is 0 only when all of its text was written; a failed write is reported on
// standard error with its cause, and a status that already says failure stays as it is.
TEST_F(ConsoleTest, AFailedWriteOfTheTextScreenIsReportedAndTheStatusIsNotZero) {
  struct Case {
    const char* name;
    bool full;  // written to a stream that takes nothing, else to the null device
    void (*program)();
    int want_status;
    bool reported;
  };
  const Case cases[] = {
      {"written, ended normally", false, [] { printf("Enjoy it.\n"); }, 0, false},
      {"written, exit(1)", false, [] { exit(1); }, 1, false},
      {"full device, ended normally", true, [] { printf("Enjoy it.\n"); }, 1, true},
      {"full device, exit(0)", true,
       [] {
         printf("Enjoy it.\n");
         exit(0);
       },
       1, true},
      {"full device, exit(1)", true,
       [] {
         printf("So sorry...\n");
         exit(1);
       },
       1, true},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    hl = &headless::install();
    const FailingStream full = open_full_stream();
    std::FILE* out = k.full ? full.file : std::fopen(kNullDevice, "w");
    ASSERT_NE(out, nullptr);
    if (!k.full && full.file != nullptr) std::fclose(full.file);
    set_text_streams(stdin, out);
    testing::internal::CaptureStderr();
    const int status = run_program(k.program);
    const std::string err = testing::internal::GetCapturedStderr();
    set_text_streams(nullptr, nullptr);
    std::fclose(out);
    EXPECT_EQ(status, k.want_status);
    if (k.reported) {
      EXPECT_EQ(err, unwritten_text_message(full.cause));
    } else {
      EXPECT_EQ(err, "");
    }
  }
}

// A stream can fail for one cause and then for another (the disk fills, then the device goes
// away): the report names the first, which is what lost the text.
TEST_F(ConsoleTest, AFailedWriteIsReportedWithTheCauseOfTheFirstFailure) {
  static ChangingFailure* failing = nullptr;
  ChangingFailure stream;
  failing = &stream;
  ASSERT_NE(stream.file(), nullptr);
  set_text_streams(stdin, stream.file());
  testing::internal::CaptureStderr();
  const int status = run_program([] {
    printf("Enjoy it.\n");
    failing->change_cause();
    printf("\n     Dovin Corvash\n");
  });
  const std::string err = testing::internal::GetCapturedStderr();
  set_text_streams(nullptr, nullptr);
  EXPECT_EQ(status, 1);
  EXPECT_EQ(err, unwritten_text_message(stream.first_cause()));
}

#ifndef _WIN32
// What a terminal shows of a run's text written after an interrupt, with its echo of control
// characters on or off.
std::string shown_on_terminal_after_interrupt(bool echo_control) {
  int master = -1;
  int slave = -1;
  if (openpty(&master, &slave, nullptr, nullptr, nullptr) != 0) return "(no terminal)";
  termios t{};
  tcgetattr(slave, &t);
  t.c_lflag = echo_control ? (t.c_lflag | ECHO | ECHOCTL) : (t.c_lflag & ~tcflag_t{ECHOCTL});
  tcsetattr(slave, TCSANOW, &t);
  std::FILE* terminal = fdopen(slave, "w");
  set_text_streams(stdin, terminal);
  text_after_interrupt();
  printf("Seriously though\n");
  printf("Send us\n");
  std::fflush(terminal);
  set_text_streams(nullptr, nullptr);
  std::string shown;
  pollfd ready{master, POLLIN, 0};
  char buf[256];
  while (shown.find("Send us\r\n") == std::string::npos && poll(&ready, 1, 200) == 1) {
    const ssize_t n = read(master, buf, sizeof buf);
    if (n <= 0) break;
    shown.append(buf, static_cast<std::size_t>(n));
  }
  std::fclose(terminal);
  close(master);
  return shown;
}

// After the terminal's echo of the interrupt key ("^C") the text starts on a new line, once.
// Where there is no such echo (a terminal that does not echo control characters, a file) nothing
// is added. A terminal turns each line end into a carriage return and a line feed.
TEST_F(ConsoleTest, TextAfterAnInterruptStartsOnTheLineAfterTheEcho) {
  EXPECT_EQ(shown_on_terminal_after_interrupt(true), "\r\nSeriously though\r\nSend us\r\n");
  EXPECT_EQ(shown_on_terminal_after_interrupt(false), "Seriously though\r\nSend us\r\n");
}
#endif

// Where the text screen is a file or a pipe, nothing is added after an interrupt: no terminal
// has echoed anything there. (A Windows console echoes nothing for Ctrl+C either.)
TEST_F(ConsoleTest, TextAfterAnInterruptInAFileIsAsPrinted) {
  const TextRun file = with_text_screen("", [] {
    text_after_interrupt();
    printf("Seriously though\n");
  });
  EXPECT_EQ(file.output, "Seriously though\n");
}

// The escapes that clear the screen and colour the text go only to a terminal that shows them:
// in a file or a pipe (a script's, a log, Wine's own) they would stand as text.
TEST_F(ConsoleTest, EscapesGoOnlyWhereTheyAreShown) {
  const TextRun run = with_text_screen("", [] {
    clrscr();
    textcolor(4);
    textbackground(1);
    printf("So sorry...\n");
  });
  EXPECT_EQ(run.output, "So sorry...\n");
}

int format(char* buf, std::size_t size, const char* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  const int n = vsprintf(buf, size, fmt, args);
  va_end(args);
  return n;
}

TEST_F(ConsoleTest, VsprintfFormatsWithinItsBuffer) {
  char buf[8];
  EXPECT_EQ(format(buf, sizeof buf, "%d-%s", 12, "ab"), 5);
  EXPECT_STREQ(buf, "12-ab");
  EXPECT_EQ(format(buf, sizeof buf, "%s", "far too long for it"), 7);
  EXPECT_STREQ(buf, "far too");
}

TEST_F(ConsoleTest, PrintfWritesToTheTextScreen) {
  const TextRun run = with_text_screen("", [] {
    printf("So sorry...\nGraphics System Error: %s\n\r", "none");
    exit(1);
  });
  EXPECT_EQ(run.output, "So sorry...\nGraphics System Error: none\n\r");
  EXPECT_EQ(run.exit_status, 1);
}

// ---- Delay, memory ----------------------------------------------------------------------------

TEST_F(ConsoleTest, DelayTakesItsMillisecondsOfEmulatedTime) {
  open_graphics();
  const uint16_t cases[] = {0, 1, 17, 100, 65535};
  for (uint16_t ms : cases) {
    const int64_t t0 = headless::now_ns();
    delay(ms);
    EXPECT_EQ(headless::now_ns() - t0, ms * kMs) << ms << " ms";
  }
}

TEST_F(ConsoleTest, AllocationCanBeMadeToFail) {
  fail_allocation(2);
  void* a = malloc(100);
  void* b = malloc(100);
  void* c = malloc(0);
  EXPECT_NE(a, nullptr);
  EXPECT_EQ(b, nullptr);
  EXPECT_NE(c, nullptr);
  free(a);
  free(c);
}

// ---- Screen scroll ----------------------------------------------------------------------------

// Each pixel row gets its own colour, so that where a row came from can be read off.
void stripe_rows() {
  for (int y = 0; y <= getmaxy(); ++y) {
    setcolor(y % 15 + 1);
    line(0, y, getmaxx(), y);
  }
}

REGS scroll_regs(int al, int ch, int cl, int dh, int dl, int bh) {
  REGS r{};
  r.h.ah = 6;
  r.h.al = static_cast<uint8_t>(al);
  r.h.ch = static_cast<uint8_t>(ch);
  r.h.cl = static_cast<uint8_t>(cl);
  r.h.dh = static_cast<uint8_t>(dh);
  r.h.dl = static_cast<uint8_t>(dl);
  r.h.bh = static_cast<uint8_t>(bh);
  return r;
}

TEST_F(ConsoleTest, ScrollMovesWholeCharacterRows) {
  struct Case {
    const char* name;
    int16_t mode;
    int cell;  // character cell height in pixels
    int al, ch, cl, dh, dl, bh;
  };
  const Case cases[] = {
      {"one row, whole screen, 350 lines", VGAMED, 14, 1, 0, 0, 24, 79, 0},
      {"one row, whole screen, 480 lines", VGAHI, 16, 1, 0, 0, 29, 79, 0},
      {"bottom row past the screen", VGAMED, 14, 1, 0, 0, 25, 79, 0},
      {"two rows of a window, blank colour 5", VGAMED, 14, 2, 3, 10, 9, 20, 5},
      {"AL 0 blanks the window", VGAHI, 16, 0, 2, 0, 4, 79, 9},
      {"more rows than the window blanks it", VGAHI, 16, 7, 2, 0, 4, 79, 1},
      {"blank colour takes its low four bits", VGAMED, 14, 1, 0, 0, 3, 3, 0x1C},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    hl = &headless::install();
    open_graphics(VGA, k.mode);
    stripe_rows();
    const std::vector<uint8_t> before = headless::page(0);
    REGS in = scroll_regs(k.al, k.ch, k.cl, k.dh, k.dl, k.bh), out{};
    int86(0x10, &in, &out);

    const int w = getmaxx() + 1, h = getmaxy() + 1;
    const int top = k.ch * k.cell, bottom = std::min((k.dh + 1) * k.cell, h) - 1;
    const int left = k.cl * 8, right = std::min((k.dl + 1) * 8, w) - 1;
    const int rows = bottom - top + 1;
    const int shift = k.al == 0 ? rows : std::min(rows, k.al * k.cell);
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; x += 1) {
        int want = before[static_cast<std::size_t>(y) * w + x];
        if (x >= left && x <= right && y >= top && y <= bottom) {
          want = y + shift <= bottom ? before[static_cast<std::size_t>(y + shift) * w + x]
                                     : (k.bh & 15);
        }
        ASSERT_EQ(headless::pixel(0, x, y), want) << x << "," << y;
      }
    }
  }

  // By hand, one row up on the 350-line screen: pixel row 0 shows what was row 14 (colour
  // 14 % 15 + 1), row 335 what was row 349, and the last 14 rows are blank.
  hl = &headless::install();
  open_graphics(VGA, VGAMED);
  stripe_rows();
  REGS in = scroll_regs(1, 0, 0, 24, 79, 0), out{};
  int86(0x10, &in, &out);
  EXPECT_EQ(px(0, 0), 15);
  EXPECT_EQ(px(639, 335), 349 % 15 + 1);
  EXPECT_EQ(px(0, 336), 0);
  EXPECT_EQ(px(639, 349), 0);
}

TEST_F(ConsoleTest, ScrollActsOnTheShownPageAndOnlyForFunction6) {
  open_graphics(VGA, VGAMED);
  setactivepage(1);
  stripe_rows();
  setactivepage(0);
  stripe_rows();
  setvisualpage(1);
  const std::vector<uint8_t> page0 = headless::page(0), page1 = headless::page(1);

  REGS other = scroll_regs(1, 0, 0, 24, 79, 0), out{};
  other.h.ah = 7;  // scroll down: not provided
  int86(0x10, &other, &out);
  REGS wrong_interrupt = scroll_regs(1, 0, 0, 24, 79, 0);
  int86(0x21, &wrong_interrupt, &out);
  EXPECT_TRUE(headless::page(1) == page1);

  REGS in = scroll_regs(1, 0, 0, 24, 79, 0);
  int86(0x10, &in, &out);
  EXPECT_TRUE(headless::page(0) == page0) << "the page drawn on but not shown stays";
  EXPECT_EQ(headless::pixel(1, 0, 0), page1[14 * 640]);
}

}  // namespace
}  // namespace qv::test
