// A wave built from two mono waves of the same sample size: side by side
// on a stereo device (the first on the left), mixed on a mono one.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace vantor::sound {

// The whole wave, header included; its format is the first wave's with
// `channels` channels. Nullopt when either wave does not parse, is not
// mono, the two differ in sample size or use other than 8 or 16 bits, or
// `channels` is neither 1 nor 2.
std::optional<std::vector<uint8_t>> buildWavePair(std::span<const uint8_t> first, std::span<const uint8_t> second,
                                                  int channels);

}  // namespace vantor::sound
