// commands.h: the key commands. Between frames the loop takes at most one key, upper-cases it
// and hands it here.
#pragma once

#include <cstdint>
#include <string_view>

#include "effects/effects.h"

namespace qv {

// Every character run_command acts on, letters upper-cased: the key commands but Esc, which the
// frame step ends the loop on. The one list of them: the tests hold it to the dispatcher both
// ways (a key here that does nothing, or a key that does something and is not here, fails), and
// hold the fuzzer's dictionary and its corpus input every_command to it.
inline constexpr std::string_view kCommandKeys = " `12345+-,.90[]ABCDFGHIJMOPQRSTUVWXYZ?";

// Carries out the command for one upper-cased character; characters without one do nothing.
void run_command(EffectState& s, int16_t choice);

}  // namespace qv
