// The console services behind console.h: text screen, keyboard, tone, delay, clock, generator,
// memory, exit and the screen scroll; and their hooks of services.h.

#include "platform/console.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/core/backend.h"
#include "platform/core/emulated_time.h"
#include "platform/core/generator.h"
#include "platform/core/services.h"
#include "platform/core/speaker.h"
#include "platform/core/stats.h"
#include "platform/core/terminal.h"
#include "platform/raster/raster.h"

namespace qv {
namespace {

Generator g_generator;
int g_fail_countdown = 0;
std::FILE* g_in = nullptr;   // null: stdin
std::FILE* g_out = nullptr;  // null: stdout
int g_write_errno = 0;       // the cause of the first write to the text screen that failed
bool g_after_interrupt = false;
std::string g_recent;  // the text printed since the screen was last cleared, its end at most

// How much of the recent text is kept: a message box shows no more.
constexpr std::size_t kRecentLimit = 4096;

// The longest answer line read: one that has not ended by then is judged by what was read.
constexpr int kAnswerLimit = 4096;

std::FILE* text_in() {
  return g_in ? g_in : stdin;
}
std::FILE* text_out() {
  return g_out ? g_out : stdout;
}
// The escapes that clear the screen and colour the text go only where they are shown as such: a
// stream of the program's own (the page's text screen) has no descriptor and is no terminal.
bool out_shows_escapes() {
  return terminal::shows_escapes(text_out());
}

// Keeps the cause of the first failed write; a stream's error flag alone does not keep it.
// Windows' C library reports a write to an unbuffered stream that failed as done, with errno set
// and only the stream's error flag to tell: that flag counts as a failure too.
void note_write(bool ok) {
  if (ok && std::ferror(text_out()) == 0) return;
  if (g_write_errno == 0) g_write_errno = errno != 0 ? errno : EIO;
}

// Before text goes out: after the terminal's echo of an interrupt key ("^C", shown when the
// terminal echoes control characters) the cursor stands behind it, so the text begins on the
// next line.
void begin_text() {
  if (!g_after_interrupt) return;
  g_after_interrupt = false;
  if (terminal::echoes_interrupt_key(text_out())) {
    note_write(std::fputc('\n', text_out()) != EOF);
  }
}

// CGA colour numbers (blue 1, green 2, red 4) to ANSI ones (red 1, green 2, blue 4).
int ansi_colour(int c) {
  return ((c & 1) << 2) | (c & 2) | ((c & 4) >> 2);
}

}  // namespace

// ---- Hooks for the entry point, the backends and the tests --------------------------------------

void reset_console_services() {
  g_generator.seed(1);
  g_fail_countdown = 0;
  g_write_errno = 0;
  g_after_interrupt = false;
  g_recent.clear();
}

bool finish_text_screen() {
  std::FILE* out = text_out();
  note_write(std::fflush(out) == 0);
  if (g_write_errno == 0 && std::ferror(out) == 0) return true;
  std::fprintf(stderr, "quorvane: the text could not be written to standard output (%s)\n",
               std::strerror(g_write_errno != 0 ? g_write_errno : EIO));
  std::fflush(stderr);
  return false;
}

const std::string& text_since_cleared() {
  return g_recent;
}

void text_after_interrupt() {
  g_after_interrupt = true;
}

void set_text_streams(std::FILE* in, std::FILE* out) {
  g_in = in;
  g_out = out;
}

void fail_allocation(int n) {
  g_fail_countdown = n;
}

// ---- Text screen ------------------------------------------------------------------------------

void clrscr() {
  g_after_interrupt = false;
  g_recent.clear();
  if (out_shows_escapes()) note_write(std::fputs("\x1b[H\x1b[2J", text_out()) != EOF);
}

int printf(const char* fmt, ...) {
  begin_text();
  va_list args;
  va_start(args, fmt);
  va_list again;
  va_copy(again, args);
  const int n = std::vfprintf(text_out(), fmt, args);
  va_end(args);
  note_write(n >= 0);
  if (n > 0) {
    const std::size_t from = g_recent.size();
    g_recent.resize(from + static_cast<std::size_t>(n) + 1);
    std::vsnprintf(g_recent.data() + from, static_cast<std::size_t>(n) + 1, fmt, again);
    g_recent.pop_back();
    if (g_recent.size() > kRecentLimit) g_recent.erase(0, g_recent.size() - kRecentLimit);
  }
  va_end(again);
  return n;
}

// The answer is read as a whole line and its number parsed as the line streams in, with range
// checks: text that is no number, or a number that does not fit 16 bits, reads as no number.
// Nothing of the line is kept but the number so far, and the rest of the line is consumed so
// that it cannot become a later answer. Reading stops after kAnswerLimit bytes all the same
// (input without line ends, such as a device of zeros, would never end): the line is then
// judged by what was read.
int scanf(const char* fmt, int16_t* value) {
  note_write(std::fflush(text_out()) == 0);
  std::FILE* in = text_in();
  int ch = std::fgetc(in);
  if (ch == EOF) return -1;
  int taken = 1;
  auto next = [&] {
    if (taken == kAnswerLimit) {
      ch = EOF;
      return;
    }
    ch = std::fgetc(in);
    ++taken;
  };
  while (ch == ' ' || ch == '\t' || ch == '\r' || ch == '\v' || ch == '\f') next();
  bool negative = false;
  if (ch == '+' || ch == '-') {
    negative = ch == '-';
    next();
  }
  bool any_digit = false;
  int32_t v = 0;  // stops growing once past the 16-bit range
  while (ch >= '0' && ch <= '9') {
    any_digit = true;
    if (v <= 32768) v = v * 10 + (ch - '0');
    next();
  }
  while (ch != EOF && ch != '\n') next();
  stats::answered();
  if (std::strcmp(fmt, "%d") != 0 || !any_digit) return 0;
  if (negative) v = -v;
  if (v < -32768 || v > 32767) return 0;
  *value = static_cast<int16_t>(v);
  return 1;
}

void window(int /*left*/, int /*top*/, int /*right*/, int /*bottom*/) {
  // The terminal has no text windows of its own; output simply goes on where it is.
}

void textcolor(int newcolor) {
  if (!out_shows_escapes()) return;
  begin_text();
  const int c = newcolor & 15;
  note_write(std::fprintf(text_out(), "\x1b[%dm", (c & 8 ? 90 : 30) + ansi_colour(c & 7)) >= 0);
}

void textbackground(int newcolor) {
  if (!out_shows_escapes()) return;
  begin_text();
  note_write(std::fprintf(text_out(), "\x1b[%dm", 40 + ansi_colour(newcolor & 7)) >= 0);
}

int vsprintf(char* buf, std::size_t size, const char* fmt, va_list args) {
  if (size == 0) return 0;
  const int n = std::vsnprintf(buf, size, fmt, args);
  if (n < 0) {
    buf[0] = '\0';
    return 0;
  }
  return std::min(n, static_cast<int>(size - 1));
}

// ---- Keyboard ---------------------------------------------------------------------------------

int kbhit() {
  stats::polled();
  emu::charge_wait(emu::kCallKbhit);
  return keyboard().empty() ? 0 : 1;
}

// Waits, a refresh at a time, until a keystroke is there; the pacer sleeps through such
// refreshes until an event comes.
int getch() {
  KeyQueue& keys = keyboard();
  while (keys.empty()) emu::wait_rest_of_refresh();
  return keys.take();
}

int toupper(int ch) {
  return (ch >= 'a' && ch <= 'z') ? ch - ('a' - 'A') : ch;
}

// ---- Tone and time ----------------------------------------------------------------------------

void sound(unsigned frequency) {
  speaker::program_tone(frequency);
}

void nosound() {
  speaker::program_tone(0);
}

// Charged a refresh at a time, so that the window is presented and its events handled while a
// long delay runs.
void delay(uint16_t milliseconds) {
  int64_t remaining = int64_t{milliseconds} * 1'000'000;
  while (remaining > 0) {
    const int64_t step = std::min(remaining, emu::next_refresh - emu::now_ns);
    emu::charge(step);
    remaining -= step;
  }
}

int64_t elapsed_ms() {
  return emu::now_ns / 1'000'000;
}

long time(long* timer) {
  const long t = backend().clock_seconds();
  if (timer) *timer = t;
  return t;
}

void srand(unsigned seed) {
  g_generator.seed(seed);
}

int rand() {
  return g_generator.next();
}

unsigned rand_state() {
  return g_generator.state();
}

double hypot(double x, double y) {
  return std::hypot(x, y);
}

// ---- Memory and exit --------------------------------------------------------------------------

void* malloc(std::size_t size) {
  if (g_fail_countdown > 0 && --g_fail_countdown == 0) return nullptr;
  return std::malloc(size == 0 ? 1 : size);
}

void free(void* block) {
  std::free(block);
}

void exit(int status) {
  note_write(std::fflush(text_out()) == 0);
  throw ProgramExit{status};
}

// ---- Screen scroll ----------------------------------------------------------------------------

// Video service 10h, function AH = 6: scroll the character-cell rectangle (CH, CL)..(DH, DL)
// of the page being shown up by AL rows, blanking the freed rows with colour BH; AL = 0 blanks
// it all. Any other call changes nothing.
int int86(int intno, REGS* inregs, REGS* outregs) {
  *outregs = *inregs;
  if (intno == 0x10 && inregs->h.ah == 6 && raster::state().open) {
    raster::scroll_cells(inregs->h.ch, inregs->h.cl, inregs->h.dh, inregs->h.dl, inregs->h.al,
                         inregs->h.bh);
  }
  return outregs->x.ax;
}

}  // namespace qv
