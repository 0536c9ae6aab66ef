// The help screen: title, key summary and credits in a 341 x 350 window in the middle of the
// screen, in green on white.

#include "ui/help.h"

#include <cstdint>

#include "common/flashing.h"
#include "common/screen.h"
#include "platform/console.h"
#include "platform/graphics.h"
#include "ui/window.h"

namespace qv {

// Draws the key summary from a fixed table into a pop-up window and holds it until a key is
// waiting. The helpscreen function opens the window, which saves the picture beneath in this
// buffer, then walks the table in order, carrying y and the text style from one row to the next.
// Closing the window puts the picture back and frees the buffer, but the pointer keeps its old
// value, so it is valid only while the window is up.
void* screen = nullptr;

namespace {

struct HelpLine {
  // Added to the y that gprintf left below the previous line, so negative values tighten the
  // spacing.
  int16_t dy;          // change of y before the line
  bool restyle;        // whether the line sets a new text style
  // Ignored when restyle is false; the last scales set stay in force.
  float xsize, ysize;  // its scales, when it does
  int16_t pos;         // 0 at x, 1 centred
  int16_t style;       // 0 plain, 2 raised
  const char* text;
};

constexpr HelpLine kLines[] = {
    {0, true, 0.5f, 0.35f, 1, 2, "Tamblin & Corvash present"},
    {-2, true, 0.6f, 0.45f, 1, 2, "Quorvane"},
    {-1, true, 0.5f, 0.35f, 1, 2, "Help Screen -- version 1.0"},
    {1, true, 0.45f, 0.28f, 0, 0, "A    Autorun toggle"},
    {0, false, 0, 0, 0, 0, "D    Auto-Switch pages"},
    {1, false, 0, 0, 0, 0, "`    Draw nothing"},
    {0, false, 0, 0, 0, 0, "1    Draw lines"},
    {0, false, 0, 0, 0, 0, "2    Draw empty circles"},
    {0, false, 0, 0, 0, 0, "3    Draw arcs"},
    {0, false, 0, 0, 0, 0, "4    Draw filled circles"},
    {0, false, 0, 0, 0, 0, "5    Draw filled ellipses"},
    {1, false, 0, 0, 0, 0, "Q    Flowing Vibrate"},
    {0, false, 0, 0, 0, 0, "W    Random Vibrate"},
    {0, false, 0, 0, 0, 0, "F    Vibrate Mode: Fore & Back - F. - B."},
    {0, false, 0, 0, 0, 0, "9 0  Flow steping"},
    {0, false, 0, 0, 0, 0, "[ ]   Flowspeed"},
    {1, false, 0, 0, 0, 0, "I    Ripple center"},
    {0, false, 0, 0, 0, 0, "U    Diamond"},
    {0, false, 0, 0, 0, 0, "J    Diamond Wipe"},
    {0, false, 0, 0, 0, 0, "T Y  Put/Get pixels"},
    {0, false, 0, 0, 0, 0, "H    Draw black toggle"},
    {0, false, 0, 0, 0, 0, "S    Scroll screen"},
    {0, false, 0, 0, 0, 0, "Z    Clear screen"},
    {0, false, 0, 0, 0, 0, "X    Switch pages"},
    {0, false, 0, 0, 0, 0, "B    Reset background"},
    {0, false, 0, 0, 0, 0, "M    Drawing mode toggle"},
    {0, false, 0, 0, 0, 0, "+ -  Change draw length"},
    {0, false, 0, 0, 0, 0, "< >  Color change chance"},
    {0, false, 0, 0, 1, 0, "spacebar freezes screen"},
    {1, true, 0.6f, 0.3f, 1, 2, "another fine"},
    {-3, true, 1.0f, 0.45f, 1, 2, "Brindle Systems"},
    {1, true, 0.6f, 0.3f, 1, 2, "production"},
    {-1, true, 0.45f, 0.35f, 1, 0, "Hey, we're running low on"},
    {-1, false, 0, 0, 1, 0, "munchies & smokes.  Return the gift."},
    {-1, false, 0, 0, 1, 0, "We need a miracle!"},
};

}  // namespace

void helpscreen() {
  int16_t x = 10;
  int16_t y = 3;
  const int16_t width = 340;
  const int16_t height = 349;
  const auto ux = static_cast<int16_t>((MaxX - width) / 2);
  const auto uy = static_cast<int16_t>((MaxY - height) / 2);

  // The window's light background over the picture, and the picture back, each flash a large
  // part of it, and the palette may change a refresh before or after (the ? command): with
  // flashing reduced each is paced as two changes.
  wait_for_flash_gap(kTwoFlashChanges);
  grwinopen(ux, uy, static_cast<int16_t>(ux + width), static_cast<int16_t>(uy + height), 2, 63,
            &screen);
  DrawBorder(1);
  for (const HelpLine& l : kLines) {
    y = static_cast<int16_t>(y + l.dy);
    if (l.restyle) ChangeTextStyle(1, l.xsize, l.ysize);
    gprintf(&x, &y, l.pos, l.style, "%s", l.text);
  }
  flash_came(kTwoFlashChanges);

  while (!kbhit()) {
  }
  wait_for_flash_gap(kTwoFlashChanges);
  grwinclose(&screen);
  flash_came(kTwoFlashChanges);
  setviewport(0, 0, MaxX, MaxY, 1);
}

}  // namespace qv
