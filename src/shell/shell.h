// shell.h: the program's life from start to end: the display question and graphics start-up
// (which fills in the screen globals of common/screen.h) and the parting text. The program's
// top floor: nothing of the program includes it, only the entry points.
#pragma once

#include <cstdint>

#include "common/screen.h"
#include "shell/top_floor.h"

namespace qv {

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
// The whole run: start-up, help, the effect loop, shutdown and the parting text.
void main();

}  // namespace qv
