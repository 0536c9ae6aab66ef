// The key commands. Only Esc so far, which the loop itself handles.

#include "effects/commands.h"

namespace qv {

void run_command(EffectState& /*s*/, int16_t /*choice*/) {}

}  // namespace qv
