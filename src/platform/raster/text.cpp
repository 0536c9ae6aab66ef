// Text calls of graphics.h. Placeholder until the fonts land: settings are kept, nothing is
// drawn, and extents are those of an 8 x 8 cell.

#include <cstring>

#include "platform/clock.h"
#include "platform/graphics.h"
#include "platform/raster/raster.h"

namespace qv {

void setusercharsize(int multx, int divx, int multy, int divy) {
  auto& t = raster::state().text;
  t.multx = multx;
  t.divx = divx;
  t.multy = multy;
  t.divy = divy;
}

void settextstyle(int font, int direction, int charsize) {
  auto& t = raster::state().text;
  t.font = font;
  t.direction = direction;
  t.charsize = charsize;
}

void outtextxy(int, int, const char*) { clock::charge(clock::kCallText); }

int textwidth(const char* s) { return 8 * static_cast<int>(std::strlen(s)); }

int textheight(const char*) { return 8; }

}  // namespace qv
