// Writing RGB images as PNG files.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vantor::platform {

// `rgb` holds width × height × 3 bytes, row by row. False when the file
// cannot be written.
bool writeRgbPng(const std::string& path, int width, int height, const std::vector<uint8_t>& rgb);

}  // namespace vantor::platform
