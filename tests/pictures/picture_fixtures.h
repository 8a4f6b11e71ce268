// Small pictures for the picture tests, made with the writers.
#pragma once

#include <cstdint>
#include <vector>

#include "archive/picture_writer.h"

namespace vantor::testing {

// An 8-bit PM picture whose indices are 16 + (x + y) % 4, with a palette
// where entry i is (i, 2i, 255 - i).
inline archive::Pm8Picture gradientPm8(int32_t width, int32_t height, int32_t x = 0, int32_t y = 0) {
  archive::Pm8Picture picture{x, y, width, height, 0x0002, {}, archive::Palette256{}};
  for (int32_t r = 0; r < height; ++r) {
    for (int32_t c = 0; c < width; ++c) picture.indices.push_back(static_cast<uint8_t>(16 + (c + r) % 4));
  }
  for (int i = 0; i < 256; ++i) {
    (*picture.palette)[static_cast<size_t>(i)] = {static_cast<uint8_t>(i), static_cast<uint8_t>(2 * i),
                                                  static_cast<uint8_t>(255 - i)};
  }
  return picture;
}

// A 16-bit PM picture with pixels (x × 0x0801 + y × 0x20) and alpha x × 40.
inline archive::Pm16Picture gradientPm16(int32_t width, int32_t height, bool alpha, int32_t x = 0, int32_t y = 0) {
  archive::Pm16Picture picture{x, y, width, height, {}, {}};
  for (int32_t r = 0; r < height; ++r) {
    for (int32_t c = 0; c < width; ++c) {
      picture.pixels.push_back(static_cast<uint16_t>(c * 0x0801 + r * 0x20));
      if (alpha) picture.alpha.push_back(static_cast<uint8_t>(c * 40));
    }
  }
  return picture;
}

// A planar picture of widthUnits × 8 by height with value (x + y) % 16.
inline archive::PlanarPicture gradientPlanar(uint16_t xUnits, uint16_t y, uint16_t widthUnits, uint16_t height,
                                             uint8_t bank) {
  archive::PlanarPicture picture;
  picture.xUnits = xUnits;
  picture.y = y;
  picture.widthUnits = widthUnits;
  picture.height = height;
  picture.bank = bank;
  for (int i = 0; i < 16; ++i) {
    picture.colours[static_cast<size_t>(i)] = {static_cast<uint8_t>(i), static_cast<uint8_t>(15 - i),
                                               static_cast<uint8_t>(i / 2)};
  }
  for (int r = 0; r < height; ++r) {
    for (int c = 0; c < widthUnits * 8; ++c) picture.values.push_back(static_cast<uint8_t>((c + r) % 16));
  }
  return picture;
}

}  // namespace vantor::testing
