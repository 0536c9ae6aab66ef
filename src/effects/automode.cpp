// Automatic mode. Not yet written.

#include "effects/automode.h"

namespace qv {

void automatic_step(EffectState& /*s*/) {}

}  // namespace qv
