// shell.h: the program's life from start to end: the display question and graphics start-up,
// the parting text, the warning tone, and the screen globals every part reads.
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

// The display question's answer given at start (1, 2 or 3, as typed at the question), set by
// the entry point before the program runs; 0, the default, asks the question.
extern int16_t display_answer;

// Asks which display to use (or takes display_answer) and starts graphics; on failure ends the
// program with status 1.
void init();
// The last of init, once graphics runs: the screen globals from the full-screen viewport, the
// centre in its middle, and a cleared screen.
void take_screen();
// The parting text, printed on the text screen after graphics has closed.
void Goodbye();
// Ends the program when the memory for a window's saved screen or a block copy cannot be had:
// graphics closed, the text screen restored, the message, status 1.
[[noreturn]] void out_of_memory();
// An 880 Hz tone for 100 ms.
void Beep();
// The whole run: start-up, help, the effect loop, shutdown and the parting text.
void main();

}  // namespace qv
