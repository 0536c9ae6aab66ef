// help.h: the help screen, a framed window over the picture with the key summary and credits.
#pragma once

namespace qv {

// Shows the help window, waits for a key without taking it, and puts the picture back.
void helpscreen();

}  // namespace qv
