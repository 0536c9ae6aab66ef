// help.h: the help screen, a framed window over the picture with the key summary and credits.
#pragma once

namespace qv {

// The picture under the help window while it is up.
extern void* screen;

// Shows the help window on the active page, waits for a key without taking it, and puts the
// picture back; the viewport is the whole screen again afterwards.
void helpscreen();

}  // namespace qv
