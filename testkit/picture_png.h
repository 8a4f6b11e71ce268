// PNG files as RGBA images, for the picture tool, tests and the demo.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vantor::testkit {

// width × height pixels of red, green, blue, alpha, rows top to bottom.
struct RgbaImage {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgba;
  uint8_t* at(int x, int y) { return rgba.data() + 4 * (static_cast<size_t>(y) * width + x); }
  const uint8_t* at(int x, int y) const { return rgba.data() + 4 * (static_cast<size_t>(y) * width + x); }
};

RgbaImage makeImage(int width, int height);

// False with a message in `error` when the file cannot be read or written.
bool readPng(const std::string& path, RgbaImage& image, std::string& error);
// With `withAlpha` false the alpha channel is left out (an RGB PNG).
bool writePng(const std::string& path, const RgbaImage& image, bool withAlpha, std::string& error);

}  // namespace vantor::testkit
