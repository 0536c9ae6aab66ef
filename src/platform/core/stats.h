// stats.h: opt-in run figures for measuring the program from outside. With QUORVANE_STATS=1 in
// the environment the platform prints one line to stderr when it shuts down: how long after the
// display question was answered the first picture was presented, emulated and real time, the
// frame rate in emulated time (keyboard polls per emulated second, since the loop polls once a
// frame), how many presents there were and the longest time without one (to the end of the run
// included), and the window's drawing path. Without it, every hook is one test of a flag.
#pragma once

#include "platform/core/internal.h"
namespace qv::stats {

// The display question has been answered (its line was read).
void answered();
// The pacer presented a picture.
void presented();
// The program polled the keyboard.
void polled();
// The window's drawing path ("software", "gpu"); the line says "none" when no window was made.
void drawing_path(const char* name);
// Prints the line, once, if asked for.
void report();

}  // namespace qv::stats
