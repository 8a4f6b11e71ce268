// Writing RGB images as PNG files.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vantor::platform {

// `rgb` holds width × height × 3 bytes, row by row. False when the file
// cannot be written.
bool writeRgbPng(const std::string& path, int width, int height, const std::vector<uint8_t>& rgb);
// The same for width × height 32-bit XRGB pixels (a window frame).
bool writeXrgbPng(const std::string& path, int width, int height, const std::vector<uint32_t>& pixels);

}  // namespace vantor::platform
