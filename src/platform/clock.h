// clock.h: emulated time. Drawing takes visible time by design (the wipe sweeps, the scatter
// sprinkles in, the scroll slides away), so every call is charged a cost in emulated
// nanoseconds. At every display refresh of emulated time the pacer presents the visible page
// (when it changed), takes in window events and sleeps until real time has caught up, so the
// program runs at its designed speed without a busy loop.
// Charging is an addition and a comparison; presents happen only between calls.
#pragma once

#include <cstdint>

#include "platform/internal.h"

namespace qv::clock {

// The one place for the costs, in emulated nanoseconds. Tuned so that, in emulated time, the
// default walk of lines runs about 1,500 frames a second in the 640 x 350 modes (four lines of
// about 29 points each on the long-run average, and a keyboard poll), the diamond wipe of a 640 x
// 350 screen takes about 1.5 s (1,976 lines, 489,060 points stepped), a whole screen scroll (25
// calls) about 1 s, a scatter of 5,000 points about 0.4 s and one palette pass of 16 entries about
// 1 ms.
constexpr int64_t kRefresh = 1'000'000'000 / 60;  // one display refresh
constexpr int64_t kCallFigure = 86'000;           // line, rectangle, circle, arc, ellipse
constexpr int64_t kPixelStroke = 2'720;           // each point of a line or outline
constexpr int64_t kPixelFill = 50;                // each pixel of a bar, fill, clear
constexpr int64_t kPixelImage = 100;              // each pixel of getimage / putimage
constexpr int64_t kCallImage = 30'000;            // bar, getimage, putimage, clear
constexpr int64_t kCallPixel = 20'000;            // putpixel, getpixel
constexpr int64_t kCallPalette = 62'000;          // setpalette, setallpalette
constexpr int64_t kCallSetting = 1'000;           // colour, style, page, viewport settings
constexpr int64_t kCallScroll = 10'000;           // one screen scroll call
constexpr int64_t kPixelScroll = 320;             // each pixel a scroll moves or blanks
constexpr int64_t kCallKbhit = 5'000;             // one keyboard poll
constexpr int64_t kCallText = 40'000;             // outtextxy, before its strokes

extern int64_t emu_ns;     // emulated time since the platform started
extern int64_t next_tick;  // emulated time of the next display refresh

// At a refresh boundary: present, pump events, sleep. Called only from charge().
void tick();

inline void charge(int64_t ns) {
  emu_ns += ns;
  if (emu_ns >= next_tick) tick();
}

// Marks the whole picture as changed (a new palette, another page shown, a new picture), so
// that the next refresh presents all of it.
void mark_dirty();
// Marks part of the picture as changed, the part the rasteriser keeps for the page being shown,
// so that the next refresh presents that part.
void mark_changed();
// Starts the clock afresh (platform_reset).
void reset();

}  // namespace qv::clock
