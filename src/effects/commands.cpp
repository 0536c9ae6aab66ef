// The key commands: draw modes, draw length, colour chance, black drawing and its replay, the
// palette vibrates, page switching and flicker, clear, scroll, centre jitter, the bursts and
// the help screen. Four commands (space, Q, W, V) run until a key is waiting and never take it,
// so that key is the next frame's command.

#include "effects/commands.h"

#include "common/flashing.h"
#include "common/screen.h"
#include "common/wrap.h"
#include "effects/bursts.h"
#include "ui/help.h"

namespace qv {
namespace {

// The frame step draws its steps with rand() % (2 * dx) and rand() % (2 * dy) in 16 bits, and
// C and Z take rand() % dx and rand() % dy: past 16383 the doubled length would wrap to a
// negative number and, after enough presses of +, to 0. The draw length stops here instead.
constexpr int16_t kMaxDrawLength = 16383;
constexpr int16_t kMinDrawLength = 3;
// The colour chance is a divisor too; it stops at the largest 16-bit value instead of wrapping
// to a negative number and on to 0.
constexpr int16_t kMaxColorChance = 32767;
// The pause between vibrate steps stops at the largest multiple of 10 that 16 bits hold, so it
// never wraps negative (delay would read that as a pause of up to 65 seconds).
constexpr int16_t kMaxFlashTime = 32760;

// Space: the picture stands still until a key is waiting.
void freeze() {
  while (!kbhit()) {
  }
}

// Q: every chosen palette entry takes the hardware colour (y + i) % MaxColors, and y flows on
// by flowstep each pass, so the colours stream through the picture. The key is tested before
// each pass only, so a key that comes during a pause waits for the whole pause. A quit request
// does not: delay is served a refresh at a time, and the pacer ends the program at a refresh.
// With flashing reduced a pass comes no sooner than the flash gap allows, and a key that comes
// while it waits ends the command before the pass.
void flowing_vibrate(const EffectState& s) {
  int16_t y = 0;
  while (!kbhit()) {
    if (!wait_for_flash_gap_or_key()) break;
    for (int16_t i = s.flashstart; i <= s.flashstop; ++i) {
      setpalette(i, wrap(y + i) % MaxColors);
    }
    flash_came();
    y = wrap(y + s.flowstep);
    delay(static_cast<uint16_t>(s.flashtime));
  }
}

// W: every chosen palette entry takes a random hardware colour each pass; its pauses run whole
// as those of Q do, and with flashing reduced its passes wait for the flash gap as Q's do.
void random_vibrate(const EffectState& s) {
  while (!kbhit()) {
    if (!wait_for_flash_gap_or_key()) break;
    for (int16_t i = s.flashstart; i <= s.flashstop; ++i) setpalette(i, rand() % MaxColors);
    flash_came();
    delay(static_cast<uint16_t>(s.flashtime));
  }
}

// With flashing reduced the page flicker keeps its uneven rhythm four times slower: 200 to
// 356 ms between flips, never closer than the flash gap.
constexpr int kReducedFlickerSlower = 4;

// V: the shown page flips at random intervals of 50 to 89 ms; the active page stays.
void page_flicker(EffectState& s) {
  const int slower = reduce_flashing ? kReducedFlickerSlower : 1;
  while (!kbhit()) {
    delay(static_cast<uint16_t>((rand() % 40 + 50) * slower));
    if (!wait_for_flash_gap_or_key()) break;
    s.tpage = wrap(s.tpage + 1);
    setvisualpage(s.tpage % 2);
    flash_came();
  }
}

// S: 25 screen scrolls of a shrinking rectangle, rows 0..25 down to rows 0..1, each moving it up
// one character row, so the picture slides out through the top. Each step moves light and dark
// bands of the picture across the screen, so with flashing reduced the steps keep the flash gap
// between them and the slide takes five seconds.
void scroll_screen(EffectState& s) {
  s.inr.h.ah = 6;
  s.inr.h.al = 1;
  s.inr.h.ch = 0;
  s.inr.h.cl = 0;
  s.inr.h.dl = 79;
  s.inr.h.bh = 0;
  for (int row = 25; row >= 1; --row) {
    s.inr.h.dh = static_cast<uint8_t>(row);
    wait_for_flash_gap();
    int86(0x10, &s.inr, &s.outr);
    flash_came();
  }
}

// X, and the first half of Z: the next page is both drawn on and shown. pagect counts without
// bound; once negative, % 2 gives -1 for odd counts, which the graphics layer takes as page 1.
// The caller keeps the flash gap.
void switch_pages(EffectState& s) {
  s.pagect = wrap(s.pagect + 1);
  setactivepage(s.pagect % 2);
  setvisualpage(s.pagect % 2);
  s.tpage = wrap(s.pagect % 2);
}

void grow_draw_length(EffectState& s) {
  bool at_bound = false;
  s.dx = wrap(s.dx + 8);
  if (s.dx > kMaxDrawLength) {
    s.dx = kMaxDrawLength;
    at_bound = true;
  }
  s.dy = wrap(s.dy + 4);
  if (s.dy > kMaxDrawLength) {
    s.dy = kMaxDrawLength;
    at_bound = true;
  }
  if (at_bound) Beep();
}

void shrink_draw_length(EffectState& s) {
  s.dx = wrap(s.dx - 6);
  s.dy = wrap(s.dy - 3);
  if (s.dx < kMinDrawLength) s.dx = kMinDrawLength;
  if (s.dy < kMinDrawLength) s.dy = kMinDrawLength;
}

// C: the centre jitters by up to half the draw length either way. It is not held on the
// screen; it wraps at 16 bits like every coordinate here.
void jitter_centre(const EffectState& s) {
  cx = wrap(cx + rand() % s.dx - s.dx / 2);
  cy = wrap(cy + rand() % s.dy - s.dy / 2);
}

// A setting lowered past its floor stays at the floor, and the tone says so.
void lower_to_floor(int16_t& v, int by, int16_t floor) {
  v = wrap(v - by);
  if (v < floor) {
    v = floor;
    Beep();
  }
}

// A setting raised past its ceiling stays at the ceiling, and the tone says so; it never wraps.
void raise_to_ceiling(int16_t& v, int by, int16_t ceiling) {
  if (v > ceiling - by) {
    v = ceiling;
    Beep();
  } else {
    v = wrap(v + by);
  }
}

// The starting palette and the help window come as one paced change, the window's closing and
// the palette put back as another (helpscreen paces both).
void show_help(EffectState& s) {
  getpalette(&s.savepal);
  wait_for_flash_gap(kTwoFlashChanges);
  setallpalette(&s.defaultpal);
  helpscreen();
  setallpalette(&s.savepal);
}

}  // namespace

void run_command(EffectState& s, int16_t choice) {
  switch (choice) {
    case ' ':
      freeze();
      break;
    case '`':
      s.dmode = 0;
      break;
    case '1':
    case '2':
    case '3':
    case '4':
    case '5':
      s.dmode = wrap(choice - '0');
      break;
    case '+':
      grow_draw_length(s);
      break;
    case '-':
      shrink_draw_length(s);
      break;
    case ',':
      lower_to_floor(s.dcolor, 1, 1);
      break;
    case '.':
      raise_to_ceiling(s.dcolor, 1, kMaxColorChance);
      break;
    case '9':
      lower_to_floor(s.flowstep, 1, 1);
      break;
    case '0':
      s.flowstep = wrap(s.flowstep + 1);
      break;
    case '[':
      lower_to_floor(s.flashtime, 10, 0);
      break;
    case ']':
      raise_to_ceiling(s.flashtime, 10, kMaxFlashTime);
      break;
    case 'A':
      s.automode = s.automode == 0 ? 1 : 0;
      break;
    case 'B':
      wait_for_flash_gap();
      setallpalette(&s.defaultpal);
      flash_came();
      break;
    case 'C':
      jitter_centre(s);
      break;
    case 'D':
      s.flipmode = wrap((s.flipmode + 1) % 2);
      break;
    case 'F':
      s.fmode = wrap((s.fmode + 1) % 3);
      if (s.fmode == 0) {
        s.flashstart = 0;
        s.flashstop = 15;
      } else if (s.fmode == 1) {
        s.flashstart = 1;
        s.flashstop = 15;
      } else {
        s.flashstart = 0;
        s.flashstop = 0;
      }
      break;
    case 'G':
      s.seed = wrap(rand() % 30000);
      srand(static_cast<uint16_t>(s.seed));
      break;
    case 'H':
      if (s.blackmode == 0) {
        srand(static_cast<uint16_t>(s.seed));
        s.blackmode = 1;
      } else {
        s.blackmode = 0;
      }
      break;
    case 'I':
      PutBlocks();
      break;
    case 'J':
      DiamondWipe();
      break;
    case 'M':
      s.writemode = wrap((s.writemode + 1) % 2);
      setwritemode(s.writemode);
      break;
    case 'O':
      lower_to_floor(zmode, 1, 0);
      break;
    case 'P':
      raise_to_ceiling(zmode, 1, 4);
      break;
    case 'Q':
      flowing_vibrate(s);
      break;
    case 'R':
      s.randmode = s.randmode == 0 ? 1 : 0;
      break;
    case 'S':
      scroll_screen(s);
      break;
    case 'T':
      PutPixels();
      break;
    case 'U':
      wait_for_flash_gap(kTwoFlashChanges);
      Diamond();
      flash_came(kTwoFlashChanges);
      break;
    case 'V':
      page_flicker(s);
      break;
    case 'W':
      random_vibrate(s);
      break;
    case 'X':
      wait_for_flash_gap();
      switch_pages(s);
      flash_came();
      break;
    case 'Y':
      GetPixels();
      break;
    case 'Z':
      // The other page shown, and a refresh later cleared: two changes at a place.
      wait_for_flash_gap(kTwoFlashChanges);
      switch_pages(s);
      cleardevice();
      flash_came(kTwoFlashChanges);
      s.count = 0;
      cx = wrap(MaxX / 2);
      cy = wrap(MaxY / 2);
      s.qx = wrap(rand() % s.dx);
      s.qy = wrap(rand() % s.dy);
      break;
    case '?':
      show_help(s);
      break;
    default:
      break;  // Esc ends the loop after this frame; every other character does nothing
  }
}

}  // namespace qv
