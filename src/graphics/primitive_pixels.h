// Pixel helpers shared by the drawing primitives: what a palette index is
// in the screen's pixels, and the 5-6-5 widening and narrowing.
#pragma once

#include <cstdint>
#include <cstring>

#include "graphics/screen_surface.h"

namespace vantor::graphics::pixels {

// A palette index as the screen stores it: `bytes[0 .. bytesPerPixel)`.
struct ScreenColour {
  uint8_t bytes[3] = {};
  uint8_t red = 0;  // the palette colour's channels (16 and 24 bits)
  uint8_t green = 0;
  uint8_t blue = 0;
  int bytesPerPixel = 1;
};

inline uint16_t pack565(int red, int green, int blue) {
  return static_cast<uint16_t>((red >> 3) << 11 | (green >> 2) << 5 | (blue >> 3));
}
inline uint16_t load16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
inline void store16(uint8_t* p, uint16_t value) {
  p[0] = static_cast<uint8_t>(value);
  p[1] = static_cast<uint8_t>(value >> 8);
}
// Each channel to 8 bits by repeating its top bits.
inline uint8_t widenRed(uint16_t v) { return static_cast<uint8_t>((v >> 11) << 3 | (v >> 11) >> 2); }
inline uint8_t widenGreen(uint16_t v) { return static_cast<uint8_t>(((v >> 5) & 0x3F) << 2 | ((v >> 5) & 0x3F) >> 4); }
inline uint8_t widenBlue(uint16_t v) { return static_cast<uint8_t>((v & 0x1F) << 3 | (v & 0x1F) >> 2); }

// Palette index `index & 0xFF` through getColour (back table in back mode).
inline ScreenColour screenColour(const ScreenSurface& screen, int index) {
  ScreenColour colour;
  auto entry = static_cast<uint8_t>(index);
  uint32_t value = screen.palette().getColour(entry);  // 0x00BBGGRR
  colour.red = static_cast<uint8_t>(value);
  colour.green = static_cast<uint8_t>(value >> 8);
  colour.blue = static_cast<uint8_t>(value >> 16);
  colour.bytesPerPixel = screen.bytesPerPixel();
  switch (screen.depth()) {
    case 16:
      store16(colour.bytes, pack565(colour.red, colour.green, colour.blue));
      break;
    case 24:
      colour.bytes[0] = colour.blue;
      colour.bytes[1] = colour.green;
      colour.bytes[2] = colour.red;
      break;
    default:
      colour.bytes[0] = entry;
      break;
  }
  return colour;
}

inline void put(uint8_t* at, const ScreenColour& colour) {
  std::memcpy(at, colour.bytes, static_cast<size_t>(colour.bytesPerPixel));
}
inline bool equal(const uint8_t* at, const uint8_t* value, int bytesPerPixel) {
  return std::memcmp(at, value, static_cast<size_t>(bytesPerPixel)) == 0;
}

// True for the depths the primitives draw on.
inline bool drawable(const ScreenSurface& screen) {
  int depth = screen.depth();
  return depth == 8 || depth == 16 || depth == 24;
}
inline bool onScreen(const ScreenSurface& screen, int x, int y) {
  return x >= 0 && y >= 0 && x < screen.width() && y < screen.height();
}

}  // namespace vantor::graphics::pixels
