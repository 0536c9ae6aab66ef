// Graphics windows and text lines.

#include "ui/window.h"

#include <cstdarg>

#include "common/screen.h"
#include "common/wrap.h"
#include "platform/console.h"
#include "platform/graphics.h"

namespace qv {
namespace {

// The room of gprintf's line: 139 characters and the terminating NUL.
constexpr std::size_t kLineBuffer = 140;

}  // namespace

const wintype WinDefault = {1, 1, 80, 25, 0, 15};

void txtwindow(wintype win) {
  window(win.x1, win.y1, win.x2, win.y2);
  textcolor(win.fore);
  textbackground(win.back);
}

// A longer line is cut at 139 characters rather than written past the end of the buffer.
int gprintf(const int16_t* xloc, int16_t* yloc, int16_t pos, int16_t style, const char* fmt, ...) {
  char str[kLineBuffer];
  va_list args;
  va_start(args, fmt);
  const int count = vsprintf(str, sizeof str, fmt, args);
  va_end(args);

  viewporttype vp;
  getviewsettings(&vp);
  int16_t tx = *xloc;
  if (pos == 1) {
    // Halved in floating point and truncated toward zero, so a line wider than the viewport
    // starts left of it.
    tx = wrap(static_cast<int>((vp.right - vp.left - textwidth(str)) / 2.0));
  } else if (pos == 2) {
    tx = wrap(vp.right - vp.left - textwidth(str) - 1);
  }

  if (style == 2) {
    const int color = getcolor();
    setcolor(0);
    outtextxy(tx, *yloc, str);
    setcolor(color);
    *yloc = wrap(*yloc + 1);
    tx = wrap(tx + 1);
  }
  outtextxy(tx, *yloc, str);
  if (style == 1) {
    const int color = getcolor();
    setcolor(0);
    outtextxy(tx + 2, *yloc + 2, str);
    setcolor(color);
    *yloc = wrap(*yloc + 2);
  }
  *yloc = wrap(*yloc + textheight("H") + 2);
  return count;
}

void DrawBorder(int16_t space) {
  viewporttype vp;
  setlinestyle(0, 0, 1);
  getviewsettings(&vp);
  rectangle(space, space, vp.right - vp.left - space, vp.bottom - vp.top - space);
}

void grwinopen(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t fore, int16_t back,
               void** savescreen) {
  setviewport(x1, y1, x2, y2, 1);
  *savescreen = malloc(imagesize(0, 0, x2 - x1, y2 - y1));
  if (*savescreen == nullptr) {
    out_of_memory();
  }
  getimage(0, 0, x2 - x1, y2 - y1, *savescreen);
  setcolor(fore);
  setbkcolor(back);
  setfillstyle(1, back);
  bar(0, 0, x2 - x1, y2 - y1);
}

void grwinclose(void** savescreen) {
  setwritemode(0);
  putimage(0, 0, *savescreen, 0);
  free(*savescreen);
}

void changevp(vptype vp, int16_t winflag) {
  setviewport(vp.x1, vp.y1, vp.x2, vp.y2, 1);
  setcolor(vp.fore);
  setbkcolor(vp.back);
  setfillstyle(1, vp.back);
  if (winflag == 0) {
    clearviewport();
    bar(0, 0, vp.x2 - vp.x1, vp.y2 - vp.y1);
  }
}

// The factors come from the 32-bit value in floating point and are truncated: 0.45 lies just
// below 0.45, so it gives 44 across, not 45.
void ChangeTextStyle(int16_t style, float xsize, float ysize) {
  const auto mx = static_cast<int16_t>(static_cast<double>(xsize) * 100.0);
  const auto my = static_cast<int16_t>(static_cast<double>(ysize) * 50.0);
  setusercharsize(mx, 100, my, 50);
  settextstyle(style, 0, 0);
}

}  // namespace qv
