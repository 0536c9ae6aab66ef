// wrap.h: the program's 16-bit arithmetic. Its coordinates, counters and settings are 16-bit
// integers: a sum, difference or product that leaves the 16-bit range wraps around to it.
#pragma once

#include <cstdint>

namespace qv {

// v wrapped into the 16-bit range (its low 16 bits, read as a signed number).
inline int16_t wrap(int v) {
  return static_cast<int16_t>(v);
}

}  // namespace qv
