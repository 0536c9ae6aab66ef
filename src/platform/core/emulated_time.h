// emulated_time.h: emulated time and what each call costs in it. Drawing takes visible time by
// design (the wipe sweeps, the scatter sprinkles in, the scroll slides away), so every call is
// charged a cost in emulated nanoseconds. When a charge reaches the next display refresh of
// emulated time, the refresh handler runs: the pacer (pacer.h) installs itself there, and it is
// what presents, takes in events and sleeps. Nothing here knows about presents or the backend.
// Charging is an addition and a comparison; refreshes happen only between calls.
#pragma once

#include <cstdint>

#include "platform/core/internal.h"

namespace qv::emu {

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

extern int64_t now_ns;        // emulated time since the platform started
extern int64_t next_refresh;  // emulated time of the next display refresh
// How much emulated time one display refresh spans: kRefresh at the program's own pace, more
// where the pacer runs the program faster than real time (pacer::set_speed).
extern int64_t refresh_ns;
// The part of the emulated time since the last refresh that went to waiting for a key
// (keyboard polls and getch): when it is all of it, the program is only waiting.
extern int64_t waited_ns;

// Moves next_refresh past now_ns and runs the refresh handler. Called only from charge().
void refresh_reached();

inline void charge(int64_t ns) {
  now_ns += ns;
  if (now_ns >= next_refresh) refresh_reached();
}

// Charges time spent waiting for a key: a keyboard poll, or getch's wait.
inline void charge_wait(int64_t ns) {
  waited_ns += ns;
  charge(ns);
}

// Waits for a key through the rest of the refresh under way, so that its handler runs now.
inline void wait_rest_of_refresh() {
  charge_wait(next_refresh - now_ns);
}

// What runs at each refresh boundary; none (the default) lets time pass and does nothing else.
using RefreshHandler = void (*)();
void set_refresh_handler(RefreshHandler handler);

// Starts emulated time afresh at 0 (platform_reset).
void reset();

}  // namespace qv::emu
