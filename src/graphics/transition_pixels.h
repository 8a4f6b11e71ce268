// Pixel helpers of the blending effects: 5-6-5 channels widened to 8 bits
// and back, and the 16-bit fade tables.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>

namespace vantor::graphics {

struct Rgb8 {
  uint8_t red;
  uint8_t green;
  uint8_t blue;
};

inline uint16_t loadPixel16(const uint8_t* at) {
  uint16_t value;
  std::memcpy(&value, at, 2);
  return value;
}
inline void storePixel16(uint8_t* at, uint16_t value) { std::memcpy(at, &value, 2); }

inline Rgb8 widen565(uint16_t pixel) {
  const uint32_t r = pixel >> 11 & 0x1F;
  const uint32_t g = pixel >> 5 & 0x3F;
  const uint32_t b = pixel & 0x1F;
  return {static_cast<uint8_t>(r << 3 | r >> 2), static_cast<uint8_t>(g << 2 | g >> 4),
          static_cast<uint8_t>(b << 3 | b >> 2)};
}
inline uint16_t narrow565(Rgb8 c) {
  return static_cast<uint16_t>((c.red >> 3) << 11 | (c.green >> 2) << 5 | c.blue >> 3);
}

// Level k (0 to 31) of the 16-bit fades, 128 entries: red values at 0 to
// 31, green at 32 to 95, blue at 96 to 127.
using FadeLevels = std::array<std::array<uint8_t, 128>, 32>;
inline constexpr int kGreenBase = 32;
inline constexpr int kBlueBase = 96;
// v × k / 31.
const FadeLevels& darkeningLevels();
// v + (max − v) × k / 31.
const FadeLevels& whiteningLevels();

inline uint16_t fadePixel565(const std::array<uint8_t, 128>& level, uint16_t pixel) {
  return static_cast<uint16_t>(level[pixel >> 11 & 0x1F] << 11 | level[kGreenBase + (pixel >> 5 & 0x3F)] << 5 |
                               level[kBlueBase + (pixel & 0x1F)]);
}

}  // namespace vantor::graphics
