/*
 * Stretches one seed into a table of kWords words, which next() hands out in order and refill()
 * mixes in place whenever it runs out.
 */
#include "core/random_generator.h"

#include <cstddef>

namespace vantor::core {

RandomGenerator::RandomGenerator(uint32_t seed) {
  uint32_t s = seed;
  uint32_t u = 0;
  for (int i = 0; i <= 16; ++i) {
    for (int bit = 0; bit < 32; ++bit) {
      s = s * 1566083941u + 1u;
      u = (u >> 1) | (s & 0x80000000u);
    }
    x_[static_cast<std::size_t>(i)] = u;
  }
  x_[16] = (x_[16] << 23) ^ (x_[0] >> 9) ^ x_[15];
  for (std::size_t i = 17; i < kWords; ++i) x_[i] = (x_[i - 17] << 23) ^ (x_[i - 16] >> 9) ^ x_[i - 1];
  for (int k = 0; k < 3; ++k) refill();
  // Puts the index on the last word, so the first next() mixes a fourth time and starts at word 0.
  j_ = kWords - 1;
}

RandomGenerator RandomGenerator::seeded(uint32_t seed) {
  struct Last {
    uint32_t seed;
    RandomGenerator generator;
  };
  thread_local Last last{seed, RandomGenerator(seed)};
  if (last.seed != seed) last = Last{seed, RandomGenerator(seed)};
  // Returned as a copy, so draws by the caller leave the kept generator in its freshly seeded
  // state.
  return last.generator;
}

void RandomGenerator::refill() {
  for (std::size_t i = 0; i < 32; ++i) x_[i] ^= x_[i + 489];
  for (std::size_t i = 32; i < kWords; ++i) x_[i] ^= x_[i - 32];
}

uint32_t RandomGenerator::next() {
  if (++j_ >= kWords) {
    refill();
    j_ = 0;
  }
  return x_[static_cast<std::size_t>(j_)];
}

uint16_t RandomGenerator::upTo(uint16_t n) {
  if (n <= 1) return n;
  return static_cast<uint16_t>(next() % n + 1);
}

}  // namespace vantor::core
