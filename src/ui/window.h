// window.h: pop-up windows on the graphics screen that save and restore the picture under them,
// formatted and styled lines of text written into them, and the text-screen window record.
#pragma once

#include <cstdint>

namespace qv {

// A text-screen window: columns and rows count from 1.
struct wintype {
  int16_t x1, y1, x2, y2, back, fore;
};

// A graphics viewport; here the drawing colour comes before the background.
struct vptype {
  int16_t x1, y1, x2, y2, fore, back;
};

// The whole 80 x 25 text screen, black background, white text.
extern const wintype WinDefault;

// Sets the text-screen window and its colours.
void txtwindow(wintype win);

// Formats a line of at most 139 characters and writes it at *xloc (pos 0), centred in the
// viewport (pos 1) or against its right edge (pos 2), plain (style 0), cut (1: a black copy two
// pixels down and right) or raised (2: a black copy one pixel up and left). Advances *yloc below
// the line. Any other pos writes at *xloc too. Returns the number of characters formatted.
int gprintf(const int16_t* xloc, int16_t* yloc, int16_t pos, int16_t style, const char* fmt, ...)
    __attribute__((format(printf, 5, 6)));

// A rectangle inset by space pixels from the edges of the viewport.
void DrawBorder(int16_t space);

// Opens a window on the screen pixels (x1, y1)..(x2, y2): its viewport, the picture under it
// saved in a new buffer whose address goes into *savescreen, its background filled, fore as the
// drawing colour. Without memory for the buffer the program ends with status 1.
void grwinopen(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t fore, int16_t back,
               void** savescreen);

// Puts the saved picture back into the window's viewport and releases the buffer; lines are in
// copy mode afterwards. *savescreen keeps its (now stale) value.
void grwinclose(void** savescreen);

// Switches to a viewport and its colours; clears it when winflag is 0.
void changevp(vptype vp, int16_t winflag);

// Font and scales for the lines that follow: xsize across, ysize times two down.
void ChangeTextStyle(int16_t style, float xsize, float ysize);

}  // namespace qv
