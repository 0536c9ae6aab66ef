// generator.h: the pseudo-random generator behind rand() and srand(): a 32-bit state, times
// 22695477 plus 1 at each draw, giving bits 16 to 30 of the new state (0..32767). Tests and
// benchmarks use the same type to foresee the numbers a seed gives. Platform-internal.
#pragma once

#include <cstdint>

#include "platform/core/internal.h"

namespace qv {

class Generator {
 public:
  explicit Generator(uint32_t seed = 1) : state_(seed) {}
  void seed(uint32_t s) { state_ = s; }
  uint32_t state() const { return state_; }
  int next() {
    state_ = state_ * 22695477u + 1u;
    return static_cast<int>((state_ >> 16) & 0x7FFF);
  }

 private:
  uint32_t state_;
};

}  // namespace qv
