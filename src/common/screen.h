// screen.h: what every part of the program shares below its top floor: the screen globals that
// start-up fills in and the effects and windows read, the warning tone, and the ending for
// memory that cannot be had.
#pragma once

#include <cstdint>

namespace qv {

// Written by init, read everywhere: the right and bottom pixel of the full screen, the highest
// colour number, and the drawing centre (moved by the C and Z commands).
extern int16_t MaxX;
extern int16_t MaxY;
extern int16_t MaxColors;
extern int16_t cx;
extern int16_t cy;

// Ends the program when the memory for a window's saved screen or a block copy cannot be had:
// graphics closed, the text screen restored, the message, status 1.
[[noreturn]] void out_of_memory();
// An 880 Hz tone for 100 ms.
void Beep();

}  // namespace qv
