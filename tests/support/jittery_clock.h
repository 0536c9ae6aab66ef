// A headless backend with a real clock that behaves as a busy machine's does: every sleep ends
// late by a random few milliseconds, every present takes a random while, events that bring no
// key (the pointer moved, the window exposed) wake the pacer's waits at random, and a user
// types keys at moments of this real clock. What the program draws must not depend on any of
// it but the keys the user typed and when.
#pragma once

#include <algorithm>
#include <random>
#include <utility>
#include <vector>

#include "platform/headless/headless.h"

namespace qv::test {

class JitteryClock : public headless::Headless {
 public:
  explicit JitteryClock(unsigned seed = 1) : rng_(seed) {}

  // Keys the user types, at real seconds after the clock's start.
  std::vector<std::pair<double, Keystroke>> user_keys;
  double max_oversleep = 0.004;
  double max_present = 0.006;
  double spurious_every = 0.1;  // on average, real seconds between events that bring no key

  double now() override { return real_; }
  void wait_until(double moment) override { real_ = std::max(real_, moment) + oversleep(); }
  double wait_for_event(double moment) override {
    const double key = next_key();
    const double spurious = real_ + std::exponential_distribution<double>(1 / spurious_every)(rng_);
    const double event = std::min(key, spurious);
    if (event < moment) {
      real_ = std::max(real_, event);
      return real_;
    }
    real_ = std::max(real_, moment) + oversleep();
    return real_;
  }
  void present(const Frame& f) override {
    Headless::present(f);
    real_ += std::uniform_real_distribution<double>(0, max_present)(rng_);
  }
  void pump(KeyQueue& keys) override {
    Headless::pump(keys);
    while (typed_ < user_keys.size() && kStart + user_keys[typed_].first <= real_) {
      keys.type(user_keys[typed_++].second);
    }
  }

 private:
  static constexpr double kStart = 100.0;
  double oversleep() { return std::uniform_real_distribution<double>(0, max_oversleep)(rng_); }
  double next_key() const {
    return typed_ < user_keys.size() ? kStart + user_keys[typed_].first : 1e300;
  }

  std::mt19937 rng_;
  double real_ = kStart;
  std::size_t typed_ = 0;
};

}  // namespace qv::test
