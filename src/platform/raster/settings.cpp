// The rasteriser's settings: the viewport, the active and visual pages, the palette and the
// background, and the drawing colour, fill style, line style and write mode.

#include <algorithm>

#include "platform/core/emulated_time.h"
#include "platform/graphics.h"
#include "platform/raster/preamble.h"

namespace qv {

using raster::colour_number;
using raster::g_state;
using raster::Rect;

namespace {

// A palette register holds six bits. Only a real change marks the picture for the next present.
void set_entry(int i, int color) {
  const uint8_t hw = static_cast<uint8_t>(color & 63);
  if (g_state.palette[i] == hw) return;
  g_state.palette[i] = hw;
  raster::mark_whole();
}

}  // namespace

void getviewsettings(viewporttype* vp) {
  vp->left = static_cast<int16_t>(g_state.view.left);
  vp->top = static_cast<int16_t>(g_state.view.top);
  vp->right = static_cast<int16_t>(g_state.view.right);
  vp->bottom = static_cast<int16_t>(g_state.view.bottom);
  vp->clip = g_state.view_clip ? 1 : 0;
}

void setviewport(int left, int top, int right, int bottom, int clip) {
  emu::charge(emu::kCallSetting);
  if (!raster::ready()) return;
  left = raster::arg16(left);
  top = raster::arg16(top);
  right = raster::arg16(right);
  bottom = raster::arg16(bottom);
  if (left < 0 || top < 0 || right >= g_state.width || bottom >= g_state.height || right < left ||
      bottom < top) {
    g_state.error = grError;
    return;
  }
  g_state.view = Rect{left, top, right, bottom};
  g_state.view_clip = clip != 0;
}

// Only pages 0 and 1 exist: any other number is taken by its parity, so -1 counts as odd.
void setactivepage(int page) {
  g_state.active = page & 1;
  emu::charge(emu::kCallSetting);
}

void setvisualpage(int page) {
  const int p = page & 1;
  if (p != g_state.visual) {
    g_state.visual = p;
    raster::mark_whole();
  }
  emu::charge(emu::kCallSetting);
}

void getpalette(palettetype* palette) {
  palette->size = 16;
  for (int i = 0; i < 16; ++i) palette->colors[i] = static_cast<int8_t>(g_state.palette[i]);
}

// A negative hardware colour leaves the entry as it is.
void setpalette(int colornum, int color) {
  if (colornum >= 0 && colornum < 16 && color >= 0) set_entry(colornum, color);
  emu::charge(emu::kCallPalette);
}

void setallpalette(const palettetype* palette) {
  const int n = std::min<int>(palette->size, 16);
  for (int i = 0; i < n; ++i) {
    if (palette->colors[i] >= 0) set_entry(i, palette->colors[i]);
  }
  emu::charge(emu::kCallPalette);
}

void setcolor(int color) {
  g_state.color = colour_number(color);
  emu::charge(emu::kCallSetting);
}

int getcolor() {
  return g_state.color;
}
int getmaxcolor() {
  return 15;
}

// The background is palette entry 0: it takes the hardware colour of entry c (black for 0).
void setbkcolor(int color) {
  if (color >= 0 && color < 16) {
    g_state.bk_color = color;
    set_entry(0, color == 0 ? 0 : g_state.palette[color]);
  }
  emu::charge(emu::kCallSetting);
}

int getbkcolor() {
  return g_state.bk_color;
}

void setfillstyle(int pattern, int color) {
  g_state.fill_pattern = pattern;
  g_state.fill_color = colour_number(color);
  emu::charge(emu::kCallSetting);
}

// Lines are always solid and one pixel thin.
void setlinestyle(int /*linestyle*/, unsigned /*upattern*/, int /*thickness*/) {
  emu::charge(emu::kCallSetting);
}

void setwritemode(int mode) {
  if (mode == COPY_PUT || mode == XOR_PUT) g_state.write_mode = mode;
  emu::charge(emu::kCallSetting);
}

}  // namespace qv
