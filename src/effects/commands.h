// commands.h: the key commands. Between frames the loop takes at most one key, upper-cases it
// and hands it here.
#pragma once

#include <cstdint>

#include "effects/effects.h"

namespace qv {

// Carries out the command for one upper-cased character; characters without one do nothing.
void run_command(EffectState& s, int16_t choice);

}  // namespace qv
