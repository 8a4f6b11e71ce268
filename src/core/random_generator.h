// The engine's random numbers: a lagged-Fibonacci style generator of 521
// words, seeded once from the tick count. 'ZR' and 'Y' 4 draw from it.
#pragma once

#include <array>
#include <cstdint>

namespace vantor::core {

class RandomGenerator {
 public:
  static constexpr int kWords = 521;

  explicit RandomGenerator(uint32_t seed);
  // The same as RandomGenerator(seed); a seed this thread used last time
  // is not worked out again (a game restarted with its seed).
  static RandomGenerator seeded(uint32_t seed);

  // The next 32-bit number.
  uint32_t next();
  // A number from 1 to n when n > 1, else n itself (nothing is drawn then).
  uint16_t upTo(uint16_t n);

 private:
  void refill();

  std::array<uint32_t, kWords> x_{};
  int j_ = kWords - 1;
};

}  // namespace vantor::core
