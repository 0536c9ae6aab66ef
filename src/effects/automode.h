// automode.h: automatic mode, run at the start of every frame while it is on: the palette
// rotates, and now and then the drawing is re-chosen, a block copy made, a diamond drawn.
#pragma once

#include "effects/effects.h"

namespace qv {

void automatic_step(EffectState& s);

}  // namespace qv
